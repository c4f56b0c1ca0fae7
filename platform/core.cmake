find_package(Qt6 REQUIRED COMPONENTS Network)  # local socket of the single-instance guard

# The user's files: their text encodings and rewrites that keep permissions and links (Qt Core only, so
# that the spreadsheet layer can share it).
# ACLs through libacl.
find_path(ACL_INCLUDE_DIR acl/libacl.h REQUIRED)
find_library(ACL_LIBRARY acl REQUIRED)
add_library(tv_userfile STATIC ${CMAKE_CURRENT_LIST_DIR}/UserFile.cpp ${CMAKE_CURRENT_LIST_DIR}/UserFileKeep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserFileInPlace.cpp ${CMAKE_CURRENT_LIST_DIR}/Cp932Fold.cpp)
target_include_directories(tv_userfile PUBLIC ${ACL_INCLUDE_DIR})
target_link_libraries(tv_userfile PUBLIC Qt6::Core ${ACL_LIBRARY})
# Removing the program's own leftovers without following links.
target_sources(tv_userfile PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SafeRemove.cpp)
# Folders of the program's own in the user's cache folder (save backups, the single-instance lock).
target_sources(tv_userfile PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CacheFolder.cpp)

add_library(tv_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/NumText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndSignals.cpp
)
target_link_libraries(tv_core PUBLIC Qt6::Widgets tv_userfile PRIVATE Qt6::Network)

find_package(Qt6 REQUIRED COMPONENTS Network)  # local socket of the single-instance guard

# The user's files: their text encodings and rewrites that keep permissions and links (Qt Core only, so
# that the spreadsheet layer can share it).
add_library(tv_userfile STATIC ${CMAKE_CURRENT_LIST_DIR}/UserFile.cpp ${CMAKE_CURRENT_LIST_DIR}/Cp932Fold.cpp)
target_link_libraries(tv_userfile PUBLIC Qt6::Core)
# Removing the program's own leftovers without following links.
target_sources(tv_userfile PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SafeRemove.cpp)

add_library(tv_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/NumText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndSignals.cpp
)
target_link_libraries(tv_core PUBLIC Qt6::Widgets tv_userfile PRIVATE Qt6::Network)

find_package(Qt6 REQUIRED COMPONENTS Network)  # local socket of the single-instance guard

add_library(tv_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/NumText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
)
target_link_libraries(tv_core PUBLIC Qt6::Widgets PRIVATE Qt6::Network)

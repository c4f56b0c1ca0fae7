add_library(tv_xls STATIC
  ${CMAKE_CURRENT_LIST_DIR}/XlsContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsContainerWrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsSheetWrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsReader.cpp
)
target_link_libraries(tv_xls PUBLIC tv_core)

add_library(tv_widgets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TextGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextGridModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextGridDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextGridFrozen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextGridSizing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextGridKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChoiceControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtJapanese.cpp
)
target_link_libraries(tv_widgets PUBLIC tv_core Qt6::Widgets)

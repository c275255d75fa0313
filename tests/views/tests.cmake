# The view tests drive the widgets with Qt's test input (mouse presses, moves, releases).
find_package(Qt6 REQUIRED COMPONENTS Test)
if(TARGET tests_views)
  target_link_libraries(tests_views PRIVATE Qt6::Test)
endif()

add_test(NAME views.cards_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/cards_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(views.cards_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

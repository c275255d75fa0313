# The view tests drive the widgets with Qt's test input (mouse presses, moves, releases).
find_package(Qt6 REQUIRED COMPONENTS Test)
if(TARGET tests_views)
  target_link_libraries(tests_views PRIVATE Qt6::Test)
endif()

add_test(NAME CardsUnderX11
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/views/cards_e2e.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(CardsUnderX11 PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

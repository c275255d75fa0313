add_test(NAME StatusItemUnderX11
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/core/status_item_e2e.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(StatusItemUnderX11 PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

add_test(NAME SignalsEndThroughShutDown
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/core/signals_e2e.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(SignalsEndThroughShutDown PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

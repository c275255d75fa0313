add_test(NAME core.status_item_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/status_item_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.status_item_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

add_test(NAME core.signals_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/signals_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.signals_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

# An install to a scratch prefix, run from there with no folder named.
add_test(NAME core.install_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_end_to_end.sh ${CMAKE_BINARY_DIR})
set_tests_properties(core.install_end_to_end PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

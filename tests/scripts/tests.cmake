# The hand-run scripts' own checks.
add_test(NAME scripts.idle_cost_summary
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/idle_cost_summary_test.py)
add_test(NAME scripts.idle_cost_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/idle_cost_end_to_end.sh ${CMAKE_BINARY_DIR})
set_tests_properties(scripts.idle_cost_end_to_end PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

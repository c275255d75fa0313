# The view tests drive the widgets with Qt's test input (mouse presses, moves, releases).
find_package(Qt6 REQUIRED COMPONENTS Test)
if(TARGET tests_views)
  target_link_libraries(tests_views PRIVATE Qt6::Test)
endif()

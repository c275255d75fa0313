# The view tests drive the widgets with Qt's test input (mouse presses, moves, releases).
find_package(Qt6 REQUIRED COMPONENTS Test)
if(TARGET tests_views)
  target_link_libraries(tests_views PRIVATE Qt6::Test)
endif()

add_test(NAME views.cards_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/cards_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(views.cards_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

# The probe of what a window sends the X server (scripts/idle-cost.sh), where the DAMAGE
# extension's client library is installed.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(ORVELIN_XCB_DAMAGE QUIET IMPORTED_TARGET xcb xcb-damage)
  if(ORVELIN_XCB_DAMAGE_FOUND)
    add_executable(orvelin_damage_probe ${CMAKE_CURRENT_LIST_DIR}/tools/damage_probe.cpp)
    target_link_libraries(orvelin_damage_probe PRIVATE PkgConfig::ORVELIN_XCB_DAMAGE)
    set_target_properties(orvelin_damage_probe PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
endif()

# The companion's links with xdg-open and a stub web browser: nothing starts without an
# ovc handler, each address reaches one once it is installed.
add_test(NAME views.deep_links_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/deep_links_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(views.deep_links_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 150 RUN_SERIAL TRUE)

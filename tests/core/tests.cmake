add_test(NAME core.status_item_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/status_item_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.status_item_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

add_test(NAME core.signals_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/signals_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.signals_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)

add_test(NAME core.popover_focus_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/popover_focus_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.popover_focus_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)
# Two copies started together with the same folders: one runs, one says so and ends.
add_test(NAME core.single_copy_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/single_copy_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources)
set_tests_properties(core.single_copy_end_to_end PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# An install to a scratch prefix, run from there with no folder named.
add_test(NAME core.install_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_end_to_end.sh ${CMAKE_BINARY_DIR})
set_tests_properties(core.install_end_to_end PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# The program's own status-notifier item under lxqt-panel (started after the program).
add_test(NAME core.status_notifier_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/status_notifier_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.status_notifier_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 120 RUN_SERIAL TRUE)
# Two monitors with xfce4-panel on the second: the popovers stay inside its work area.
add_test(NAME core.work_area_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/work_area_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.work_area_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 150 RUN_SERIAL TRUE)
# The item in GNOME Shell's top bar through its AppIndicator extension, the program on
# the shell's XWayland.
add_test(NAME core.status_item_gnome_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/status_item_gnome_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.status_item_gnome_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 180 RUN_SERIAL TRUE)
# The item on light panels: xfce4-panel (status notifier and XEmbed), a light tint2.
add_test(NAME core.status_item_tint_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/status_item_tint_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.status_item_tint_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 150 RUN_SERIAL TRUE)
# Owner-only folders and files under umask 022 and 000, also after a loosening.
add_test(NAME core.file_modes_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/file_modes_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>)
set_tests_properties(core.file_modes_end_to_end PROPERTIES
  ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 150 RUN_SERIAL TRUE)
# Another program on the session bus: a fake accessibility-bus launcher, a flood of Activate
# calls, a reader of the item's properties.
add_executable(orvelin_bus_peer ${CMAKE_CURRENT_LIST_DIR}/tools/BusPeer.cpp)
target_link_libraries(orvelin_bus_peer PRIVATE Qt6::DBus)
# An accessibility bus that accepts and never answers, named by the variable and handed out
# on the session bus: the program starts, shows its popover, records and ends all the same.
add_test(NAME core.silent_accessibility_bus_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/silent_accessibility_bus_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>
          ${CMAKE_BINARY_DIR}/resources $<TARGET_FILE:orvelin_bus_peer>)
set_tests_properties(core.silent_accessibility_bus_end_to_end PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
# 5 000 Activate calls from another connection while two programs take turns in front.
add_test(NAME core.activate_flood_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/activate_flood_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu>
          ${CMAKE_BINARY_DIR}/resources $<TARGET_FILE:orvelin_bus_peer>)
set_tests_properties(core.activate_flood_end_to_end PROPERTIES TIMEOUT 150 RUN_SERIAL TRUE)
# The item in Sway's own bar, at the top and at the bottom, clicked for real.
foreach(position top bottom)
  add_test(NAME core.tray_sway_swaybar_${position}_end_to_end
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/tray_sway_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> swaybar ${position})
  set_tests_properties(core.tray_sway_swaybar_${position}_end_to_end PROPERTIES
    ENVIRONMENT "ORVELIN_RESOURCES=${CMAKE_BINARY_DIR}/resources" TIMEOUT 150 RUN_SERIAL TRUE)
endforeach()

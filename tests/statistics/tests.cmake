# The program on Xvfb with a window manager, real X programs and a private session bus.
add_test(NAME statistics.usage_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/usage_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources)
set_tests_properties(statistics.usage_end_to_end PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# A real browser (Debian's Chromium) on Xvfb, read over the accessibility bus.
add_test(NAME statistics.browsers_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/browsers_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources)
set_tests_properties(statistics.browsers_end_to_end PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# A browser's page script run as the page check runs it, for the checks that ask without the
# whole program (scripts/browser-typing-check.sh, the two-window check below).
add_executable(orvelin_page_script ${CMAKE_CURRENT_LIST_DIR}/orvelin_page_script.cpp)
target_link_libraries(orvelin_page_script PRIVATE orvelin)
# Chromium and Firefox ESR copied under the names other builds run as, through the real page checks.
add_test(NAME statistics.browser_builds_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/browser_builds_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources)
set_tests_properties(statistics.browser_builds_end_to_end PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# Page rows as long as the pages were in front: from start-up, in quick turns, after a restore.
foreach(part startup alternation restore)
  add_test(NAME statistics.page_time_${part}_end_to_end
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/page_time_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources ${part})
  set_tests_properties(statistics.page_time_${part}_end_to_end PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
endforeach()
# The browser script and its kept bus connection with two Chromium windows in turn in front.
add_test(NAME statistics.browser_windows_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/browser_windows_end_to_end.sh ${CMAKE_BINARY_DIR}/resources
          $<TARGET_FILE:orvelin_page_script>)
set_tests_properties(statistics.browser_windows_end_to_end PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# A native Wayland client with a chosen application id, for the checks on compositors.
add_executable(orvelin_wayland_window ${CMAKE_CURRENT_LIST_DIR}/WaylandWindow.cpp)
target_link_libraries(orvelin_wayland_window PRIVATE Qt6::Widgets)
# The program in a headless Sway session with native Wayland programs.
add_test(NAME statistics.usage_sway_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/usage_sway_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources
          $<TARGET_FILE:orvelin_wayland_window>)
set_tests_properties(statistics.usage_sway_end_to_end PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# A native Wayland client whose application id is given byte for byte, on libwayland alone.
set(ORVELIN_XDG_SHELL ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
set(ORVELIN_XDG_SHELL_GENERATED ${CMAKE_BINARY_DIR}/test-wayland-protocols)
file(MAKE_DIRECTORY ${ORVELIN_XDG_SHELL_GENERATED})
add_custom_command(OUTPUT ${ORVELIN_XDG_SHELL_GENERATED}/xdg-shell-client-protocol.h ${ORVELIN_XDG_SHELL_GENERATED}/xdg-shell-protocol.c
  COMMAND ${WAYLAND_SCANNER} client-header ${ORVELIN_XDG_SHELL} ${ORVELIN_XDG_SHELL_GENERATED}/xdg-shell-client-protocol.h
  COMMAND ${WAYLAND_SCANNER} private-code ${ORVELIN_XDG_SHELL} ${ORVELIN_XDG_SHELL_GENERATED}/xdg-shell-protocol.c
  DEPENDS ${ORVELIN_XDG_SHELL} VERBATIM)
add_executable(orvelin_wayland_raw_window ${CMAKE_CURRENT_LIST_DIR}/WaylandRawWindow.cpp
  ${ORVELIN_XDG_SHELL_GENERATED}/xdg-shell-client-protocol.h ${ORVELIN_XDG_SHELL_GENERATED}/xdg-shell-protocol.c)
target_include_directories(orvelin_wayland_raw_window PRIVATE ${ORVELIN_XDG_SHELL_GENERATED})
target_link_libraries(orvelin_wayland_raw_window PRIVATE PkgConfig::WAYLAND)
# A window whose application id is no UTF-8 open in Sway while two other programs take turns.
add_test(NAME statistics.odd_app_id_sway_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/odd_app_id_sway_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources
          $<TARGET_FILE:orvelin_wayland_window> $<TARGET_FILE:orvelin_wayland_raw_window>)
set_tests_properties(statistics.odd_app_id_sway_end_to_end PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# Simulated user activity on a compositor.
add_executable(orvelin_wayland_activity ${CMAKE_CURRENT_LIST_DIR}/WaylandActivity.cpp)
target_link_libraries(orvelin_wayland_activity PRIVATE orvelin)
# The program in a headless KWin session with native Wayland programs.
add_test(NAME statistics.usage_kwin_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/usage_kwin_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources
          $<TARGET_FILE:orvelin_wayland_window> $<TARGET_FILE:orvelin_wayland_activity>)
set_tests_properties(statistics.usage_kwin_end_to_end PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# Firefox as a native Wayland client in a headless Sway session.
add_test(NAME statistics.browsers_sway_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/browsers_sway_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources)
set_tests_properties(statistics.browsers_sway_end_to_end PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# Desktop entries whose icons are FIFOs, on Xvfb: the program records, paints and quits.
add_test(NAME statistics.outside_files_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/outside_files_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources)
set_tests_properties(statistics.outside_files_end_to_end PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# Desktop entries with a quoted Exec and in a subfolder of applications/, on Xvfb.
add_test(NAME statistics.desktop_entries_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_entries_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources)
set_tests_properties(statistics.desktop_entries_end_to_end PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# Application folders on FUSE mounts that hold their requests like a dead network mount.
if(TARGET orvelin_hanging_fs)
  add_test(NAME statistics.hanging_mount_end_to_end
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/hanging_mount_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources
            $<TARGET_FILE:orvelin_hanging_fs>)
  set_tests_properties(statistics.hanging_mount_end_to_end PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
endif()
# The program under a headless GNOME Shell with its extension: Wayland and XWayland programs,
# a sandboxed one, idle, lock, and the extension disabled and enabled again.
add_test(NAME statistics.usage_gnome_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/usage_gnome_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources
          $<TARGET_FILE:orvelin_wayland_window> $<TARGET_FILE:orvelin_x11_window>)
set_tests_properties(statistics.usage_gnome_end_to_end PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
# Firefox as a native Wayland client under a headless GNOME Shell with the extension.
add_test(NAME statistics.browsers_gnome_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/browsers_gnome_end_to_end.sh $<TARGET_FILE:ORVELIN_Rurovod_Menu> ${CMAKE_BINARY_DIR}/resources
          $<TARGET_FILE:orvelin_wayland_window>)
set_tests_properties(statistics.browsers_gnome_end_to_end PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

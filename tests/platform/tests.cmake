# A plain X client whose window claims its own pid and client machine, for the checks of
# which process a window is credited to (also run inside a private pid namespace).
add_executable(orvelin_x11_window ${CMAKE_CURRENT_LIST_DIR}/x11/X11Window.cpp)
target_link_libraries(orvelin_x11_window PRIVATE PkgConfig::XCB)
add_dependencies(tests_platform orvelin_x11_window)

# The accessibility reader that the browser scripts run; built next to the program.
add_executable(orvelin_atspi_url ${CMAKE_CURRENT_LIST_DIR}/orvelin_atspi_url.cpp
  ${CMAKE_SOURCE_DIR}/platform/procfs/ProcessExecutable.cpp)
target_include_directories(orvelin_atspi_url PRIVATE ${CMAKE_SOURCE_DIR})
pkg_check_modules(GOBJECT REQUIRED IMPORTED_TARGET gobject-2.0)
target_link_libraries(orvelin_atspi_url PRIVATE PkgConfig::ATSPI PkgConfig::GOBJECT)
set_target_properties(orvelin_atspi_url PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(ORVELIN_Rurovod_Menu orvelin_atspi_url)
install(TARGETS orvelin_atspi_url RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ORVELIN_Rurovod_Menu)

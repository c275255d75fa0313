# The accessibility reader that the page checks ask, built next to the program: one kept
# running per browser and desktop session.
add_executable(orvelin_atspi_reader ${CMAKE_CURRENT_LIST_DIR}/orvelin_atspi_reader.cpp
  ${CMAKE_SOURCE_DIR}/platform/procfs/ProcessExecutable.cpp ${CMAKE_SOURCE_DIR}/platform/procfs/ProcFile.cpp
  ${CMAKE_SOURCE_DIR}/platform/files/RegularFile.cpp ${CMAKE_SOURCE_DIR}/platform/strings/Strings.cpp
  ${CMAKE_SOURCE_DIR}/platform/browsers/BrowserExecutables.cpp)
target_include_directories(orvelin_atspi_reader PRIVATE ${CMAKE_SOURCE_DIR})
pkg_check_modules(DBUS1 REQUIRED IMPORTED_TARGET dbus-1)
target_link_libraries(orvelin_atspi_reader PRIVATE PkgConfig::DBUS1)
set_target_properties(orvelin_atspi_reader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(ORVELIN_Rurovod_Menu orvelin_atspi_reader)
install(TARGETS orvelin_atspi_reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ORVELIN_Rurovod_Menu)

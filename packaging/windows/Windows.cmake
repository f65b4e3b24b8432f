# The Windows build: each program gets its icon and version information, and an install
# puts beside them everything they load at run time (Qt, its plugins and Russian texts, the
# MinGW runtime), so that the folder runs as it is. scripts/windows.sh makes the installer
# and the zip from that folder.
find_program(LIRON_ICOTOOL icotool REQUIRED)
set(LIRON_ICON ${CMAKE_CURRENT_BINARY_DIR}/liron.ico)
add_custom_command(OUTPUT ${LIRON_ICON}
  COMMAND ${LIRON_ICOTOOL} -c -o ${LIRON_ICON} ${CMAKE_CURRENT_SOURCE_DIR}/icons/liron-48.png
    ${CMAKE_CURRENT_SOURCE_DIR}/icons/liron-128.png
  DEPENDS icons/liron-48.png icons/liron-128.png
  VERBATIM)
add_custom_target(liron_windows_icon DEPENDS ${LIRON_ICON})

function(liron_windows_resources target description)
  set(LIRON_FILE_NAME ${target})
  set(LIRON_FILE_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(windows/liron.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} liron_windows_icon)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${LIRON_ICON})
endfunction()
liron_windows_resources(liron "Liron: программатор микроконтроллеров")
liron_windows_resources(liron-cli "liron-cli: программатор микроконтроллеров, командная строка")
# The window is a GUI program; liron-cli stays a console program.
set_target_properties(liron PROPERTIES WIN32_EXECUTABLE ON)

install(TARGETS liron liron-cli RUNTIME DESTINATION .)
install(FILES windows/qt.conf DESTINATION .)

# Qt and the MinGW runtime, from where this build found them.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin ${qt_core_dll} DIRECTORY)
get_filename_component(qt_prefix ${qt_bin} DIRECTORY)
install(FILES ${qt_bin}/Qt6Core.dll ${qt_bin}/Qt6Gui.dll ${qt_bin}/Qt6Widgets.dll
  ${qt_bin}/Qt6SerialPort.dll DESTINATION .)
install(FILES ${qt_prefix}/plugins/platforms/qwindows.dll DESTINATION plugins/platforms)
install(FILES ${qt_prefix}/plugins/styles/qwindowsvistastyle.dll DESTINATION plugins/styles)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(LIRON_WINPTHREAD libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
install(FILES ${libstdcxx} ${libgcc} ${LIRON_WINPTHREAD} DESTINATION .)
# Qt's own Russian texts (file dialogs, context menus): Debian's, the same on every platform.
find_file(LIRON_QTBASE_RU qtbase_ru.qm PATHS /usr/share/qt6/translations REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
install(FILES ${LIRON_QTBASE_RU} DESTINATION translations)
install(FILES debian/copyright DESTINATION . RENAME copyright.txt)

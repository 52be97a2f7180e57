# The executable, the desktop backends and the GTK shell, with their tests.
include(cmake/desktops.cmake)

include(cmake/wayland_backends.cmake)

# The GTK window, web view and bridge (the asset table is orvalune_assets, see web.cmake).
pkg_check_modules(SHELL_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 ayatana-appindicator3-0.1)
file(GLOB SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
list(FILTER SHELL_SOURCES EXCLUDE REGEX "/asset_table\\.cpp$")
# The window's test page port exists only in builds with test seams.
if(NOT ORV_TEST_SEAMS)
  list(FILTER SHELL_SOURCES EXCLUDE REGEX "/test_page_port\\.cpp$")
endif()
add_library(orvalune_shell STATIC ${SHELL_SOURCES})
target_link_libraries(orvalune_shell PUBLIC orvalune_core orvalune_assets PkgConfig::SHELL_DEPS PkgConfig::X11_DEPS)
set_target_properties(orvalune_shell PROPERTIES UNITY_BUILD OFF)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
if(NOT ORV_TEST_SEAMS)
  list(FILTER APP_SOURCES EXCLUDE REGEX "/test_page_hookup\\.cpp$")
endif()
add_executable(orvalune ${APP_SOURCES})
target_link_libraries(orvalune PRIVATE orvalune_core orvalune_shell orvalune_probes)

file(GLOB_RECURSE X11_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/platform/x11/*_test.cpp)
if(X11_TEST_SOURCES)
  add_executable(x11_tests ${X11_TEST_SOURCES})
  target_link_libraries(x11_tests PRIVATE test_support test_code_flags orvalune_probes GTest::gtest_main)
  target_precompile_headers(x11_tests REUSE_FROM unit_tests)
  set_target_properties(x11_tests PROPERTIES UNITY_BUILD OFF)
  # Each test gets a fresh Xvfb server of its own (a display number Xvfb chose: no race under -j).
  set_target_properties(x11_tests PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/with-xvfb)
  gtest_discover_tests(x11_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS x11 COST ${ORV_COST_DISPLAY})
endif()

file(GLOB_RECURSE INTEGRATION_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/integration/*_test.cpp)
if(INTEGRATION_TEST_SOURCES)
  add_executable(integration_tests ${INTEGRATION_TEST_SOURCES})
  target_link_libraries(integration_tests PRIVATE test_support test_code_flags GTest::gtest_main)
  target_precompile_headers(integration_tests REUSE_FROM unit_tests)
  add_dependencies(integration_tests orvalune)
  gtest_discover_tests(integration_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS integration COST ${ORV_COST_PROCESS})
endif()

# The real window under Xvfb (tests/shell, but for the asset table's own tests).
# The shell library is linked for its own pieces (the GTK task loop); its GTK flags rule out
# the support library's precompiled header.
file(GLOB SHELL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/shell/*_test.cpp)
list(FILTER SHELL_TEST_SOURCES EXCLUDE REGEX "/asset_table_test\\.cpp$")
if(SHELL_TEST_SOURCES)
  add_executable(shell_tests ${SHELL_TEST_SOURCES})
  target_link_libraries(shell_tests PRIVATE orvalune_shell test_support test_code_flags PkgConfig::X11_DEPS
    GTest::gtest_main)
  add_dependencies(shell_tests orvalune)
  set_target_properties(shell_tests PROPERTIES UNITY_BUILD OFF)
  set_target_properties(shell_tests PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/with-xvfb)
  gtest_discover_tests(shell_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS shell COST ${ORV_COST_DISPLAY})
endif()

# The GNOME backend in a headless GNOME Shell session of its own (scripts/with-gnome-shell): one
# session for the whole program, whose cases build on each other (the first enables the extension).
set(GNOME_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/platform/gnome/gnome_session_test.cpp)
if(EXISTS ${GNOME_TEST_SOURCES})
  add_executable(gnome_test_window ${CMAKE_SOURCE_DIR}/tests/platform/gnome/test_window.cpp)
  target_link_libraries(gnome_test_window PRIVATE PkgConfig::SHELL_DEPS)
  add_executable(gnome_remote_keys EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/platform/gnome/remote_keys.cpp)
  target_include_directories(gnome_remote_keys PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(gnome_remote_keys PRIVATE PkgConfig::WAYLAND_DEPS)
  add_executable(gnome_bus_stranger ${CMAKE_SOURCE_DIR}/tests/platform/gnome/bus_stranger.cpp)
  target_link_libraries(gnome_bus_stranger PRIVATE PkgConfig::WAYLAND_DEPS)
  add_executable(gnome_tests ${GNOME_TEST_SOURCES})
  target_link_libraries(gnome_tests PRIVATE test_support test_code_flags orvalune_gnome PkgConfig::WAYLAND_DEPS
    PkgConfig::CORE_DEPS GTest::gtest_main)
  set_target_properties(gnome_tests PROPERTIES UNITY_BUILD OFF)
  add_dependencies(gnome_tests orvalune gnome_test_window gnome_bus_stranger)
  add_test(NAME wayland.gnome_session
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-gnome-shell $<TARGET_FILE:gnome_tests>)
  # The longest single test: started first.
  set_tests_properties(wayland.gnome_session PROPERTIES LABELS wayland TIMEOUT 300 COST ${ORV_COST_BROWSER})
endif()

# The GNOME backend's pieces that need no shell.
add_executable(gnome_unit_tests ${CMAKE_SOURCE_DIR}/tests/platform/gnome/parts_test.cpp)
target_link_libraries(gnome_unit_tests PRIVATE test_support test_code_flags orvalune_gnome PkgConfig::WAYLAND_DEPS
  PkgConfig::GNOME_DEPS GTest::gtest_main)
set_target_properties(gnome_unit_tests PROPERTIES UNITY_BUILD OFF)
gtest_discover_tests(gnome_unit_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)
# The extension's decisions on what it paints, with the shell stood in for.
find_program(NODE_EXECUTABLE node REQUIRED)
add_test(NAME GnomeExtension.PaintsOnlyWhatWasDrawn
  COMMAND ${NODE_EXECUTABLE} --test ${CMAKE_SOURCE_DIR}/tests/platform/gnome/window_frames.test.mjs)
set_tests_properties(GnomeExtension.PaintsOnlyWhatWasDrawn PROPERTIES LABELS unit)

# `cmake --install`: the program, its desktop entry (the entry also grants KWin's screenshots) and
# its icon, which docks, task bars and window switchers find through the entry.
include(GNUInstallDirs)
install(TARGETS orvalune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/com.halvoric.vemtotracking.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/scalable/apps/com.halvoric.vemtotracking.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The desktop entry as installed, and the one `make run` writes for a build where none is.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
add_test(NAME DesktopEntry.IsValid
  COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/data/com.halvoric.vemtotracking.desktop)
add_test(NAME DesktopEntry.WrittenForABuildWhereNoneIsInstalled
  COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/user_desktop_entry_test.sh)
set_tests_properties(DesktopEntry.IsValid DesktopEntry.WrittenForABuildWhereNoneIsInstalled PROPERTIES LABELS shell)

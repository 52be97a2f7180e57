# Browser tests (label e2e): playwright-core drives Debian's Chromium against the real executable
# under --ipc-stdio, a FakeService program and store rows seeded by a program on the storage code.
# The smoke tests of the real WebKitGTK window run under an Xvfb of their own (label shell).
find_program(CHROMIUM_EXECUTABLE chromium PATHS /usr/bin)
find_program(XVFB_EXECUTABLE Xvfb)

add_executable(fake_service_server ${CMAKE_SOURCE_DIR}/tests/e2e/programs/fake_service_server.cpp)
target_link_libraries(fake_service_server PRIVATE test_support)
target_precompile_headers(fake_service_server REUSE_FROM test_support)

# The updater's signed release on a local HTTPS host, for the window's update test.
add_executable(release_host_server ${CMAKE_SOURCE_DIR}/tests/e2e/programs/release_host_server.cpp)
target_link_libraries(release_host_server PRIVATE test_support)
target_precompile_headers(release_host_server REUSE_FROM test_support)

add_executable(seed_store ${CMAKE_SOURCE_DIR}/tests/e2e/programs/seed_store.cpp)
target_link_libraries(seed_store PRIVATE orvalune_core)

add_executable(desktop_windows ${CMAKE_SOURCE_DIR}/tests/e2e/programs/desktop_windows.cpp)
target_include_directories(desktop_windows PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(desktop_windows PRIVATE PkgConfig::X11_DEPS)

set(E2E_ENVIRONMENT
  ORV_BUILD_DIR=${CMAKE_BINARY_DIR}
  ORV_WEB_DIR=${CMAKE_SOURCE_DIR}/web
  ORV_CHROMIUM=${CHROMIUM_EXECUTABLE})

# The page's calls (web/src/bridge/commands.ts) against the names the real process answers, both ways.
add_test(NAME web_command_names
         COMMAND ${NODE_EXECUTABLE} --test --test-reporter=spec ${CMAKE_SOURCE_DIR}/tests/commands/command_names.test.mjs
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(web_command_names PROPERTIES LABELS web ENVIRONMENT "${E2E_ENVIRONMENT}" TIMEOUT 120)

# One ctest per file, so that ctest -j runs the files side by side; a file takes minutes on two
# busy cores.
file(GLOB E2E_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.test.mjs)
foreach(file ${E2E_TEST_FILES})
  get_filename_component(name ${file} NAME_WE)
  add_test(NAME e2e.${name} COMMAND ${NODE_EXECUTABLE} --test --test-reporter=spec ${file}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.${name} PROPERTIES LABELS e2e ENVIRONMENT "${E2E_ENVIRONMENT}" TIMEOUT 600
    COST ${ORV_COST_BROWSER})
endforeach()

# One ctest per file of tests/e2e/window (shell.window_<name>), each under an Xvfb of its own.
if(XVFB_EXECUTABLE)
  # They drive the page through the test page port, which only builds with test seams have.
  if(ORV_TEST_SEAMS)
    file(GLOB WINDOW_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/window/*.test.mjs)
  endif()
  foreach(file ${WINDOW_TEST_FILES})
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME shell.window_${name}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb ${NODE_EXECUTABLE} --test --test-reporter=spec ${file}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(shell.window_${name} PROPERTIES LABELS shell ENVIRONMENT "${E2E_ENVIRONMENT}" TIMEOUT 600
      COST ${ORV_COST_BROWSER})
  endforeach()

  # The harness itself: a bus of the command's own, and no process left running after it.
  add_test(NAME Harness.WithXvfbEndsWhatOutlivesTheCommand COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/with_xvfb_test.sh)
  set_tests_properties(Harness.WithXvfbEndsWhatOutlivesTheCommand PROPERTIES LABELS shell COST ${ORV_COST_DISPLAY})

  # The real window on a Wayland desktop: each tests/e2e/wayland/<desktop>_*.test.mjs under
  # scripts/with-<desktop> (sway, kwin).
  if(ORV_TEST_SEAMS)
    file(GLOB WAYLAND_WINDOW_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/wayland/*.test.mjs)
  endif()
  foreach(file ${WAYLAND_WINDOW_TEST_FILES})
    get_filename_component(name ${file} NAME_WE)
    string(REGEX REPLACE "_.*" "" desktop ${name})
    add_test(NAME wayland.${name}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-${desktop} ${NODE_EXECUTABLE} --test --test-reporter=spec ${file}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(wayland.${name} PROPERTIES LABELS wayland ENVIRONMENT "${E2E_ENVIRONMENT}" TIMEOUT 600
      COST ${ORV_COST_BROWSER})
  endforeach()

  # Browser tests whose binary records a real desktop: each file under an Xvfb of its own. A
  # "full_disk_" file mounts a small file system over its profile, in a mount namespace of its own.
  file(GLOB E2E_DESKTOP_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/desktop/*.test.mjs)
  foreach(file ${E2E_DESKTOP_TEST_FILES})
    get_filename_component(name ${file} NAME_WE)
    set(own_mounts "")
    if(name MATCHES "^full_disk_")
      set(own_mounts unshare --mount --propagation private)
    endif()
    add_test(NAME e2e.desktop.${name}
             COMMAND ${own_mounts} ${CMAKE_SOURCE_DIR}/scripts/with-xvfb ${NODE_EXECUTABLE} --test --test-reporter=spec
                     ${file}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.desktop.${name} PROPERTIES LABELS "e2e;desktop" ENVIRONMENT "${E2E_ENVIRONMENT}"
      TIMEOUT 600 COST ${ORV_COST_BROWSER})
  endforeach()
endif()

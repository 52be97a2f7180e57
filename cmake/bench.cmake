# Benchmarks: one program per file in bench/, outside the default build (target `benchmarks`):
# `make bench` builds and runs them, `make test` only builds them, `make build` leaves them out.
find_package(benchmark REQUIRED)
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
foreach(src ${BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} EXCLUDE_FROM_ALL ${src})
  # test_support gives the benchmarks the same fixtures as the tests (temporary profiles, the
  # process driver, the fake service).
  target_link_libraries(${name} PRIVATE orvalune_core test_support benchmark::benchmark)
  if(TARGET orvalune_probes)
    target_link_libraries(${name} PRIVATE orvalune_probes)
  endif()
  # Window benchmarks start an Xvfb of their own through scripts/with-xvfb.
  target_compile_definitions(${name} PRIVATE ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The GNOME benchmark's script opens the tests' windows.
  if(name STREQUAL "gnome_recorder_bench" AND TARGET gnome_test_window)
    add_dependencies(${name} gnome_test_window gnome_remote_keys)
  endif()
  # The Wayland recorders' benchmark plays the user with the desktop tests' windows and input.
  if(name MATCHES "^wayland_")
    target_link_libraries(${name} PRIVATE orvalune_wayland_protocols PkgConfig::WAYLAND_DEPS)
    target_compile_definitions(${name} PRIVATE ORV_TEST_WINDOW="$<TARGET_FILE:gnome_test_window>")
    add_dependencies(${name} gnome_test_window)
  endif()
  # The bridge's benchmark drives the real window and web view.
  if(name MATCHES "^bridge_")
    target_link_libraries(${name} PRIVATE orvalune_shell)
  endif()
  # The support library's precompiled header rather than one of its own, where no window or Wayland
  # library changes the flags a header is compiled with.
  if(NOT name MATCHES "^(bridge|wayland)_")
    target_precompile_headers(${name} REUSE_FROM test_support)
  endif()
  list(APPEND ORV_BENCHES ${name})
endforeach()
set(ORV_BENCHES ${ORV_BENCHES} CACHE INTERNAL "benchmark programs")
add_custom_target(benchmarks)
if(ORV_BENCHES)
  add_dependencies(benchmarks ${ORV_BENCHES})
endif()

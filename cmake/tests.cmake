# Test programs. Unit tests (label "unit") need nothing but the core library; X11 tests
# (tests/platform/x11/) run under scripts/with-xvfb; integration tests (tests/integration/) drive the
# real executable.
enable_testing()
include(GoogleTest)
# Starting order for ctest -j on a clean build (no timings of an earlier run yet): the longest
# tests first, so that the short unit tests fill the cores at the end instead of one long test
# running alone.
set(ORV_COST_BROWSER 1000)  # a browser or the whole vitest suite
set(ORV_COST_DISPLAY 100)  # an Xvfb server, a window
set(ORV_COST_PROCESS 10)  # the real binary

file(GLOB_RECURSE SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(test_support STATIC ${SUPPORT_SOURCES})
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_support PUBLIC orvalune_core GTest::gtest GTest::gmock)
target_precompile_headers(test_support PUBLIC <gtest/gtest.h> <gmock/gmock.h>)

# The test programs' own files are compiled without optimisation in every build type: the code
# under test keeps its flags, and a test file (mostly GoogleTest macros) compiles two to three
# times faster. test_support keeps the build's flags, as the benchmarks use it too.
add_library(test_code_flags INTERFACE)
target_compile_options(test_code_flags INTERFACE -O0)

file(GLOB_RECURSE ALL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
set(UNIT_TEST_SOURCES ${ALL_TEST_SOURCES})
list(FILTER UNIT_TEST_SOURCES EXCLUDE REGEX "/tests/(platform/(${ORV_DESKTOP_PATTERN})|integration|shell)/")

add_executable(unit_tests ${UNIT_TEST_SOURCES}
  # The quit bound, the program's own and free of the desktop, is tested here in child processes.
  ${CMAKE_SOURCE_DIR}/src/app/quit_deadline.cpp ${CMAKE_SOURCE_DIR}/src/app/restart.cpp)
target_link_libraries(unit_tests PRIVATE test_support test_code_flags GTest::gtest_main)
# unit_tests builds its own precompiled header (test_support's headers, with the test programs'
# flags); the other test programs reuse it.
# The seed corpora, the export goldens and data/ by absolute path: __FILE__ is relative to the build folder under ccache's
# base_dir, and the tests run in the source folder.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/server/ingest_corpus_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/util/record_codec_corpus_test.cpp
  PROPERTIES COMPILE_DEFINITIONS ORV_FUZZ_CORPUS_DIR="${CMAKE_SOURCE_DIR}/fuzz/corpus")
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/commands/export_golden_test.cpp
  PROPERTIES COMPILE_DEFINITIONS ORV_EXPORT_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/commands/export_golden")
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/platform/desktop_entries/desktop_entries_test.cpp
  PROPERTIES COMPILE_DEFINITIONS ORV_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
if(ORV_SANITIZE)
  # The sanitized program is 160-290 MB and takes a second or two to start, which one process
  # per test would pay about 500 times: here each ctest runs a share of the tests in one process.
  # The shards outnumber the cores because most tests wait on the disk or the clock.
  set(ORV_UNIT_SHARDS 8)
  math(EXPR last_shard "${ORV_UNIT_SHARDS} - 1")
  foreach(shard RANGE ${last_shard})
    add_test(NAME unit_tests.shard_${shard} COMMAND unit_tests --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(unit_tests.shard_${shard} PROPERTIES LABELS unit TIMEOUT 900
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ORV_UNIT_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
else()
  gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endif()

# Dependencies in src/ point downwards; the order is a table in the script and in docs/architecture.md.
add_test(NAME Layers.IncludesPointDownwards COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-layers ${CMAKE_SOURCE_DIR}/src)
set_tests_properties(Layers.IncludesPointDownwards PROPERTIES LABELS "unit;lint")
add_test(NAME Layers.CheckRefusesUpwardIncludes COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check_layers_test.sh)
set_tests_properties(Layers.CheckRefusesUpwardIncludes PROPERTIES LABELS "unit;lint")
# C++ files are as clang-format writes them (`make format`).
add_test(NAME Format.CxxIsClangFormatClean COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-format ${CMAKE_SOURCE_DIR})
set_tests_properties(Format.CxxIsClangFormatClean PROPERTIES LABELS lint)

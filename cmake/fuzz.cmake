# libFuzzer targets for the record codec and the loopback server's request bodies, built only on
# request with clang:
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
#     -DORV_FUZZ=ON -DORV_UNIT_ONLY=ON
#   cmake --build build-fuzz --target record_codec_fuzz ingest_fuzz
#   build-fuzz/ingest_fuzz -max_total_time=60 fuzz/corpus/ingest
# The sources under test are compiled into each target itself so that they carry coverage.
option(ORV_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(ORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  file(GLOB RECORD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/sync/records/*.cpp)
  add_executable(record_codec_fuzz
    ${CMAKE_SOURCE_DIR}/fuzz/record_codec_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/src/net/curl_request.cpp
    ${CMAKE_SOURCE_DIR}/src/util/json_reader.cpp
    ${CMAKE_SOURCE_DIR}/src/util/record_codec.cpp
    ${CMAKE_SOURCE_DIR}/src/storage/policy.cpp
    ${CMAKE_SOURCE_DIR}/src/util/utf8.cpp
    ${RECORD_SOURCES})
  target_include_directories(record_codec_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(record_codec_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(record_codec_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(record_codec_fuzz PRIVATE PkgConfig::CORE_DEPS)

  add_executable(ingest_fuzz
    ${CMAKE_SOURCE_DIR}/fuzz/ingest_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/src/server/benign_errors.cpp
    ${CMAKE_SOURCE_DIR}/src/server/json_body.cpp
    ${CMAKE_SOURCE_DIR}/src/util/origin_only.cpp
    ${CMAKE_SOURCE_DIR}/src/util/json_reader.cpp
    ${CMAKE_SOURCE_DIR}/src/util/record_codec.cpp
    ${CMAKE_SOURCE_DIR}/src/util/url.cpp
    ${CMAKE_SOURCE_DIR}/src/util/utf8.cpp)
  target_include_directories(ingest_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(ingest_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(ingest_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(ingest_fuzz PRIVATE PkgConfig::CORE_DEPS)
endif()

# libFuzzer target for the record codec, built only on request with clang:
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
#     -DORV_FUZZ=ON -DORV_UNIT_ONLY=ON
#   cmake --build build-fuzz --target record_codec_fuzz
# The codec's sources are compiled into the target itself so that they carry coverage.
option(ORV_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(ORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  file(GLOB RECORD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/sync/records/*.cpp)
  add_executable(record_codec_fuzz
    ${CMAKE_SOURCE_DIR}/fuzz/record_codec_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/src/util/json_reader.cpp
    ${CMAKE_SOURCE_DIR}/src/util/record_codec.cpp
    ${RECORD_SOURCES})
  target_include_directories(record_codec_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(record_codec_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(record_codec_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(record_codec_fuzz PRIVATE PkgConfig::CORE_DEPS)
endif()

# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 15
JOBS ?= $(shell nproc)
# Each running binary holds one of the browser link's six fixed loopback ports, and a test's binaries
# can overlap for a moment (one ending as the next starts): at most five tests at once keeps one spare.
CTEST_JOBS ?= $(shell n=$(JOBS); [ $$n -gt 5 ] && n=5; echo $$n)
CMAKE_FLAGS ?=
# Clang compiles this code base in about half the time GCC takes; the fuzz targets need it anyway.
COMPILERS ?= -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14

.PHONY: deps build run test unit-asan fuzz-smoke bench-build bench format clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(COMPILERS) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	scripts/run-app $(BUILD_DIR)/orvalune

test: build bench-build unit-asan fuzz-smoke
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(CTEST_JOBS) --timeout 300

unit-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_UNIT_ONLY=ON $(COMPILERS) \
	  $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS) --target unit_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) -L unit --timeout 300

# The fuzz targets are built with clang in a directory of their own and each runs briefly from its seeds,
# so that a change that breaks their build or crashes them on the first inputs fails the test run.
fuzz-smoke: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DORV_FUZZ=ON -DORV_UNIT_ONLY=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target record_codec_fuzz ingest_fuzz
	for name in record_codec ingest; do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$name && \
	  $(FUZZ_DIR)/$${name}_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    $(FUZZ_DIR)/corpus/$$name fuzz/corpus/$$name || exit 1; \
	done

# `make test` compiles the benchmark programs without running them, so that a change that breaks
# one fails the test run; `make build` leaves them out.
bench-build: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

bench: bench-build
	scripts/run-benchmarks $(BUILD_DIR)

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)

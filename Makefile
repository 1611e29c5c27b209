SHELL := /bin/bash
# The two commands of the README: `make run` (set up, build, run the demo) and `make test` (every test).
JOBS ?= $(shell nproc)
BUILD ?= build/release
TEST_BUILD ?= build/test
SAN_BUILD ?= build/sanitize
CLANG_BUILD ?= build/clang
# The project's own builds turn warnings into errors; a user's plain cmake build only shows them.
STRICT := -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

.PHONY: run test deps build build-test build-sanitize build-clang test-sanitize format format-check fuzz bench clean

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTRA_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target vantra

run: build
	@bash scripts/run-demo $(BUILD)/src/app/vantra

build-test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(STRICT)
	cmake --build $(TEST_BUILD) -j $(JOBS)

# Line tables are all a sanitizer report needs; full debug information would double the build.
build-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DVANTRA_SANITIZE=ON -DVANTRA_BENCH=OFF $(STRICT)
	cmake --build $(SAN_BUILD) -j $(JOBS)

# The whole tree (library, tests, benchmarks) with clang as well, for its warnings: clang warns from its
# front end, so an unoptimised build without debug information checks as much in half the time.
build-clang: deps
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 $(STRICT)
	cmake --build $(CLANG_BUILD) -j $(JOBS)

# CI (CI=true) also checks the formatting, builds everything with clang, runs the whole suite under
# ASan+UBSan and the fuzz targets for a bounded time.
test: build-test
	cd $(TEST_BUILD) && ctest -j $(JOBS) --output-on-failure 2>&1 | tee ctest.log; exit $${PIPESTATUS[0]}
ifeq ($(CI),true)
	$(MAKE) format-check
	$(MAKE) build-clang
	$(MAKE) test-sanitize
	$(MAKE) fuzz
	@bash scripts/test-summary $(TEST_BUILD)/ctest.log $(SAN_BUILD)/ctest.log
endif

test-sanitize: build-sanitize
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure 2>&1 | tee ctest.log; exit $${PIPESTATUS[0]}

SOURCES = $(shell git ls-files '*.cpp' '*.h')
format:
	clang-format -i $(SOURCES)
format-check:
	clang-format --dry-run --Werror $(SOURCES)

fuzz: deps
	@bash scripts/run-fuzz

bench: build-test
	@bash scripts/run-bench $(TEST_BUILD)

clean:
	rm -rf build

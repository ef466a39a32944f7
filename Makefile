# make run   - install what is missing, build, open the window
# make test  - install what is missing, build, run every test
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all setup build run test sanitize fuzz bench clean

all: build

setup:
	@scripts/setup.sh build ui smoke

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/app/ridgemap

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: setup
	@scripts/sanitize.sh

# Each fuzz harness for FUZZ_SECONDS (clang, libFuzzer).
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/setup.sh build fuzz
	@scripts/fuzz.sh $(FUZZ_SECONDS)

# Benchmarks with Google Benchmark; BENCH_FLAGS go to every benchmark binary.
BENCH_FLAGS ?=
bench:
	@scripts/setup.sh build ui bench
	@scripts/bench.sh $(BENCH_FLAGS)

clean:
	rm -rf $(BUILD) build-ci build-asan build-fuzz build-bench

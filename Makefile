# make run   - install what is missing, build, open the window
# make test  - install what is missing, build, run every test
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all setup build run test sanitize fuzz bench windows clean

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

# The Windows x64 package, cross-built here: $(WINDOWS_BUILD)/ridgemap-VERSION-windows-x64.zip and
# its installer beside it. The toolchain comes from the cache (scripts/windows/deps.sh builds it
# once, about 30 minutes on 2 cores). -O2 as the Linux build: GCC 12 warns wrongly at -O3.
WINDOWS_BUILD ?= build-windows
windows:
	@scripts/windows/deps.sh
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DRIDGEMAP_WINDOWS_PREFIX="$$(scripts/windows/deps.sh --print-prefix)" \
		-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
		-DRIDGEMAP_TESTS=OFF >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@scripts/windows/package.sh $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) build-ci build-asan build-fuzz build-bench build-windows build-windows-ci

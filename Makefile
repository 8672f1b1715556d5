# Thin wrapper over CMake. `make run` and `make test` do everything on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)
BUILD ?= build
DEMO ?= demo
FUZZ_SECONDS ?= 600
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps build demo run install test check test-fast bench fuzz format clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

demo: build
	@test -f $(DEMO)/demo.tr4 || $(BUILD)/levelgen demo $(DEMO)

run: demo
	$(BUILD)/vantolex $(DEMO)/demo.tr4

# The program, levelgen, the desktop entry, its icon and the level MIME types under PREFIX.
install: build
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)
	@cmake --install $(BUILD)

# The whole suite, in timed stages (scripts/test-suite): unit, gl and e2e tests; the unit tests,
# the renderer's robustness cases and the fuzz corpora again under ASan+UBSan; the loader worker,
# the real program and the frames drawn during loads under TSan. Must pass before a change lands.
test: deps
	@JOBS=$(JOBS) BUILD=$(BUILD) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/test-suite all

# The loop of writing code: the release build's unit and gl tests and the quick e2e suites.
check: deps
	@JOBS=$(JOBS) BUILD=$(BUILD) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/test-suite check

# Unit tests only.
test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L unit

bench: build
	@cmake --build $(BUILD) -j$(JOBS) --target benches
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b || exit 1; done

# Run every fuzz target for FUZZ_SECONDS each (or FUZZ_TARGET=name for one).
fuzz: deps
	@scripts/fuzz build-fuzz run $(FUZZ_SECONDS) $(FUZZ_TARGET)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz

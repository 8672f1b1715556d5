# Thin wrapper over CMake. `make run` and `make test` do everything on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)
BUILD ?= build
DEMO ?= demo
FUZZ_SECONDS ?= 600
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps build demo run install test test-fast bench fuzz format clean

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

# The whole suite: unit, gl and e2e tests; the unit tests and the renderer's robustness cases
# again under ASan+UBSan; the loader worker, the real program and the frames drawn during loads
# under TSan; the fuzz corpora replayed under ASan+UBSan.
test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L unit
	cd $(BUILD) && ctest --output-on-failure -L 'gl|e2e|thread'
	@cmake -S . -B build-asan -DVX_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-asan -j$(JOBS) --target unit_tests gl_tests dynamic_tls_probe
	cd build-asan && ctest --output-on-failure -j$(JOBS) -L unit
	cd build-asan && ctest --output-on-failure -L asan_gl
	@cmake -S . -B build-tsan -DVX_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-tsan -j$(JOBS) --target thread_tests vantolex levelgen gl_tests
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L thread
	cd build-tsan && ctest --output-on-failure -L tsan
	@scripts/fuzz build-fuzz replay

# Unit tests only, for a quick loop while working.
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

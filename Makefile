# Thin wrapper around CMake.
#   make example   builds the suite and prints the bundled korva example on the console
#   make test      builds the suite and runs every test
#   make check     make test, then the sanitizer builds and the bounded fuzzing run
#                  (what CI runs)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build example test check bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The dialogue is answered from a pipe: RETURN (default input KORVA.DAT),
# then CON (the report on the console). korva's normal end is status 44.
example: build
	cd examples/foe-fof1 && printf '\nCON\n' | $(abspath $(BUILD))/korva/korva; status=$$?; \
	if [ $$status -ne 44 ]; then echo "korva ended with status $$status, not 44" >&2; exit 1; fi

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

check: test sanitize tsan fuzz

# The benchmarks on the real coefficient files need them built first; the
# Python grid is timed against the same call from C++ (bench/python_grid.py).
PYTHON ?= /usr/bin/python3
bench: build
	$(BUILD)/tools/kvdtool/kvdtool build --from-its ../shared/data/its-monthly --out $(BUILD)/coeff >/dev/null
	for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done
	if ls $(BUILD)/python/ionoplan*.so >/dev/null 2>&1; then $(PYTHON) bench/python_grid.py $(BUILD); fi

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz

# Hardening.
#   make sanitize  builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
#                  (float-to-integer overflow included) in build-asan and runs every test there;
#                  any sanitizer report ends its test with status 86, so it fails
#   make fuzz      builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (60)
#   make tsan      builds the library and its thread test alone with ThreadSanitizer in
#                  build-tsan and runs it; a data race ends it with status 86
.PHONY: sanitize tsan fuzz
SANITIZE_BUILD ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=exitcode=86:detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
                UBSAN_OPTIONS=exitcode=86:halt_on_error=1:print_stacktrace=1

sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIONO_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

TSAN_BUILD ?= build-tsan
tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIONO_TSAN=ON -DIONO_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target api_thread_test
	TSAN_OPTIONS=halt_on_error=1:exitcode=86 $(TSAN_BUILD)/tests/api/api_thread_test

fuzz:
	bash tests/fuzz/run_fuzzers.sh

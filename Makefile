# Thin wrapper around CMake.
#   make example   installs what it needs (prerequisites.txt, "example"), builds the
#                  programs and the its coefficient set alone in build-example and
#                  prints the bundled korva example on the console
#   make test      builds the suite and runs every test
#   make check     installs what it needs (prerequisites.txt, "check"), then, in a copy
#                  of the tracked files alone, make test, the atlas's tests, the
#                  sanitizer builds, the bounded fuzzing run and the comparison of the
#                  reports of six builds (what CI runs); make check-stages runs the
#                  same stages in place
#   make install   builds and installs the programs, manual pages and coefficient sets
#                  under PREFIX
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local

.PHONY: all build example test check check-stages bench clean install prerequisites

all: build

# The library's CoefficientSet::default_folder() looks for the installed
# sets under the prefix it was built for.
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)

# The Debian packages of a purpose of prerequisites.txt (PURPOSE=all: every one).
PURPOSE ?= all
prerequisites:
	bash .ci/prerequisites $(PURPOSE)

# Only what the example runs, in a build folder of its own: no tests,
# benchmarks, fuzzing, ionmap or Python module, so cmake, g++, make and
# CLI11 are all it needs. The dialogue is answered from a pipe: RETURN
# (default input KORVA.DAT), then CON (the report on the console). korva's
# normal end is status 44.
EXAMPLE_BUILD ?= build-example
example:
	@bash .ci/prerequisites example
	@echo "building the programs and the its coefficient set in $(EXAMPLE_BUILD)"
	@cmake -S . -B $(EXAMPLE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DIONO_BENCH=OFF \
	  -DIONO_FUZZ=OFF -DIONO_IONMAP=OFF -DIONO_PYTHON=OFF >/dev/null
	@cmake --build $(EXAMPLE_BUILD) -j $(JOBS) --target korva peldor ionpoint kvdtool coefficient_set_its >/dev/null
	@cd examples/foe-fof1 && printf '\nCON\n' | $(abspath $(EXAMPLE_BUILD))/korva/korva; status=$$?; \
	if [ $$status -ne 44 ]; then echo "korva ended with status $$status, not 44" >&2; exit 1; fi
	@echo "ionpoint: built; try $(EXAMPLE_BUILD)/tools/ionpoint/ionpoint 1 3 12 51.5 0 100 0 (foF2 at London, March, 12 UT)"
	@echo "ionmap: make prerequisites PURPOSE=check && make build, then build/tools/ionmap/ionmap --help"
	@echo "Python: make prerequisites PURPOSE=check && make build, then PYTHONPATH=build/python python3 -c 'import ionoplan; help(ionoplan)'"

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# One make after another, so that the prerequisites come first whatever -j.
# The stages run in a copy of the tracked files (git ls-files) with nothing
# beside it, kept between runs and brought up to date (tests/setup/check_in_copy.sh):
# what passes there needs no untracked file and nothing outside the
# repository, and each kind of build is made once.
CHECK_STAGES = test atlas sanitize tsan fuzz reproducible
check:
	bash .ci/prerequisites check
	JOBS=$(JOBS) bash tests/setup/check_in_copy.sh check-stages

check-stages:
	$(MAKE) $(CHECK_STAGES) JOBS=$(JOBS)

# The programs into $(PREFIX)/bin, their manual pages into
# $(PREFIX)/share/man/man1, the coefficient sets its, itu and ursi into
# $(PREFIX)/share/ionoplan/<set>.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Google Benchmark programs, then the whole-process timing of the largest
# korva and peldor requests against a cat of their reports, then the Python
# grid against the same call from C++ (bench/python_grid.py). The benchmarks
# on the real coefficient files take the build tree's its set.
PYTHON ?= /usr/bin/python3
bench: build
	for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done
	python3 bench/whole_process.py --build $(BUILD)
	if ls $(BUILD)/python/ionoplan*.so >/dev/null 2>&1; then $(PYTHON) bench/python_grid.py $(BUILD); fi

clean:
	rm -rf $(BUILD) $(EXAMPLE_BUILD) build-asan build-tsan build-fuzz build-repro $(WASM_BUILD)
	bash tests/setup/check_in_copy.sh --remove

# The web atlas (ionmap atlas): its WebAssembly module in make wasm's build,
# $(WASM_BUILD) (first, with make's JOBS: inside the main build it gets one
# job; without emscripten, node or npm the main build says the atlas is left
# out), then the main build again with IONO_ATLAS on, which makes the page's
# parts (the module, up to date, and npm ci of web/atlas/package-lock.json: it
# needs the npm registry), then the atlas's tests, the headless chromium test
# among them (its screenshots in $(BUILD)/tests/atlas/atlas-shots).
.PHONY: atlas
atlas:
	if command -v emcmake >/dev/null && command -v node >/dev/null && command -v npm >/dev/null; then \
	  cmake -DBUILD_DIR=$(abspath $(WASM_BUILD)) -DTARGETS=atlas_module -DJOBS=$(JOBS) -P cmake/WasmBuild.cmake; \
	fi
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIONO_ATLAS=ON -DIONO_WASM_BUILD=$(abspath $(WASM_BUILD))
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L atlas

# Hardening.
#   make sanitize  builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
#                  (float-to-integer overflow included) in build-asan and runs every test there;
#                  any sanitizer report ends its test with status 86, so it fails
#   make fuzz      builds the libFuzzer targets with clang and runs each for its share of FUZZ_SECONDS (30; the slow targets two or three shares)
#   make tsan      builds the library and its thread test alone with ThreadSanitizer in
#                  build-tsan and runs it; a data race ends it with status 86
.PHONY: sanitize tsan fuzz
SANITIZE_BUILD ?= build-asan
# The sanitizer builds keep the line tables (-g1: every frame of a report
# with its file and line) and leave out the rest of the debug information
# (variables, types), which no report shows: with AddressSanitizer it was a
# third of the compile time of a large test file.
SANITIZER_DEBUG = -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
SANITIZER_ENV = ASAN_OPTIONS=exitcode=86:detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
                UBSAN_OPTIONS=exitcode=86:halt_on_error=1:print_stacktrace=1

sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SANITIZER_DEBUG) -DIONO_SANITIZE=ON -DIONO_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

TSAN_BUILD ?= build-tsan
tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SANITIZER_DEBUG) -DIONO_TSAN=ON -DIONO_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target api_thread_test
	TSAN_OPTIONS=halt_on_error=1:exitcode=86 $(TSAN_BUILD)/tests/api/api_thread_test

fuzz:
	bash tests/fuzz/run_fuzzers.sh

# Reproducibility.
#   make reproducible  builds korva, peldor, ionpoint and ionpath again with g++ -O0, clang++ optimised
#                      and -O0, and the aarch64 cross compiler (its programs run under
#                      qemu-user), then runs every program case, every example and a fixed set
#                      of point queries and circuits with each of them and with the main build, and
#                      fails on any byte that differs between the builds; ionpoint compiled to
#                      WebAssembly (make wasm) joins the point queries, run under Node
#   make wasm          builds ionpoint as WebAssembly with Debian's emscripten in
#                      build-wasm (tools/ionpoint/ionpoint.js, one file, run by node),
#                      the project's one WebAssembly build (cmake/WasmBuild.cmake), where
#                      make atlas makes the atlas's module too
.PHONY: reproducible wasm
REPRO_BUILD ?= build-repro
REPRO_OPTIONS = -DBUILD_TESTING=OFF -DIONO_BENCH=OFF -DIONO_PYTHON=OFF
# The optimised builds compared: -O2 as the main build, without its debug
# information (which changes no instruction, and was a fifth to a third of
# the compile time); their programs are only run.
REPRO_OPTIMISED = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
WASM_BUILD ?= build-wasm
# make's jobs of the WebAssembly build; empty: the calling make's job slots.
WASM_JOBS = $(JOBS)

wasm:
	@command -v emcmake >/dev/null && command -v node >/dev/null || \
	  { echo "make wasm: emcmake or node not found (Debian packages emscripten and nodejs)" >&2; exit 1; }
	+cmake -DBUILD_DIR=$(abspath $(WASM_BUILD)) -DTARGETS=ionpoint -DJOBS=$(WASM_JOBS) -P cmake/WasmBuild.cmake

# The builds compared with the main one, each configured by its options here.
REPRO_gcc-O0 = -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
REPRO_clang = -DCMAKE_CXX_COMPILER=clang++ $(REPRO_OPTIMISED)
REPRO_clang-O0 = -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
REPRO_aarch64 = --toolchain cmake/aarch64-linux-gnu.cmake --no-warn-unused-cli $(REPRO_OPTIMISED)
REPRO_BUILDS = gcc-O0 clang clang-O0 aarch64

# The main build first (the reference, whose test fixtures write the
# coefficient files every build reads); then the WebAssembly build and the
# four others side by side,
# sharing make's JOBS job slots (each configure runs on one core while the
# other builds compile: one after another, the cores waited on configures
# and links); then the comparison.
reproducible: build
	$(MAKE) -j$(JOBS) WASM_JOBS= wasm $(addprefix repro-build-,$(REPRO_BUILDS))
	JOBS=$(JOBS) bash tests/reproducible/compare_builds.sh $(REPRO_BUILD)/compare gcc=$(BUILD) \
	  $(foreach b,$(REPRO_BUILDS),$(b)=$(REPRO_BUILD)/$(b)) wasm=$(WASM_BUILD)

# One build compared: configured, then its four programs (the recipe joins
# the calling make's job slots).
.PHONY: $(addprefix repro-build-,$(REPRO_BUILDS))
$(addprefix repro-build-,$(REPRO_BUILDS)): repro-build-%:
	cmake -S . -B $(REPRO_BUILD)/$* $(REPRO_OPTIONS) $(REPRO_$*)
	+cmake --build $(REPRO_BUILD)/$* --target korva peldor ionpoint ionpath

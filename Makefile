# Thin wrapper around CMake.
#   make example   builds the suite and prints the bundled korva example on the console
#   make test      builds the suite and runs every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build example test bench clean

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

bench: build
	for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD)

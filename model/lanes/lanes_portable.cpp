// The portable path: the vector code alone, as the aarch64 and WebAssembly
// builds run it (and, on x86-64, a path the tests can ask for).
#define LANE_NAMESPACE lanes_portable
#include "place_lanes_kernel.h"

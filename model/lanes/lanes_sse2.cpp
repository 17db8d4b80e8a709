// The baseline x86-64 path (SSE2, every x86-64 processor).
#define LANE_NAMESPACE lanes_sse2
#define LANE_INTRINSICS
#include "place_lanes_kernel.h"

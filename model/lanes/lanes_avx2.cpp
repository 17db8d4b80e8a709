// The AVX2 path: built with -mavx2 (model/CMakeLists.txt), no fused
// multiply-add.
#define LANE_NAMESPACE lanes_avx2
#define LANE_INTRINSICS
#include "place_lanes_kernel.h"

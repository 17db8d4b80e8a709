// The AVX-512 path: built with -mavx512f -mavx512dq -mavx512vl
// (model/CMakeLists.txt), no fused multiply-add.
#define LANE_NAMESPACE lanes_avx512
#define LANE_INTRINSICS
#include "place_lanes_kernel.h"

// M(3000)F2 as its map gives it, before the rounding to 0.05 that the
// library applies to characteristic 3. The MUF(3000)F2 is formed from it.
//
// The public library gives only the rounded value, so this goes to the
// model's map routines directly (one thread, under a lock), after the
// library has prepared the same map and so checked its file and record.
#pragma once

#include <vector>

#include "ionoplan/ionoplan.h"

namespace ionmap {

// C order [ut][lat][lon] over the axes.
std::vector<float> m3000_unrounded_grid(const ionoplan::CoefficientSet& set, int month,
                                        const ionoplan::SolarIndex& index, const ionoplan::GridAxes& axes);

}  // namespace ionmap

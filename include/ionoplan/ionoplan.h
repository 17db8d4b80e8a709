// The ionoplan library: monthly median ionospheric characteristics from
// monthly coefficient files. Everything public, in one include.
#pragma once

#include "ionoplan/characteristic.h"
#include "ionoplan/circuit.h"
#include "ionoplan/coefficient_folder.h"
#include "ionoplan/coefficient_set.h"
#include "ionoplan/digest.h"
#include "ionoplan/error.h"
#include "ionoplan/field.h"
#include "ionoplan/grid.h"
#include "ionoplan/solar_index.h"
#include "ionoplan/value.h"

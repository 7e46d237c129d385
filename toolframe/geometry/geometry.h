// The framework's whole plane geometry, transforms and fit solvers.
#pragma once

#include "toolframe/geometry/angles.h"
#include "toolframe/geometry/fit_area.h"
#include "toolframe/geometry/fit_solvers.h"
#include "toolframe/geometry/geom_codes.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/geometry/plane.h"

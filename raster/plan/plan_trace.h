// Planning's trace: each line goes to the debug trace and, when the caller
// keeps them, into its list.
#pragma once

#include "raster/plan/plan.h"

void RastPlan_Note(RastPlanTrace* trace, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A trace that keeps nothing and sends nothing: the trial plans of the
// neighbouring passes would repeat every line.
RastPlanTrace* RastPlan_Quiet();

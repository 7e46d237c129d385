/*
 * Formats a planning line, prints it to the debug trace and appends it to the caller's list; the
 * shared quiet trace suppresses both.
 */
#include "raster/plan/plan_trace.h"

#include <cstdarg>
#include <cstdio>

#include "base/dbgprt/dbgprt.h"

RastPlanTrace* RastPlan_Quiet() {
  static RastPlanTrace quiet;
  return &quiet;
}

void RastPlan_Note(RastPlanTrace* trace, const char* format, ...) {
  if (trace == RastPlan_Quiet()) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  DbgPrt_PrintfNmp("%s", line);
  if (trace) trace->push_back(line);
}

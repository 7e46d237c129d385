/*
 * Tells whether the job prints through the RIP engine, from its first sheet, and whether the
 * current sheet adds a white-edge pass.
 */
#include "driver/plot/drv_job_state.h"

#include "driver/plot/drv_machine.h"

int VekDrv_IsRipOutput(const VekDrvJob* job) { return VekDrv_IsRipMid(job->mid) && job->rip_output_flag == 1; }

int VekDrv_IsRipWhiteEdge(const VekDrvJob* job) {
  const VekPrintCondition& s = job->sheet;
  // The current sheet must also output through the RIP itself, with print_items bits 1 and 4 set
  // and a nonzero width.
  return VekDrv_IsRipOutput(job) && s.rip_output == 1 && (s.print_items & 1) && (s.print_items & 4) &&
         s.white_edge_width != 0;
}

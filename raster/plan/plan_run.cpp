#include "base/dbgprt/dbgprt.h"
#include "raster/job/plan_values.h"
#include "raster/plan/colour_mode.h"
#include "raster/plan/passes.h"
#include "raster/plan/plan.h"
#include "raster/plan/plan_trace.h"
#include "spooler/state/vek_state.h"
#include "spooler/wndhelp/warning.h"

namespace {

// Bit count, resolution and extent, in this order.
void PlanTarget(RasterJob* job, long* device_resolution, RastPlanTrace* trace) {
  // A one-bit job in CMYK mode goes out at 8 bits, so its one image can no
  // longer be the target: the resolution's single-image rule must not set
  // the flag again.
  job->singleImage = true;
  job->bitCount = static_cast<uint16_t>(RastPlan_BitCount(job, trace));
  const bool may_copy = job->singleImage;
  RastPlan_Resolution(job, device_resolution, trace);
  job->singleImage = job->singleImage && may_copy;
  RastPlan_Extent(job);
}

// The band of the job's pass, and the bit count of what overlaps it. False
// when there is nothing to raster or no such pass.
bool PlanBand(RasterJob* job, long device_resolution, long* device_kb, RastPlanTrace* trace) {
  const long size = RastPlan_PassSize(*job, device_resolution, device_kb);
  if (job->pass == 0) return true;  // no bands: the whole target at once
  if (!RastPlan_Passes(job, size)) return false;
  RastPlan_Note(trace, "１回のパスサイズは %ldキロバイトです\n", size);
  if (job->totalPasses > 1) job->singleImage = false;
  job->bitCount = static_cast<uint16_t>(RastPlan_BitCount(job, trace));
  return true;
}

// Whether pass `pass` of the job as it stood before sizing can be planned:
// the neighbours of the first and last pass say so to the RTL stage.
bool NeighbourFits(const RasterJob& before, long device_resolution, long pass) {
  if (pass <= 0) return false;
  RasterJob copy = before;
  copy.pass = static_cast<int32_t>(pass);
  long kb = 0;
  PlanTarget(&copy, &device_resolution, RastPlan_Quiet());
  return PlanBand(&copy, device_resolution, &kb, RastPlan_Quiet()) && copy.targetWidth > 0 &&
         copy.targetHeight > 0 && copy.resolution > 0 && copy.bitCount > 0;
}

const char* ModeName(int mode) {
  switch (mode) {
    case kRastModeCmyk: return "出力形態は「ＣＭＹＫ」です\n";
    case kRastModePlain: return "出力形態は「プレーン」です\n";
    default: return "出力形態は「ＲＧＢ」です\n";
  }
}

}  // namespace

int RastPlan_Plan(RasterJob* job, RastPlanTrace* trace) {
  if (!RastPlan_ScanImages(job)) {
    VekMsg_Warning("ﾗｽﾀ印刷\nDBﾏﾈｰｼﾞｬが起動していません");
    return kRastPlanNoDatabase;
  }
  long device = RastPlan_DeviceResolution(*job);
  job->colourMode = RastPlan_ColourMode(*job, device, trace);
  const RasterJob before = *job;
  const long device_before = device;
  PlanTarget(job, &device, trace);
  job->fewerPassesFit = NeighbourFits(before, device_before, static_cast<long>(job->pass) - 1);
  job->morePassesFit = NeighbourFits(before, device_before, static_cast<long>(job->pass) + 1);
  long device_kb = 0;
  int result = kRastPlanFailed;
  if (PlanBand(job, device, &device_kb, trace) && VekState_StopGet(RastJob_MachineId(*job)) != 1 &&
      RastPlan_CreateTarget(job, device_kb, trace))
    result = job->pass < job->totalPasses ? kRastPlanMorePasses : kRastPlanLastPass;
  RastPlan_Note(trace, "ターゲットビットカウント = %ld\n", static_cast<long>(job->bitCount));
  RastPlan_Note(trace, "ターゲット解像度(Pixel / m) = %ld\n", static_cast<long>(job->resolution));
  RastPlan_Note(trace, "%s", ModeName(job->colourMode));
  return result;
}

// A print job's raster step on an image-print machine: the raster job's
// passes, which the device runs itself, before the plot ends.
#include <cstdio>

#include "maker/settings/settings.h"
#include "outside/devmain/devmain.h"
#include "platform/kernel/system.h"
#include "raster/device/run_job.h"
#include "raster/params/stage_params.h"
#include "spooler/machine/machine.h"

std::string DevMain_RasterStep(int job_number, int mid, const char* controller) {
  if (!VekDev_IsImagePrintMid(mid)) return {};
  char common[MAX_PATH] = {};
  VekIni_GetTmpDir(0, common);
  // The spooler's image-print list: the record file and the print sheet
  // file before the job; an empty second line is the clean-up list after it.
  RastPrmControl list;
  const std::string list_path = std::string(common) + "\\" + std::to_string(mid) + ".PIM";
  if (!RastPrm_ReadControl(list_path.c_str(), &list) || list.recordPath.empty() || list.sheetPath.empty()) return {};
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  RastDevJob job;
  job.machineId = mid;
  job.recordPath = list.recordPath;
  job.sheetPath = list.sheetPath;
  job.threads = static_cast<int>(system.dwNumberOfProcessors);
  job.outputFolder = DevMain_PlotFolder(mid);
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%08d-", job_number);
  job.outputPrefix = prefix;
  // The spooler runs the clean-up when the sheet ends.
  job.cleanUp = false;
  if (controller) job.program = controller;
  RastDevResult result;
  RastDev_RunJob(job, &result);
  if (!result.why.empty()) std::fprintf(stderr, "devmain: raster job of machine %d: %s\n", mid, result.why.c_str());
  return "RASTER " + std::to_string(result.files) + " " + std::to_string(result.code);
}

/*
 * Runs one pass of one thread of a raster job as a process. RastCtl_Main checks the arguments.
 * RastCtl_RunJob then reads the parameter file and sheet record, names the thread's target and RTL
 * files, writes the shared information and clip files, plans the pass and runs the paste,
 * knock-out, outline font and RTL stages in that order. RastCtl_Finish shows the error box and
 * deletes the target. The RasterJob carries the state between them: RastCtl_RunJob fills
 * targetPath and rtlPath, and RastCtl_Finish deletes files by those names.
 */
#include "raster/rastctl/controller_run.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/path_split.h"
#include "platform/user/x11/presenter.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "raster/plan/plan.h"
#include "raster/rastctl/controller_files.h"
#include "raster/rastctl/stage_paste.h"
#include "raster/rastimg/rast_image.h"
#include "tools/images/exi_list.h"
#include "spooler/dos_delete.h"
#include "spooler/state/vek_state.h"
#include "spooler/wndhelp/warning.h"
#include "toolframe/temp_names.h"

namespace {

// The print settings of the sheet's images, entry 1 the background image.
void LoadImageSettings(RasterJob* job) {
  job->imageSettings.clear();
  // The buffer is one byte longer than the field and zeroed, so the drawing path ends in a NUL
  // even when it fills the field.
  char drawing[sizeof job->record.drawing_path + 1] = {};
  std::memcpy(drawing, job->record.drawing_path, sizeof job->record.drawing_path);
  VekExiList* list = VekExi_Load(drawing, &job->record.print);
  if (!list) return;
  VekExiEntry entry{};
  // Entries are numbered from 1 and read until the first missing one, so imageSettings[0] holds
  // entry 1.
  for (int n = 1; VekExi_GetEntry(list, &entry, n); ++n) {
    RasterImageSettings s;
    s.hue = entry.hue_shift;
    s.saturation = entry.saturation;
    s.brightness = entry.brightness;
    s.channels = entry.channel_mask;
    s.gamma = entry.gamma;
    job->imageSettings.push_back(s);
  }
  VekExi_Free(list);
}

// The outline texts' colours join a palette target's colours after the
// images' own: the later stages draw in the nearest entry the target has,
// and a target is made with one colour used.
bool AddTextColours(const RasterJob& job) {
  // Returns true without work for an empty colour list, a 24-bit or deeper target, or a stopped
  // machine, so only a failed add counts as failure.
  if (job.textColours.empty() || job.bitCount >= 24 || VekState_StopGet(RastJob_MachineId(job)) == 1) return true;
  std::vector<RGBQUAD> colours;
  // RGBQUAD stores blue, green, red, then a reserved byte.
  for (const RasterTextColour& c : job.textColours) colours.push_back(RGBQUAD{c.blue, c.green, c.red, 0});
  const int rc = RastImg_AddColours(job.targetPath.c_str(), colours.data(), static_cast<int>(colours.size()));
  if (rc < 0) DbgPrt_PrintfNmp("RastCtl_RunJob: the text colours cannot join %s: %d\n", job.targetPath.c_str(), rc);
  return rc >= 0;
}

const KernelProgram kRastCtlProgram = {
    "rastctl",
    "usage: rastctl PARAMETER-FILE\n"
    "Makes one pass of one thread of a raster job from the controller's parameter file (record\n"
    "file, print sheet file, pass, thread); an empty print sheet line cleans up after the job.\n"
    "Exit status: 0 done; 99 further passes follow; 3 no such pass or nothing to raster;\n"
    "1 parameter file, 2 record file, 4-7 a stage, 8 information file, 50 clip file.\n"
    "Any other number of arguments ends at once with 0.\n"};

}  // namespace

bool RastCtl_MakeTargetNames(RasterJob* job, std::string* folder) {
  char name[MAX_PATH] = {};
  if (!TmpFile_UniqueName(RastJob_MachineId(*job), name)) return false;
  const size_t start = Path_NameStart(name);
  // A name with no folder part gives nowhere to put the targets.
  if (start == 0) return false;
  folder->assign(name, start);
  char thread[8];
  // The thread number ends each extension: thread 2 gets Target.BM2 and Target.RT2.
  std::snprintf(thread, sizeof thread, "%1ld", static_cast<long>(job->thread));
  job->targetPath = *folder + "Target.BM" + thread;
  job->rtlPath = *folder + "Target.RT" + thread;
  return true;
}

int RastCtl_CleanUp(const RasterJob& job, const std::string& folder) {
  // The wildcard extensions take every thread's numbered targets and RTL files along with the
  // other work files, then the record file goes; clean-up always returns 0.
  for (const char* ext : {"PRM", "BIN", "IMG", "CMY", "BM*", "RT*", "MI*", "SRC", "OLN", "MFB"})
    VekDos_DeleteWild((folder + "*." + ext).c_str());
  DeleteFile(job.recordPath.c_str());
  return 0;
}

int RastCtl_RunJob(RasterJob* job, const char* param_path, std::string* failure, const RastCtlRunWith& with) {
  std::string why;
  if (!RastCtl_ReadParam(param_path, job, &why)) {
    DbgPrt_PrintfNmp("RastCtl_RunJob: %s\n", why.c_str());
    // Only the parameter and record failures fill failure; the later codes leave it empty.
    if (failure) *failure = why;
    return 1;
  }
  if (!RastCtl_ReadJobRecord(job->recordPath.c_str(), job, &why)) {
    DbgPrt_PrintfNmp("RastCtl_RunJob: %s\n", why.c_str());
    if (failure) *failure = why;
    return 2;
  }
  std::string folder;
  if (!RastCtl_MakeTargetNames(job, &folder)) {
    DbgPrt_PrintfNmp("RastCtl_RunJob: no temporary folder for machine %d\n", RastJob_MachineId(*job));
    return 3;
  }
  // Any earlier RTL file is deleted before anything else, so a clean-up or a failing run never
  // leaves one behind.
  DeleteFile(job->rtlPath.c_str());
  if (job->sheetPath.empty()) return RastCtl_CleanUp(*job, folder);

  const long mid = RastJob_MachineId(*job);
  char common_buffer[MAX_PATH] = {};
  VekIni_GetTmpDir(0, common_buffer);
  std::string common = common_buffer;
  while (Path_EndsInSeparator(common)) common.pop_back();
  common += "\\" + std::to_string(mid);
  // Only threads 0 and 1 write the information file, and only while the machine is not stopped.
  if (job->thread < 2 && VekState_StopGet(mid) != 1 && !RastCtl_WriteInfoFile((common + ".BI").c_str(), job->rtlPath))
    return 8;
  if (const int clip = RastCtl_WriteClipFile(*job, common + ".CLP")) return clip;
  // Pass -1 stops after the shared files are written.
  if (job->pass == -1) return 0;

  LoadImageSettings(job);
  const int planned = RastPlan_Plan(job);
  if (planned == kRastPlanNoDatabase) {
    VekMsg_Warning("ﾗｽﾀ印刷\nDBから情報をとれません");
    return 3;
  }
  if (planned != kRastPlanLastPass && planned != kRastPlanMorePasses) {
    // Planning shows its own boxes, or none when there is no such pass.
    DbgPrt_PrintfNmp("RastCtl_RunJob: pass %ld of machine %ld planned with %d: no target\n",
                     static_cast<long>(job->pass), mid, planned);
    return 3;
  }
  // A planned pass with no target file ends here with its 0 or 99 and runs no stage.
  if (GetFileAttributes(job->targetPath.c_str()) == INVALID_FILE_ATTRIBUTES) return planned;  // nothing to raster
  DbgPrt_PrintfNmp("全パス回数 = %ld\n", job->totalPasses);
  DbgPrt_PrintfNmp("パス %ld回目   第 %ldスレッド\n", static_cast<long>(job->pass), static_cast<long>(job->thread));
  // Progress is stepped once before each stage and once after the last.
  RastCtlProgress progress = RastCtl_ProgressStart(*job, with.post);
  RastCtl_Progress(&progress);
  // Text colours are added only after pasting has merged the images' colours; a failure there is
  // reported as the paste stage's 4.
  if (!RastCtl_StagePasteWith(*job, with.programs.paste.c_str()) || !AddTextColours(*job)) return 4;
  RastCtl_Progress(&progress);
  if (!RastCtl_StageKnockOut(*job, with.programs)) return 5;
  RastCtl_Progress(&progress);
  if (!RastCtl_StageOutlineFont(*job, with.programs)) return 6;
  RastCtl_Progress(&progress);
  if (!RastCtl_StageRtl(*job, with.programs)) return 7;
  RastCtl_Progress(&progress);
  return planned;
}

int RastCtl_Finish(RasterJob* job, int code) {
  const std::string text = RastCtl_ErrorText(code);
  if (!text.empty()) VekMsg_Warning("%s", text.c_str());
  // A stop request discards the RTL file and turns any code into 0.
  if (!job->rtlPath.empty() && VekState_StopGet(RastJob_MachineId(*job)) == 1) {
    DeleteFile(job->rtlPath.c_str());
    code = 0;
  }
  // Once named, the target is deleted on every path, success included; the RTL file is what
  // remains.
  if (!job->targetPath.empty()) DeleteFile(job->targetPath.c_str());
  return code;
}

int RastCtl_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Error boxes reach the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kRastCtlProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kRastCtlProgram, option);
  if (argc != 2) {
    // The spooler and the device side take 0 as "nothing to do".
    DbgPrt_PrintfNmp("RASTCTL: %d arguments, one parameter file expected: nothing done\n", argc - 1);
    return 0;
  }
  // The stop-state queries made during the run depend on this init, and Term is called after
  // RastCtl_Finish.
  VekState_StopGetInit();
  RasterJob job;
  std::string failure;
  int code = RastCtl_RunJob(&job, argv[1], &failure);
  // The reason is converted from CP932 for the terminal and printed unconverted when the
  // conversion fails.
  if (!failure.empty()) Kernel_PrintError(kRastCtlProgram.name, Kernel_Cp932ToUtf8(failure).value_or(failure));
  code = RastCtl_Finish(&job, code);
  VekState_StopGetTerm();
  return code;
}

// The job of the plot driver, in the order the spooler relies on: read the
// parameters, write the whole script, then the copies.
#include "driver/plot/drv_job.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drawlib/paint.h"
#include "driver/plot/drv_images.h"
#include "driver/plot/drv_machine.h"
#include "driver/plot/drv_output.h"
#include "driver/plot/drv_pass.h"
#include "driver/plot/drv_status.h"
#include "driver/plot/drv_trace.h"
#include "maker/drawdb/reader.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/process.h"
#include "platform/user/msgbox.h"
#include "toolframe/placement/layout.h"
#include "maker/settings/settings.h"
#include "spooler/penprops/colour_file.h"
#include "spooler/state/output_record.h"
#include "spooler/state/vek_state.h"
#include "toolframe/dos_files.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "tools/machines/machine_ids.h"

namespace {

// How often a loop over elements reads the stop flag at least, and how often
// the status dialog's text shows the count (its bar has 25 steps only, which
// on a large sheet stand still for many seconds).
constexpr double kStopLookSeconds = 0.05;
constexpr double kProgressTextSeconds = 0.25;

// A coarse clock: read once per element, it must cost next to nothing.
double Seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Orientation of a sheet's paper for the margin queries: 2 when its
// second dimension (width) is not less than its first.
int Orientation(const VekPrintCondition* sheet) {
  double height = 0, width = 0;
  VekPrn_PaperSize(&sheet->paper, &height, &width);
  return width >= height ? 2 : 1;
}

// Elements of a drawing (the reader's last position); 0 when it cannot be
// opened.
long ElementCount(const char* drawing) {
  DBCB dbcb{};
  ODBX_DLL_INIT(&dbcb);
  if (ODB_OPEN_forREAD(&dbcb, drawing) != 0) return 0;
  int32_t position = 1;
  ODB_EOF(&dbcb);
  ODB_RTN(&dbcb, &position);
  ODB_CLOSE(&dbcb);
  ODBX_DLL_FIN(&dbcb);
  return position > 1 ? long(position - 1) : 0;
}

// Deletes a file the job made; a file already gone is no failure.
void Remove(const char* path) {
  if (VekDos_FileExistQuiet(path)) VekDos_RemoveFile(path);
}

// Writes the whole script; 1 when it was closed whole (or the job was
// stopped, which ends it on purpose), 0 on any failure (script deleted).
int WriteScript(VekDrvJob* job) {
  job->script = VekPmp_Create(job->param.header.destination);
  if (!job->script) {
    VekDrv_TraceCause("ページスクリプトを作成できません [%s]\n", job->param.header.destination);
    return 0;
  }
  // Opening the dialog clears the stop flag: a stop asked before the job
  // is taken first.
  VekDrv_IsStopped(job);
  if (VekDrv_IsRipMid(job->mid)) RealMon_OpenDialog();
  VekDrv_ProgressTotal(job);
  RealMon_Progress(job->progress_total, 0);

  VekPmp_WriteWord(job->script, PmpWord::kStart);
  VekPmp_WriteInitialize(job, 0, 1);
  job->sheet_counter = 1;
  job->paint_seen = 0;
  const int count = job->param.header.count;
  if (job->sheet.sheet_sub_kind == 5) {
    VekDrv_WriteSheets(job, 0, 1);
    for (int i = 1; i < count && !VekDrv_IsStopped(job); ++i) {
      if (!VekPmp_NextDoubleFaced(job, size_t(i))) continue;
      ++job->sheet_counter;
      job->paint_seen = 0;
      VekDrv_WriteSheets(job, i, 1);
    }
  } else {
    VekDrv_WriteSheets(job, 0, count);
  }
  if (!VekDrv_IsStopped(job)) VekPmp_WriteWord(job->script, PmpWord::kEnd);
  const uint64_t bytes = VekPmp_Bytes(job->script);
  const BOOL whole = VekPmp_Close(job->script);
  const DWORD failure = whole ? 0 : GetLastError();
  job->script = nullptr;
  if (VekDrv_IsStopped(job)) return 1;
  // A sheet that could not be placed is not put out short of its drawing.
  if (job->unplaced) {
    Remove(job->param.header.destination);
    return 0;
  }
  if (!whole) {
    // A truncated script must never reach an output program.
    VekDrv_TraceCause("ページスクリプトの書き込みに失敗しました (error %lu, %llu bytes) [%s]\n", (unsigned long)failure,
                 (unsigned long long)bytes, job->param.header.destination);
    Remove(job->param.header.destination);
    return 0;
  }
  return 1;
}

// The copies: the script restored from its backup before each one. 1 when
// every copy was put out (or none was to run); a copy that was not is
// traced and the next one tried.
int RunCopies(VekDrvJob* job) {
  const char* script = job->param.header.destination;
  const int copies = job->sheet.copies;
  const bool rip = VekDrv_IsRipMid(job->mid);
  std::string program;
  if (!rip && !VekDrv_OutputProgram(*job->variant, job->mid, &program)) {
    VekDrv_Trace("出力プログラムがありません Mid=%ld: 出力しません\n", job->mid);
    VekOut_MarkDone();
    return 1;
  }
  if (VekDrv_IsStopped(job)) return 1;
  if (copies <= 0) {
    VekOut_MarkDone();
    return 1;
  }
  char backup[kVekDrvPathSize] = {};
  if (VekDos_ChangeExt(script, "~BK", backup, sizeof backup) != 0 || !VekDos_CopyFile(script, backup)) {
    VekDrv_TraceCause("バックアップを作成できません [%s]\n", backup);
    Remove(backup);
    return 0;
  }
  int result = 1;
  int printed = 0;
  for (int copy = 0; copy < copies; ++copy) {
    // The output program may change or delete the script.
    if (!VekDos_CopyFile(backup, script)) {
      VekDrv_TraceCause("バックアップから戻せません [%s]\n", backup);
      result = 0;
      break;
    }
    if (VekDrv_IsStopped(job)) break;
    VekDrvOutputEnd end = VekDrvOutputEnd::kFailed;
    if (rip) {
      int started = 0;
      const int code = VekDrv_RipLaunch(job->mid, script, &started);
      if (started) end = VekDrv_OutputEndOf("ROVA2.EXE", DWORD(code));
      if (started && end != VekDrvOutputEnd::kPrinted)
        VekDrv_TraceCause("ROVA2.EXE 終了コード %d: 出力できませんでした\n", code);
    } else {
      end = VekDrv_RunOutput(program.c_str(), script, [job] { VekDrv_IsStopped(job); });
    }
    switch (end) {
      case VekDrvOutputEnd::kPrinted:
        ++printed;
        break;
      case VekDrvOutputEnd::kStopped:
        job->stopped = 1;
        break;
      case VekDrvOutputEnd::kKilled:
        job->output_killed = 1;
        result = 0;
        break;
      case VekDrvOutputEnd::kFailed:
        result = 0;
        break;
    }
    if (job->stopped) break;
  }
  // Said to the spooler's record of this run, which outlives a spooler
  // killed from now on: its next start then takes the sheet as printed
  // instead of printing it again. A stop after the last copy went out
  // changes nothing of that.
  if (printed == copies) {
    // A spooler killed before it recorded this run learns of the output from
    // the record this driver then makes itself: its next start waits for
    // this driver and reads the records after.
    const VekDrvParamHeader& header = job->param.header;
    if (header.job[0] && !VekOut_Recorded() && Kernel_ParentEnded())
      VekOut_Record(job->mid, GetCurrentProcessId(),
                    std::string(header.job) + (header.job_part ? kVekOutPartMark : ""));
    VekOut_MarkDone();
  }
  Remove(backup);
  return result;
}

}  // namespace

namespace {
constexpr const char* kStarterEnded = "起動元が終了しました: 中止します\n";
}  // namespace

int VekDrv_IsStopped(VekDrvJob* job) {
  if (job->stopped) return 1;
  if (Kernel_ParentEnded()) {
    // The spooler that waits for this job has gone, and its next start
    // prints the sheet again: the job ends as a stop, and the stop flag
    // ends the output program's run as well. The flag is set only when the
    // spooler kept its record of this run: its next start then waits for
    // this driver's end before it clears the flag and sends anything. A
    // spooler that died before writing the record does not know this run,
    // and its next start may have sent the sheet anew already: the flag
    // would stop that run and drop the job unprinted.
    VekDrv_Trace("%s", kStarterEnded);
    if (job->mid && VekOut_Recorded()) VekState_StopSet(job->mid, 1);
    job->stopped = 1;
    return 1;
  }
  if (VekState_StopGet(job->sheet.machine_id) || (job->mid && VekState_StopGet(job->mid))) job->stopped = 1;
  return job->stopped;
}

int VekDrv_IsStoppedPoll(VekDrvJob* job) {
  if (job->stopped) return 1;
  // The clock is asked every 8th element: asked for each, it cost a few
  // per cent of a large sheet. The flag is read when its time is due, or
  // after 1024 elements at the latest (a millisecond of a sheet): read
  // every 64th, its system calls were another few per cent.
  // The calls before the next 8th only count: the job's inline step counts
  // them without calling (two calls per element were a few per cent too).
  job->stop_quiet = 7 - (++job->stop_count & 7);
  if ((job->stop_count & 7) != 0) return 0;
  const double now = Seconds();
  if (job->stop_count < 1024 && now < job->stop_due) return 0;
  job->stop_count = 0;
  job->stop_due = now + kStopLookSeconds;
  return VekDrv_IsStopped(job);
}

int VekDrv_PrepareSheet(VekDrvJob* job, const VekDrvSheetEntry& entry, int show_box) {
  VekPrintCondition sheet{};
  if (!VekPrn_QueryPrintingSheet(entry.sheet, &sheet)) {
    if (show_box) {
      char text[400];
      std::snprintf(text, sizeof text, "ﾌﾟﾘﾝﾃｨﾝｸﾞｼｰﾄのｵｰﾌﾟﾝ失敗!!\nFileName[%s]", entry.sheet);
      MessageBoxA(0, text, "DRVVK", MB_OK | MB_ICONSTOP);
    }
    VekDrv_TraceCause("ﾌﾟﾘﾝﾃｨﾝｸﾞｼｰﾄのｵｰﾌﾟﾝ失敗!! FileName[%s]\n", entry.sheet);
    return 0;
  }
  job->sheet = sheet;
  if (const int placed = VekPrn_Layout(&job->sheet); placed < 0) {
    // Printed at a scale of nothing, the page would come out blank and its
    // images refused one by one: the sheet is named with the real cause.
    const char* why = placed == kVekPrnLayoutBadDrawing ? "図面サイズがありません"
                      : placed == kVekPrnLayoutBadArea  ? "用紙の印刷領域がありません"
                                                        : "倍率が求まりません";
    if (show_box && !job->unplaced) {
      char text[700];
      std::snprintf(text, sizeof text, "図面を用紙に配置できません (%s)\nDrawing[%s]\nFileName[%s]", why,
                    entry.drawing, entry.sheet);
      MessageBoxA(0, text, "DRVVK", MB_OK | MB_ICONSTOP);
    }
    VekDrv_Trace("図面を用紙に配置できません (%s) Drawing[%s] FileName[%s]\n", why, entry.drawing, entry.sheet);
    job->unplaced = 1;
    return 0;
  }
  double x = job->sheet.x_offset, y = job->sheet.y_offset;
  const long mid = job->sheet.machine_id;
  // The back side of a double-sided sheet is shifted by the binding width.
  if ((mid == 8030 || mid == 8031) && job->sheet.placement_state == 2 && job->sheet.double_sided &&
      job->sheet_counter % 2 == 0) {
    if (job->sheet.binding_side == 1)
      x -= job->sheet.binding_margin_mm;
    else
      y += job->sheet.binding_margin_mm;
  }
  Mtx_Identity(&job->transform);
  Mtx_Compose(&job->transform, x, y, job->sheet.angle, job->sheet.x_scale, job->sheet.y_scale);
  return 1;
}

void VekDrv_ProgressTotal(VekDrvJob* job) {
  job->progress_total = 0;
  job->progress_count = 0;
  job->progress_next = 0;
  job->progress_quiet_below = 0;
  for (const VekDrvSheetEntry& entry : job->param.sheets) {
    VekPrintCondition s{};
    if (!VekPrn_QueryPrintingSheet(entry.sheet, &s)) continue;
    const long n = ElementCount(entry.drawing);
    const long weight = job->double_weight ? 2 * n : n;
    if (!job->double_weight) job->progress_total += n;
    if (s.print_items & 1) job->progress_total += weight;
    if (s.print_items & 2) job->progress_total += weight;
    if ((s.print_items & 4) && VekDrv_DrawingPasteCount(entry.drawing) > 0) job->progress_total += weight;
    const VekPrintCondition current = job->sheet;
    job->sheet = s;
    if (VekDrv_IsRipWhiteEdge(job)) job->progress_total += weight;
    job->sheet = current;
  }
}

void VekDrv_ProgressStep(VekDrvJob* job) {
  if (job->progress_total <= 0) return;
  if (job->progress_count >= job->progress_next && job->progress_count <= job->progress_total) {
    RealMon_Progress(job->progress_total, job->progress_count);
    job->progress_next = RealMon_NextStep(job->progress_total, job->progress_count);
  }
  ++job->progress_count;
  // Below the next bar step and the next 8th count the steps only count:
  // the job's inline step counts them without calling.
  job->progress_quiet_below = std::min(job->progress_next, job->progress_count | 7);
  if ((job->progress_count & 7) != 0 || !RealMon_HasDialog()) return;
  const double now = Seconds();
  if (now < job->progress_text_due) return;
  job->progress_text_due = now + kProgressTextSeconds;
  char name[64] = {};
  VekPrn_GetText(&job->sheet, kVekPrnTextName, name, sizeof name);
  char text[128];
  // The count first: the text control is narrow and cuts a long name.
  std::snprintf(text, sizeof text, "%ld/%ld [%s]", std::min(job->progress_count, job->progress_total),
                job->progress_total, name);
  RealMon_ShowText(text);
}

int VekDrv_RunJob(VekDrvJob* job, const char* param_path) {
  job->stop_poll = VekDrv_IsStoppedPoll;
  job->progress_step = VekDrv_ProgressStep;
  if (VekDrv_ParamRead(param_path, &job->param) != kVekDrvParamDone) return 0;
  VekDrv_UsePropertyFile(job->param.header.ppt_file);
  if (!PPattern_Load()) {
    VekDrv_Trace("PPATTERN.FIL を読めません\n");
    return 0;
  }
  char font_dir[MAX_PATH] = {};
  VekIni_GetFontDir(font_dir);
  if (DraftRast_UserFontOpen(font_dir, &job->user_font))
    DraftRast_ReadUserKeys(&job->user_font, job->user_keys);
  else
    VekDrv_Trace("ﾚﾀﾘﾝｸﾞﾌｫﾝﾄ ﾌｧｲﾙが見つかりません。ﾚﾀﾘﾝｸﾞﾌｫﾝﾄは出なくなりました。\n");
  int result = 0;
  if (!VekPrn_QueryPrintingSheet(job->param.sheets[0].sheet, &job->sheet)) {
    VekDrv_TraceCause("ﾌﾟﾘﾝﾃｨﾝｸﾞｼｰﾄのｵｰﾌﾟﾝ失敗!! FileName[%s]\n", job->param.sheets[0].sheet);
  } else {
    job->mid = job->sheet.machine_id;
    job->rip_output_flag = job->sheet.rip_output;
    job->double_weight = job->param.header.count > 1 && job->sheet.sheet_sub_kind != 5;
    VekDev_Free_HPCPAINT();
    char colour_path[MAX_PATH] = {};
    VekClr_GetPath(job->mid, colour_path, sizeof colour_path);
    // Without the machine's colour file every pen comes out black: a
    // colour device that prints all black should have its reason traced.
    if (!DraftRast_SetColorPallet(colour_path, job->pallet))
      VekDrv_Trace("ｶﾗｰ定義ﾌｧｲﾙ[%s]がありません。全ﾍﾟﾝ黒で出力します\n", colour_path);
    VekDrv_PrintableArea(*job->variant, job->mid, job->param.header.ppt_file, Orientation(&job->sheet), job->margins);

    RealMon_Create(job->mid);
    if (WriteScript(job)) {
      RealMon_SetText("印刷処理中");
      result = RunCopies(job);
    }
    VekDrv_UnloadDrawing();
    if (VekDrv_IsStopped(job)) Remove(job->param.header.destination);
    DraftRast_DeleteMfbFiles(job);
    if (VekDrv_IsRipMid(job->mid)) {
      VekState_StopSet(job->mid, 0);
      VekState_SetDrvWindow(job->mid, 0);
      RealMon_CloseDialog();
    }
    RealMon_Destroy();
  }
  PPattern_Free();
  return result;
}

int VekDrv_Main(const VekDrvVariant& variant, int argc, char** argv) {
  if (argc < 2) {
    VekDrv_Trace("Error! %s  <ﾊﾟﾗﾒｰﾀﾌｧｲﾙﾌﾙﾊﾟｽ>\n", variant.program);
    return kVekDrvExitUsage;
  }
  // Held until this driver ends, however it ends: the spooler's next start
  // waits for a driver its killed run had no time to record. Its parent is
  // looked at after: a start that found the file free came after the
  // starter's end, which this driver then sees.
  Kernel_HoldWhileRunning(argv[1]);
  if (Kernel_ParentEnded()) {
    // The starter ended before this driver had loaded: it kept no record of
    // the run, and its next start may be sending the sheet anew already,
    // with a parameter file of the same name. Nothing is read, put out or
    // deleted, and the stop flag is left to that run.
    VekDrv_Trace("%s", kStarterEnded);
    return kVekDrvExitStopped;
  }
  VekState_StopGetInit();
  VekDrvJob job;
  job.variant = &variant;
  const int done = VekDrv_RunJob(&job, argv[1]);
  // The flag may have been set after the last poll: a stop asked during
  // the job's last step still ends it as a stop.
  const int stopped = VekDrv_IsStopped(&job);
  VekState_StopGetTerm();
  if (stopped) {
    VekDrv_Trace("中止終了しました。(%s)\n", variant.program);
    return kVekDrvExitStopped;
  }
  if (done) return kVekDrvExitDone;
  return job.output_killed ? kVekDrvExitOutputKilled : kVekDrvExitFailed;
}

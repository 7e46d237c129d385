#include "driver/printout/prn_pass.h"

#include <time.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "driver/printout/prn_images.h"
#include "driver/printout/prn_progress.h"
#include "driver/printout/prn_util.h"
#include "maker/settings/settings.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "spooler/dialogs/spool_dialogs.h"

namespace {

// Says why a script is not read: on standard error, in the trace and in the
// stage's message box.
void TellUnread(const char* path, const PmpReadOutcome& outcome) {
  std::string words;
  if (outcome.status == PmpReadStatus::kUnreadable) {
    Kernel_PrintPathError(DrvPrn_ProgramName(), "read", path, outcome.error);
    words = Kernel_Utf8ToCp932(Kernel_ErrorText(outcome.error)).value_or("error " + std::to_string(outcome.error));
    DbgPrt_Printf("ページスクリプトを読めません [%s] %s\n", path, words.c_str());
    DrvPrn_MessageBox("ページスクリプトを読めません\n%s\n%s", path, words.c_str());
    return;
  }
  Kernel_PrintError(DrvPrn_ProgramName(), Kernel_MessageText(std::string(path) + ":" + std::to_string(outcome.problem.line) +
                                                     ": not a page script: " + outcome.problem.reason));
  DbgPrt_Printf("ページスクリプトが正しくありません [%s] %zu行: %s\n", path, outcome.problem.line,
                outcome.problem.reason.c_str());
  DrvPrn_MessageBox("ページスクリプトが正しくありません\n%s (%zu行)\n%s", path, outcome.problem.line,
                    outcome.problem.reason.c_str());
}

// An image that cannot be placed is left off and its page goes on; the
// sheet fails in words, so that nothing lacking an image is reported as
// printed. The run's first such image shows the box, every one is told on
// standard error and in the trace.
void TellUnplaced(DrvPrnRun& run, const char* path, const std::string& why) {
  Kernel_PrintError(DrvPrn_ProgramName(),
                    Kernel_MessageText(std::string(path) + ": the image cannot be placed on the page: " + why));
  DbgPrt_Printf("イメージを配置できません [%s] %s\n", path, why.c_str());
  if (run.placeFailed++ == 0)
    DrvPrn_MessageBox("イメージを配置できません。ページはこのイメージなしで印刷します\n%s\n%s", path, why.c_str());
}

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// How often Cancel is looked at and the progress moves while a file is
// read, and how long a sheet prints before its window shows.
constexpr double kTickSeconds = 0.1;
constexpr double kSheetWindowAfter = 1.0;

std::string SheetText(const DrvPrnRun& run) { return "印刷中 [" + run.sheetName + "]"; }

// The spooler of a printer machine shows a progress window of its own for
// the sheet it prints (its name and 印刷中止) when the operator asked for
// one: the stage shows none beside it. The spooler of the machine is the
// process of the main dialog it publishes in the machine's ini.
bool SpoolerShowsProgress(long machine) {
  char text[32] = "";
  if (machine <= 0 || !VekIni_ReadMidIni_Open(static_cast<int>(machine))) return false;
  VekIni_ReadMidIni("SWP", "VekManHwnd", "0", text, sizeof text);
  VekIni_ReadMidIni_Close();
  const HWND main = static_cast<HWND>(std::strtoul(text, nullptr, 16));
  DWORD spooler = 0;
  if (!main || !IsWindow(main) || !GetWindowThreadProcessId(main, &spooler)) return false;
  for (const char* caption : {kProgressCaption, kProgressPdfCaption})
    for (HWND w = FindWindowExA(0, 0, nullptr, caption); w; w = FindWindowExA(0, w, nullptr, caption)) {
      DWORD owner = 0;
      if (IsWindowVisible(w) && GetWindowThreadProcessId(w, &owner) && owner == spooler) return true;
    }
  return false;
}

// Every tick: the sheet's window (made once the work has lasted, unless the
// spooler shows the sheet), its progress, and Cancel of either window.
// False once Cancel was pressed.
bool Tick(DrvPrnRun& run) {
  const double now = Now();
  if (now - run.lastTick < kTickSeconds) return true;
  run.lastTick = now;
  if (!run.progress && !run.sheetProgress && !run.sheetWindowDecided && now - run.started >= kSheetWindowAfter) {
    run.sheetWindowDecided = 1;
    if (!SpoolerShowsProgress(run.sheetMachine))
      run.sheetProgress = DrvProgress_Create(0, 0, 0, SheetText(run).c_str(), 1, 1);
    else
      DbgPrt_Printf("印刷中ウィンドウはスプーラが表示 [%s]\n", run.sheetName.c_str());
  }
  if (run.sheetProgress) DrvProgress_Set(run.sheetProgress, int(run.recordsDone), int(run.recordsTotal));
  if (DrvProgress_Cancelled(run.progress) || DrvProgress_Cancelled(run.sheetProgress)) {
    run.stopped = 1;
    run.keepGoing = 0;
    run.out.cancelled = 1;
    return false;
  }
  return true;
}

// The check's callback: the records counted, the sheet's name (the first
// INITIALIZE's title: a check lasting over a second has the window made at
// the first code read after it, before the reader reaches that title), and
// the stop flag looked at every tick (a large script takes seconds to check).
int CountRecords(int code, const void* record, const char*, void* context) {
  DrvPrnRun& run = DrvPrn_RunOf(context);
  if (code == kPmpPaint || code == kPmpDraft || code == kPmpImage) ++run.recordsTotal;
  if (code == kPmpInitialize && record) {
    const auto& init = *static_cast<const PmpInitRecord*>(record);
    DrvStop_SetId(init.vekId);
    if (!run.nameChecked) {
      run.sheetName = init.title;
      run.sheetMachine = init.vekId;
    }
    run.nameChecked = 1;
  }
  if ((run.recordsTotal & 1023) != 0) return 1;
  const double now = Now();
  if (now - run.lastTick < kTickSeconds) return 1;
  run.lastTick = now;
  if (!DrvStop_Get()) return 1;
  run.stopped = 1;
  run.keepGoing = 0;
  return 0;
}

// Between the reader and the pass: the sheet's name and the records done,
// and the tick after each code, so that Cancel is seen inside a page.
int Watched(int code, const void* record, const char* line, void* context) {
  DrvPrnRun& run = DrvPrn_RunOf(context);
  if (code == kPmpInitialize && record) {
    run.sheetName = static_cast<const PmpInitRecord*>(record)->title;
    if (run.sheetProgress) DrvProgress_SetText(run.sheetProgress, SheetText(run).c_str());
  }
  int answer = run.pass(code, record, line, context);
  if (code == kPmpPaint || code == kPmpDraft || code == kPmpImage) ++run.recordsDone;
  if (answer && code != kPmpEnd && !run.documentOut && !Tick(run)) answer = 0;
  return answer;
}

}  // namespace

void DrvPrn_StartClock(DrvPrnRun& run) {
  run.started = run.lastTick = Now();
  run.sheetWindowDecided = 0;
}

void DrvPrn_Draw(DrvPrnRun& run, int code, const void* record) {
  switch (code) {
    case kPmpPaint:
    case kPmpDraft:
      if (record) DrvRec_Interpret(run.out, run.attr, *static_cast<const PmpRecordFields*>(record));
      break;
    case kPmpImage:
      if (record) {
        const auto& image = *static_cast<const PmpImageRecord*>(record);
        std::string why;
        if (DrvImg_Place(run.out, image, &why) != 0) TellUnplaced(run, image.fileName, why);
      }
      break;
    default:
      break;
  }
}

bool DrvPrn_ReadPass(DrvPrnRun& run, const char* path, PmpReadCallback pass) {
  // The whole file is checked before anything of it is put out: a script
  // that breaks off or goes wrong half-way prints nothing.
  // The check counts the records, for the progress.
  run.recordsTotal = run.recordsDone = 0;
  run.nameChecked = 0;
  PmpReadOutcome outcome = Pmp_ReadScript(path, CountRecords, &run);
  // What the stage passes over or reads otherwise than the plot driver
  // writes it is told on standard error, as pagescript-check tells it: once
  // for the script, not again for its copies in a book.
  if (outcome.status == PmpReadStatus::kRead && run.script && std::strcmp(path, run.script) == 0) {
    for (const PmpProblem& w : outcome.warnings)
      Kernel_PrintError(DrvPrn_ProgramName(), Kernel_MessageText(std::string(path) + ":" + std::to_string(w.line) +
                                                                 ": warning: " + w.reason));
    if (outcome.warnings_more > 0)
      Kernel_PrintError(DrvPrn_ProgramName(),
                        std::string(path) + ": warning: " + std::to_string(outcome.warnings_more) + " more warnings");
  }
  if (outcome.status == PmpReadStatus::kRead && outcome.stopped) return true;  // stopped while checked
  if (outcome.status == PmpReadStatus::kRead) {
    run.pass = pass;
    outcome = Pmp_ReadScript(path, Watched, &run);
  }
  if (outcome.status == PmpReadStatus::kRead) return true;
  TellUnread(path, outcome);
  run.unread = 1;
  run.keepGoing = 0;
  return false;
}


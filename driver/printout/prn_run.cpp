#include "driver/printout/prn_run.h"

#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "driver/printout/prn_book.h"
#include "driver/printout/prn_images.h"
#include "driver/printout/prn_pdf_book.h"
#include "driver/printout/prn_progress.h"
#include "driver/printout/prn_util.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/print/printer_dc.h"

namespace {

DrvPrnRun& RunOf(void* context) { return *static_cast<DrvPrnRun*>(context); }

const char* ProgramName() { return DrvPrn_Variant().documentBuild ? "drvvkprt" : "drvvkprn"; }

int StopAnswer(DrvPrnRun& run) {
  if (DrvStop_Get()) {
    run.stopped = 1;
    return 0;
  }
  return 1;
}

int Collect(int code, const void* record, const char*, void* context) {
  DrvPrnRun& run = RunOf(context);
  switch (code) {
    case kPmpStart:
      run.firstInitPending = 1;
      run.machineId = 0;
      run.bookFlags = 0;
      break;
    case kPmpInitialize: {
      if (!record || !run.script) return 0;
      const auto& rec = *static_cast<const PmpInitRecord*>(record);
      run.machineId = rec.vekId;
      run.bookFlags |= rec.book;
      DrvStop_SetId(rec.vekId);
      bool pdf = DrvPrn_IsPdfMachine(rec.vekId);
      if (DrvStop_Get()) {
        run.stopped = 1;
        return 0;
      }
      // A PDF machine file that cannot name the PDF fails the sheet before
      // it is filed (named as the job gave it, not as its copy in the book).
      std::string pdfPath, options;
      if (pdf && !DrvPdf_CheckMachineFile(rec.propertyFile, &pdfPath, &options)) {
        run.pdf.machineFileBad = 1;
        run.keepGoing = 0;
        return 0;
      }
      if (!(rec.book & 1) && !pdf) {
        // Printed at once: an unfinished book of this machine is dropped.
        DrvBook_Clear(rec.vekId);
        if (DrvOut_PrintStartRecord(run.out, rec, 0) != 0) {
          run.keepGoing = 0;
          run.startFailed = 1;
          return 0;
        }
      } else {
        if (pdf && !(rec.book & 1)) run.bookFlags |= 7;  // a book of its own
        if (rec.book & 2) DrvBook_Clear(rec.vekId);
        if (run.firstInitPending) DrvBook_AppendScript(rec.vekId, run.script);
      }
      run.firstInitPending = 0;
      break;
    }
    case kPmpPageChange:
      DrvOut_PageChange(run.out, static_cast<const int32_t*>(record));
      break;
    case kPmpOutput:
    case kPmpEnd:
      DrvOut_EndOutput(run.out);
      break;
    default:
      DrvPrn_Draw(run, code, record);
      break;
  }
  return StopAnswer(run);
}

int PrinterBook(int code, const void* record, const char*, void* context) {
  DrvPrnRun& run = RunOf(context);
  int flags = run.pageFlags;
  switch (code) {
    case kPmpStart:
      run.bookFirstPending = 1;
      break;
    case kPmpInitialize:
      if (!record) return 0;
      if (DrvStop_Get()) {
        run.stopped = 1;
        return 0;
      }
      if (!run.bookFirstPending) flags &= ~kDrvStartFirst;
      if (DrvOut_PrintStartRecord(run.out, *static_cast<const PmpInitRecord*>(record), flags) != 0) {
        run.keepGoing = 0;
        run.startFailed = 1;
        return 0;
      }
      run.bookFirstPending = 0;
      break;
    case kPmpPageChange:
      DrvOut_PageChange(run.out, static_cast<const int32_t*>(record));
      break;
    case kPmpEnd:
      if (flags & kDrvStartLast) DrvOut_EndOutput(run.out);
      break;
    case kPmpOutput:
      break;  // the pages of one book go into one document
    default:
      DrvPrn_Draw(run, code, record);
      break;
  }
  return StopAnswer(run);
}

void PrinterBookOutput(DrvPrnRun& run) {
  long machine = run.machineId;
  long count = DrvBook_CountPages(machine);
  if (count > 1) run.progress = DrvProgress_Create(0, 0, 0, "プリンタに一括出力中", 1, 1);
  std::string page, next;
  for (long n = 1; n <= 99999; ++n) {
    if (!DrvBook_PageName(machine, n, &page) || GetFileAttributes(page.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    int flags = kDrvStartBook | (n == 1 ? kDrvStartFirst : 0);
    if (!DrvBook_PageName(machine, n + 1, &next) || GetFileAttributes(next.c_str()) == INVALID_FILE_ATTRIBUTES)
      flags |= kDrvStartLast;
    run.pageFlags = flags;
    DrvPrn_ReadPass(run, page.c_str(), PrinterBook);
    if (run.progress) {
      DrvProgress_Set(run.progress, int(n), int(count));
      // Cancel is looked at through the page too (Tick).
      if (DrvProgress_Cancelled(run.progress)) {
        run.keepGoing = 0;
        run.stopped = 1;
      }
    }
    if (DrvStop_Get()) {
      run.keepGoing = 0;
      run.stopped = 1;
    }
    if (!run.keepGoing) break;
    DrvBook_DeletePage(machine, page.c_str());
  }
  if (run.progress) DrvProgress_Destroy(run.progress);
  run.progress = 0;
  DrvBook_Clear(machine);
}

// Says why a script is not read: on standard error, in the trace and in the
// stage's message box.
void TellUnread(const char* path, const PmpReadOutcome& outcome) {
  std::string words;
  if (outcome.status == PmpReadStatus::kUnreadable) {
    Kernel_PrintPathError(ProgramName(), "read", path, outcome.error);
    words = Kernel_Utf8ToCp932(Kernel_ErrorText(outcome.error)).value_or("error " + std::to_string(outcome.error));
    DbgPrt_Printf("ページスクリプトを読めません [%s] %s\n", path, words.c_str());
    DrvPrn_MessageBox("ページスクリプトを読めません\n%s\n%s", path, words.c_str());
    return;
  }
  Kernel_PrintError(ProgramName(), Kernel_MessageText(std::string(path) + ":" + std::to_string(outcome.problem.line) +
                                                     ": not a page script: " + outcome.problem.reason));
  DbgPrt_Printf("ページスクリプトが正しくありません [%s] %zu行: %s\n", path, outcome.problem.line,
                outcome.problem.reason.c_str());
  DrvPrn_MessageBox("ページスクリプトが正しくありません\n%s (%zu行)\n%s", path, outcome.problem.line,
                    outcome.problem.reason.c_str());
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

// Every tick: the sheet's window (made once the work has lasted), its
// progress, and Cancel of either window. False once Cancel was pressed.
bool Tick(DrvPrnRun& run) {
  const double now = Now();
  if (now - run.lastTick < kTickSeconds) return true;
  run.lastTick = now;
  if (!run.progress && !run.sheetProgress && now - run.started >= kSheetWindowAfter)
    run.sheetProgress = DrvProgress_Create(0, 0, 0, SheetText(run).c_str(), 1, 1);
  if (run.sheetProgress) DrvProgress_Set(run.sheetProgress, int(run.recordsDone), int(run.recordsTotal));
  if (DrvProgress_Cancelled(run.progress) || DrvProgress_Cancelled(run.sheetProgress)) {
    run.stopped = 1;
    run.keepGoing = 0;
    run.out.cancelled = 1;
    return false;
  }
  return true;
}

int CountRecords(int code, const void*, const char*, void* context) {
  if (code == kPmpPaint || code == kPmpDraft || code == kPmpImage) ++*static_cast<long*>(context);
  return 1;
}

// Between the reader and the pass: the sheet's name and the records done,
// and the tick after each code, so that Cancel is seen inside a page.
int Watched(int code, const void* record, const char* line, void* context) {
  DrvPrnRun& run = RunOf(context);
  if (code == kPmpInitialize && record) {
    run.sheetName = static_cast<const PmpInitRecord*>(record)->title;
    if (run.sheetProgress) DrvProgress_SetText(run.sheetProgress, SheetText(run).c_str());
  }
  int answer = run.pass(code, record, line, context);
  if (code == kPmpPaint || code == kPmpDraft || code == kPmpImage) ++run.recordsDone;
  if (answer && code != kPmpEnd && !Tick(run)) answer = 0;
  return answer;
}

}  // namespace

void DrvPrn_Draw(DrvPrnRun& run, int code, const void* record) {
  switch (code) {
    case kPmpPaint:
    case kPmpDraft:
      if (record) DrvRec_Interpret(run.out, run.attr, *static_cast<const PmpRecordFields*>(record));
      break;
    case kPmpImage:
      if (record) DrvImg_Place(run.out, *static_cast<const PmpImageRecord*>(record));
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
  PmpReadOutcome outcome = Pmp_ReadScript(path, CountRecords, &run.recordsTotal);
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

int DrvPrn_Run(const char* script) {
  DrvPrnRun run;
  run.script = script;
  run.started = run.lastTick = Now();
  Prn_Register();
  DrvStop_Open();
  run.keepGoing = 1;
  int status = kDrvPrnExitDone;
  DrvPrn_ReadPass(run, script, Collect);
  if (run.keepGoing) {
    if (DrvPrn_IsPdfMachine(run.machineId) && (run.bookFlags & 4)) {
      status = DrvPdf_BookOutput(run);
    } else if (run.bookFlags & 4) {
      PrinterBookOutput(run);
    }
  }
  // A document still open (a stopped read) is thrown away, not printed.
  DrvOut_ReleaseOpen(run.out);
  if (run.sheetProgress) DrvProgress_Destroy(run.sheetProgress);
  run.sheetProgress = 0;
  DrvStop_Close();
  if (run.unread) return kDrvPrnExitScript;
  if (status != kDrvPrnExitDone) return status;
  if (run.pdf.machineFileBad) return kDrvPrnExitPdf;
  if (run.startFailed || run.out.failure) return kDrvPrnExitOutput;
  if (run.stopped || !run.keepGoing) return kDrvPrnExitStopped;
  return kDrvPrnExitDone;
}

int DrvPrn_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  const char* name = ProgramName();
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: %s SCRIPT\n"
        "Prints a page script written by the plot driver on the printer its sheet names,\n"
        "or files it as a page of a book and puts the book out once it is complete.\n"
        "Exit status: 0 put out or collected, 1 print start or output failure,\n"
        "2 PDF conversion failure, 3 stopped or cancelled, 4 the script cannot be read\n"
        "or is not a page script (nothing is put out).\n",
        name);
    return 0;
  }
  if (argc > 2 || (argc == 2 && std::strncmp(argv[1], "--", 2) == 0)) {
    std::fprintf(stderr, "%s: unexpected argument '%s'\n", name, argv[argc > 2 ? 2 : 1]);
    std::fprintf(stderr, "usage: %s SCRIPT\n", name);
    return 2;
  }
  // Without a script there is nothing to do.
  if (argc < 2) return kDrvPrnExitDone;
  return DrvPrn_Run(argv[1]);
}

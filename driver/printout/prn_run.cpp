#include "driver/printout/prn_run.h"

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

int StopAnswer(DrvPrnRun& run) {
  if (DrvStop_Get()) {
    if (!run.documentOut) run.stopped = 1;
    return 0;
  }
  return 1;
}

int Collect(int code, const void* record, const char*, void* context) {
  DrvPrnRun& run = DrvPrn_RunOf(context);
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
      if (DrvOut_PageChange(run.out, static_cast<const int32_t*>(record)) != 0) {
        run.keepGoing = 0;
        return 0;
      }
      break;
    case kPmpOutput:
      if (DrvOut_EndOutput(run.out) == kDrvOutThrownAway) run.stopped = 1;
      break;
    case kPmpEnd:
      // A script printed at once is out; one filed into a book is not yet;
      // one a stop threw away at its end never is (the run is stopped, and
      // its sheet printed again).
      if (DrvOut_EndOutput(run.out) == kDrvOutThrownAway)
        run.stopped = 1;
      else
        run.documentOut = !(run.bookFlags & 1) && !DrvPrn_IsPdfMachine(run.machineId);
      break;
    default:
      DrvPrn_Draw(run, code, record);
      break;
  }
  return StopAnswer(run);
}

int PrinterBook(int code, const void* record, const char*, void* context) {
  DrvPrnRun& run = DrvPrn_RunOf(context);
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
      if (DrvOut_PageChange(run.out, static_cast<const int32_t*>(record)) != 0) {
        run.keepGoing = 0;
        return 0;
      }
      break;
    case kPmpEnd:
      if (flags & kDrvStartLast) {
        if (DrvOut_EndOutput(run.out) == kDrvOutThrownAway)
          run.stopped = 1;
        else
          run.documentOut = 1;
      }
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
  run.documentOut = 0;
  if (count > 1) run.progress = DrvProgress_Create(0, 0, 0, "プリンタに一括出力中", 1, 1);
  std::string page, next;
  for (long n = 1; n <= 99999; ++n) {
    if (!DrvBook_PageName(machine, n, &page) || GetFileAttributes(page.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    int flags = kDrvStartBook | (n == 1 ? kDrvStartFirst : 0);
    if (!DrvBook_PageName(machine, n + 1, &next) || GetFileAttributes(next.c_str()) == INVALID_FILE_ATTRIBUTES)
      flags |= kDrvStartLast;
    run.pageFlags = flags;
    DrvPrn_ReadPass(run, page.c_str(), PrinterBook);
    // The last page file ended the document: a stop or Cancel seen now
    // stops nothing, and a run that put its document out is not reported
    // as stopped (its sheet would be printed again).
    const bool out = run.documentOut && !run.stopped;
    if (run.progress) {
      DrvProgress_Set(run.progress, int(n), int(count));
      // Cancel is looked at through the page too (Tick).
      if (!out && DrvProgress_Cancelled(run.progress)) {
        run.keepGoing = 0;
        run.stopped = 1;
      }
    }
    if (!out && DrvStop_Get()) {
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

}  // namespace

int DrvPrn_Run(const char* script) {
  DrvPrnRun run;
  run.script = script;
  DrvPrn_StartClock(run);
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
  if (run.startFailed || run.out.failure || run.placeFailed) return kDrvPrnExitOutput;
  if (run.stopped || !run.keepGoing) return kDrvPrnExitStopped;
  return kDrvPrnExitDone;
}

int DrvPrn_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  const char* name = DrvPrn_ProgramName();
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: %s SCRIPT\n"
        "Prints a page script written by the plot driver on the printer its sheet names,\n"
        "or files it as a page of a book and puts the book out once it is complete.\n"
        "Exit status: 0 put out or collected, 1 print start or output failure (also an\n"
        "image that cannot be placed: its page is put out without it),\n"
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

#include "driver/printout/prn_run.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "driver/printout/prn_book.h"
#include "driver/printout/prn_output.h"
#include "driver/printout/prn_pdf_book.h"
#include "driver/printout/prn_progress.h"
#include "driver/printout/prn_reader.h"
#include "driver/printout/prn_records.h"
#include "driver/printout/prn_util.h"
#include "platform/kernel/files.h"
#include "platform/print/printer_dc.h"

namespace {

struct RunState {
  int keepGoing = 0;
  long machineId = 0;
  unsigned bookFlags = 0;
  int firstInitPending = 0;
  int bookFirstPending = 0;
  HWND progress = 0;
  int stopped = 0;       // the stop flag or Cancel ended the run
  int startFailed = 0;
  // The document of the pass was ended at its script's end: a stop seen
  // from then on stops nothing, and the run that put it out is no stopped
  // run (its sheet would be printed again).
  int documentOut = 0;
};

RunState g_run;

int StopAnswer() {
  if (DrvStop_Get()) {
    if (!g_run.documentOut) g_run.stopped = 1;
    return 0;
  }
  return 1;
}

// Drawing codes every pass handles alike.
void Draw(int code, const void* record, const char* line) {
  switch (code) {
    case kPmpPaint:
    case kPmpDraft:
      DrvRec_Interpret(line);
      break;
    case kPmpImage:
      if (record) DrvImg_Place(*static_cast<const PmpImageRecord*>(record));
      break;
    default:
      break;
  }
}

}  // namespace

void DrvPrn_Draw(int code, const void* record, const char* line) { Draw(code, record, line); }

namespace {

int Collect(int code, const void* record, const char* line, void* context) {
  const char* script = static_cast<const char*>(context);
  switch (code) {
    case kPmpStart:
      g_run.firstInitPending = 1;
      g_run.machineId = 0;
      g_run.bookFlags = 0;
      break;
    case kPmpInitialize: {
      if (!record || !script) return 0;
      const auto& rec = *static_cast<const PmpInitRecord*>(record);
      g_run.machineId = rec.vekId;
      g_run.bookFlags |= rec.book;
      DrvStop_SetId(rec.vekId);
      bool pdf = DrvPrn_IsPdfMachine(rec.vekId);
      if (DrvStop_Get()) {
        g_run.stopped = 1;
        return 0;
      }
      if (!(rec.book & 1) && !pdf) {
        // Printed at once: an unfinished book of this machine is dropped.
        DrvBook_Clear(rec.vekId);
        if (DrvOut_PrintStartRecord(rec, 0) != 0) {
          g_run.keepGoing = 0;
          g_run.startFailed = 1;
          return 0;
        }
      } else {
        if (pdf && !(rec.book & 1)) g_run.bookFlags |= 7;  // a book of its own
        if (rec.book & 2) DrvBook_Clear(rec.vekId);
        if (g_run.firstInitPending) DrvBook_AppendScript(rec.vekId, script);
      }
      g_run.firstInitPending = 0;
      break;
    }
    case kPmpPageChange:
      DrvOut_PageChange(static_cast<const int32_t*>(record));
      break;
    case kPmpOutput:
      DrvOut_EndOutput();
      break;
    case kPmpEnd:
      DrvOut_EndOutput();
      // A script printed at once is out; one filed into a book is not yet.
      g_run.documentOut = !(g_run.bookFlags & 1) && !DrvPrn_IsPdfMachine(g_run.machineId);
      break;
    default:
      Draw(code, record, line);
      break;
  }
  return StopAnswer();
}

int PrinterBook(int code, const void* record, const char* line, void* context) {
  int flags = int(reinterpret_cast<intptr_t>(context));
  switch (code) {
    case kPmpStart:
      g_run.bookFirstPending = 1;
      break;
    case kPmpInitialize:
      if (!record) return 0;
      if (DrvStop_Get()) {
        g_run.stopped = 1;
        return 0;
      }
      if (!g_run.bookFirstPending) flags &= ~kDrvStartFirst;
      if (DrvOut_PrintStartRecord(*static_cast<const PmpInitRecord*>(record), flags) != 0) {
        g_run.keepGoing = 0;
        g_run.startFailed = 1;
        return 0;
      }
      g_run.bookFirstPending = 0;
      break;
    case kPmpPageChange:
      DrvOut_PageChange(static_cast<const int32_t*>(record));
      break;
    case kPmpEnd:
      if (flags & kDrvStartLast) {
        DrvOut_EndOutput();
        g_run.documentOut = 1;
      }
      break;
    case kPmpOutput:
      break;  // the pages of one book go into one document
    default:
      Draw(code, record, line);
      break;
  }
  return StopAnswer();
}

void PrinterBookOutput() {
  long machine = g_run.machineId;
  long count = DrvBook_CountPages(machine);
  g_run.documentOut = 0;
  if (count > 1) g_run.progress = DrvProgress_Create(0, 0, 0, "プリンタに一括出力中", 1, 1);
  std::string page, next;
  for (long n = 1; n <= 99999; ++n) {
    if (!DrvBook_PageName(machine, n, &page) || GetFileAttributes(page.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    int flags = kDrvStartBook | (n == 1 ? kDrvStartFirst : 0);
    if (!DrvBook_PageName(machine, n + 1, &next) || GetFileAttributes(next.c_str()) == INVALID_FILE_ATTRIBUTES)
      flags |= kDrvStartLast;
    DrvPrn_ReadScript(page.c_str(), PrinterBook, reinterpret_cast<void*>(intptr_t(flags)));
    // The last page file ended the document: a stop or Cancel seen now
    // stops nothing.
    const bool out = g_run.documentOut && !g_run.stopped;
    if (g_run.progress) {
      DrvProgress_Set(g_run.progress, int(n), int(count));
      // Cancel is looked at once a page file is through.
      if (!out && DrvProgress_Cancelled(g_run.progress)) {
        g_run.keepGoing = 0;
        g_run.stopped = 1;
      }
    }
    if (!out && DrvStop_Get()) {
      g_run.keepGoing = 0;
      g_run.stopped = 1;
    }
    if (!g_run.keepGoing) break;
    DrvBook_DeletePage(machine, page.c_str());
  }
  if (g_run.progress) DrvProgress_Destroy(g_run.progress);
  g_run.progress = 0;
  DrvBook_Clear(machine);
}

}  // namespace

int DrvPrn_Run(const char* script) {
  g_run = RunState{};
  DrvOut_State().failure = 0;
  DrvRec_Reset();
  Prn_Register();
  DrvStop_Open();
  g_run.keepGoing = 1;
  int status = kDrvPrnExitDone;
  DrvPrn_ReadScript(script, Collect, const_cast<char*>(script));
  if (g_run.keepGoing) {
    if (DrvPrn_IsPdfMachine(g_run.machineId) && (g_run.bookFlags & 4)) {
      status = DrvPdf_BookOutput(g_run.machineId, &g_run.keepGoing);
    } else if (g_run.bookFlags & 4) {
      PrinterBookOutput();
    }
  }
  // A document still open (a stopped read) is thrown away, not printed.
  DrvOut_ReleaseOpen();
  DrvStop_Close();
  if (status != kDrvPrnExitDone) return status;
  if (g_run.startFailed || DrvOut_State().failure) return kDrvPrnExitOutput;
  if (g_run.stopped || !g_run.keepGoing) return kDrvPrnExitStopped;
  return kDrvPrnExitDone;
}

int DrvPrn_Main(int argc, char** argv) {
  const char* name = DrvPrn_Variant().documentBuild ? "drvvkprt" : "drvvkprn";
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: %s SCRIPT\n"
        "Prints a page script written by the plot driver on the printer its sheet names,\n"
        "or files it as a page of a book and puts the book out once it is complete.\n"
        "Exit status: 0 put out or collected, 1 print start or output failure,\n"
        "2 PDF conversion failure, 3 stopped or cancelled.\n",
        name);
    return 0;
  }
  if (argc > 2 || (argc == 2 && std::strncmp(argv[1], "--", 2) == 0)) {
    std::fprintf(stderr, "%s: unexpected argument '%s'\n", name, argv[argc > 2 ? 2 : 1]);
    return 2;
  }
  // Without a script there is nothing to do.
  if (argc < 2) return kDrvPrnExitDone;
  return DrvPrn_Run(argv[1]);
}

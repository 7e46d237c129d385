#include "driver/printout/prn_pdf_book.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "driver/pmp/pmp_text.h"
#include "driver/printout/pdf/pdf_distiller.h"
#include "driver/printout/pdf/pdf_joboptions.h"
#include "driver/printout/pdf/pdf_parts.h"
#include "driver/printout/prn_book.h"
#include "driver/printout/prn_output.h"
#include "driver/printout/prn_pass.h"
#include "driver/printout/prn_util.h"
#include "maker/settings/settings.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/kernel/files.h"
#include "platform/print/devmode.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/wndhelp/warning.h"

namespace {

// The PDF machine file: the PDF path, then the job options, 260 bytes each.
constexpr DWORD kMachineFileSize = 520;
constexpr DWORD kMachineField = 260;

int Start(DrvPrnRun& run, const PmpInitRecord& rec, int flags) {
  if (DrvOut_PrintStartRecord(run.out, rec, flags) != 0) {
    run.pdf.startFailed = 1;
    return 0;
  }
  return 1;
}

// A part a stop or Cancel threw away as it ended: the book is not made.
int ThrownAway(DrvPrnRun& run) {
  run.stopped = 1;
  run.keepGoing = 0;
  return 0;
}

int PdfBook(int code, const void* record, const char*, void* context) {
  DrvPrnRun& run = DrvPrn_RunOf(context);
  DrvPdfPass& pass = run.pdf;
  int flags = run.pageFlags;
  switch (code) {
    case kPmpStart:
      run.bookFirstPending = 1;
      break;
    case kPmpInitialize: {
      if (!record) return 0;
      const auto& rec = *static_cast<const PmpInitRecord*>(record);
      pass.savedInit = rec;
      if (!run.bookFirstPending) flags &= ~kDrvStartFirst;
      if (!DrvPdf_CheckMachineFile(rec.propertyFile, &pass.pdfPath, &pass.jobOptions)) {
        pass.machineFileBad = 1;
        return 0;
      }
      if (!Start(run, rec, flags)) return 0;
      run.bookFirstPending = 0;
      pass.savedPaperX = rec.paperX;
      pass.savedPaperY = rec.paperY;
      break;
    }
    case kPmpPageChange: {
      const auto* size = static_cast<const int32_t*>(record);
      if (size && (size[0] != pass.savedPaperX || size[1] != pass.savedPaperY)) {
        // Each paper gets a PostScript part of its own.
        if (DrvOut_EndOutput(run.out) == kDrvOutThrownAway) return ThrownAway(run);
        pass.savedInit.paperX = size[0];
        pass.savedInit.paperY = size[1];
        pass.savedPaperX = size[0];
        pass.savedPaperY = size[1];
        if (!Start(run, pass.savedInit, flags)) return 0;
      } else if (DrvOut_PageChange(run.out, nullptr) != 0) {
        run.keepGoing = 0;
        return 0;
      }
      break;
    }
    case kPmpEnd:
      // Each page file closes its part.
      if (DrvOut_EndOutput(run.out) == kDrvOutThrownAway) return ThrownAway(run);
      break;
    case kPmpOutput:
      break;
    default:
      DrvPrn_Draw(run, code, record);
      break;
  }
  if (DrvStop_Get()) {
    run.stopped = 1;
    return 0;
  }
  return 1;
}

}  // namespace

bool DrvPdf_ReadMachineFile(const char* path, std::string* pdf, std::string* options, std::string* problem) {
  pdf->clear();
  options->clear();
  if (!path || !*path) {
    *problem = "no PDF machine file named";
    return false;
  }
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) {
    *problem = Kernel_Utf8ToCp932(Kernel_ErrorText(GetLastError())).value_or("cannot be opened");
    return false;
  }
  // The two fields and nothing more are read, whatever the file holds
  // beyond them; what a short file lacks reads as zeros.
  char bytes[kMachineFileSize] = {};
  DWORD got = 0;
  DWORD error = 0;
  while (got < kMachineFileSize) {
    DWORD part = 0;
    if (!ReadFile(file, bytes + got, kMachineFileSize - got, &part, nullptr)) {
      error = GetLastError();
      break;
    }
    if (part == 0) break;
    got += part;
  }
  CloseHandle(file);
  if (error) {
    *problem = Kernel_Utf8ToCp932(Kernel_ErrorText(error)).value_or("cannot be read");
    return false;
  }
  // Each field ends inside its 260 bytes (a path that fills them has lost
  // its end) and holds whole characters: Distiller is given no path that
  // names another file than the one written.
  for (DWORD at : {DWORD(0), kMachineField}) {
    const size_t n = strnlen(bytes + at, kMachineField);
    const char* what = at == 0 ? "the PDF path" : "the job-options path";
    if (n == kMachineField) {
      *problem = std::string(what) + " does not end within its 260 bytes";
      return false;
    }
    if (Pmp_FirstBrokenChar(std::string_view(bytes + at, n)) != std::string_view::npos) {
      *problem = std::string(what) + " holds a broken character";
      return false;
    }
  }
  pdf->assign(bytes);
  options->assign(bytes + kMachineField);
  // Without a PDF path Distiller would write the PDF beside the book in the
  // temporary folder, where nobody looks, and the sheet would count as done.
  if (pdf->empty()) {
    *problem = "the PDF path is empty";
    return false;
  }
  return true;
}

bool DrvPdf_CheckMachineFile(const char* path, std::string* pdf, std::string* options) {
  std::string problem;
  if (DrvPdf_ReadMachineFile(path, pdf, options, &problem)) return true;
  Kernel_PrintError(DrvPrn_ProgramName(),
                    Kernel_MessageText(std::string("PDF machine file ") + (path ? path : "") + ": " + problem));
  DbgPrt_Printf("PDF定義ファイルが正しくありません [%s] %s\n", path ? path : "", problem.c_str());
  DrvPrn_MessageBox("PDF定義ファイルが正しくありません\n%s\n%s", path ? path : "", problem.c_str());
  return false;
}

namespace {

// The PDF maker's progress dialog, whose Cancel is held off while Distiller works.
HWND ProgressDialog() {
  HWND dialog = FindWindowA(nullptr, "ＰＤＦ作成...");
  return dialog ? dialog : FindWindowA("MkPDFProgress", nullptr);
}

void EnableCancel(HWND dialog, BOOL enable) {
  if (HWND cancel = dialog ? GetDlgItem(dialog, IDCANCEL) : 0) EnableWindow(cancel, enable);
}

// What the run leaves behind: Distiller closed, Book.PS and the parts gone.
void Finish(const std::string& book) {
  VekPdf_Close();
  DeleteFile(book.c_str());
  VekPdf_PartsEnd();
}

}  // namespace

int DrvPdf_BookOutput(DrvPrnRun& run) {
  run.pdf = DrvPdfPass{};
  DrvPdfPass& pass = run.pdf;
  const long machine_id = run.machineId;
  int* keep_going = &run.keepGoing;
  char tmp[MAX_PATH] = {};
  VekIni_GetTmpDir(int(machine_id), tmp);
  const std::string book = std::string(tmp) + "\\Book.PS";
  VekPdf_PartsBegin(book.c_str());

  std::string page, next;
  for (long n = 1; n <= 99999; ++n) {
    if (!DrvBook_PageName(machine_id, n, &page) || GetFileAttributes(page.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    int flags = kDrvStartPdf | (n == 1 ? kDrvStartFirst : 0);
    if (!DrvBook_PageName(machine_id, n + 1, &next) || GetFileAttributes(next.c_str()) == INVALID_FILE_ATTRIBUTES)
      flags |= kDrvStartLast;
    run.pageFlags = flags;
    DrvPrn_ReadPass(run, page.c_str(), PdfBook);
    if (pass.startFailed || pass.machineFileBad) *keep_going = 0;
    if (DrvStop_Get()) {
      run.stopped = 1;
      *keep_going = 0;
    }
    if (!*keep_going) break;
    DrvBook_DeletePage(machine_id, page.c_str());
  }
  // A part still open (a stopped read) is thrown away.
  DrvOut_ReleaseOpen(run.out);
  DrvBook_Clear(machine_id);

  if (run.unread || pass.machineFileBad) {
    *keep_going = 0;
    Finish(book);
    return kDrvPrnExitPdf;
  }
  if (pass.startFailed || run.out.failure) {
    *keep_going = 0;
    Finish(book);
    return kDrvPrnExitOutput;
  }
  if (!*keep_going || DrvStop_Get()) {
    Finish(book);
    return kDrvPrnExitStopped;
  }
  if (VekPdf_DistillerStart(nullptr, 0, DrvPrn_Variant().documentBuild ? 0 : 1) != 0) {
    VekMsg_Warning("Adobe Acrobat Distiller(R) の起動に失敗しました。\nAdobe Acrobat がインストールされていない可能性があります");
    // Nothing can use the parts now: they go.
    DeleteFile(book.c_str());
    VekPdf_PartsEnd();
    return kDrvPrnExitPdf;
  }
  HWND dialog = ProgressDialog();
  EnableCancel(dialog, FALSE);
  int status = kDrvPrnExitDone;
  if (VekPdf_PartsMerge() != 0) {
    DrvPrn_MessageBox("PS → PDF への変換に失敗しました");
    EnableCancel(dialog, TRUE);
    Finish(book);
    return kDrvPrnExitPdf;
  }
  DbgPrt_Printf("PDF変換 [%s]→[%s]\n", book.c_str(), pass.pdfPath.c_str());
  const char* options = nullptr;
  if (pass.jobOptions.empty()) {
    DbgPrt_Printf("ｼﾞｮﾌﾞｵﾌﾟｼｮﾝﾌｧｲﾙ 無し\n");
  } else {
    DbgPrt_Printf("ｼﾞｮﾌﾞｵﾌﾟｼｮﾝﾌｧｲﾙ [%s]\n", pass.jobOptions.c_str());
    VekPdf_SetJobOption(pass.jobOptions.c_str(), nullptr, "CannotEmbedFontPolicy", "/Warning");
    options = pass.jobOptions.c_str();
  }
  long answer = -99;
  int sent = VekPdf_Convert(book.c_str(), options, pass.pdfPath.c_str(), &answer);
  DbgPrt_Printf("終了コード = %ld\n", answer);
  EnableCancel(dialog, TRUE);
  if (answer != 0) {
    status = kDrvPrnExitPdf;
    if (dialog) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
  if (sent != 0) DrvPrn_MessageBox("PS → PDF への変換に失敗しました");
  // Distiller is closed and the book's files go whether or not it converted.
  Finish(book);
  return status;
}

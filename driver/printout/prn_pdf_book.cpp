#include "driver/printout/prn_pdf_book.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "driver/printout/pdf/pdf_distiller.h"
#include "driver/printout/pdf/pdf_joboptions.h"
#include "driver/printout/pdf/pdf_parts.h"
#include "driver/printout/prn_book.h"
#include "driver/printout/prn_output.h"
#include "driver/printout/prn_run.h"
#include "driver/printout/prn_util.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/print/devmode.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/wndhelp/warning.h"

namespace {

// The PDF machine file: the PDF path, then the job options, 260 bytes each.
constexpr DWORD kMachineFileSize = 520;
constexpr DWORD kMachineField = 260;

struct PdfPass {
  std::string pdfPath, jobOptions;
  PmpInitRecord savedInit{};
  int32_t savedPaperX = 0, savedPaperY = 0;
  int bookFirstPending = 0;
  int startFailed = 0;
  int stopped = 0;
};

PdfPass g_pass;

void ReadMachineFile(const char* path, std::string* pdf, std::string* options) {
  pdf->clear();
  options->clear();
  if (!path || !*path) return;
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return;
  char bytes[kMachineFileSize] = {};
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  // Each field is used only up to its own end, cut on a character.
  auto field = [&](DWORD at) {
    std::string text(bytes + at, strnlen(bytes + at, kMachineField));
    char cut[kMachineField];
    Prn_CopyText(cut, sizeof cut, text);
    return std::string(cut);
  };
  *pdf = field(0);
  *options = field(kMachineField);
}

int Start(const PmpInitRecord& rec, int flags) {
  if (DrvOut_PrintStartRecord(rec, flags) != 0) {
    g_pass.startFailed = 1;
    return 0;
  }
  return 1;
}

int PdfBook(int code, const void* record, const char* line, void* context) {
  int flags = int(reinterpret_cast<intptr_t>(context));
  switch (code) {
    case kPmpStart:
      g_pass.bookFirstPending = 1;
      break;
    case kPmpInitialize: {
      if (!record) return 0;
      const auto& rec = *static_cast<const PmpInitRecord*>(record);
      g_pass.savedInit = rec;
      if (!g_pass.bookFirstPending) flags &= ~kDrvStartFirst;
      ReadMachineFile(rec.propertyFile, &g_pass.pdfPath, &g_pass.jobOptions);
      if (!Start(rec, flags)) return 0;
      g_pass.bookFirstPending = 0;
      g_pass.savedPaperX = rec.paperX;
      g_pass.savedPaperY = rec.paperY;
      break;
    }
    case kPmpPageChange: {
      const auto* size = static_cast<const int32_t*>(record);
      if (size && (size[0] != g_pass.savedPaperX || size[1] != g_pass.savedPaperY)) {
        // Each paper gets a PostScript part of its own.
        DrvOut_EndOutput();
        g_pass.savedInit.paperX = size[0];
        g_pass.savedInit.paperY = size[1];
        g_pass.savedPaperX = size[0];
        g_pass.savedPaperY = size[1];
        if (!Start(g_pass.savedInit, flags)) return 0;
      } else {
        DrvOut_PageChange(nullptr);
      }
      break;
    }
    case kPmpEnd:
      DrvOut_EndOutput();  // each page file closes its part
      break;
    case kPmpOutput:
      break;
    default:
      DrvPrn_Draw(code, record, line);
      break;
  }
  if (DrvStop_Get()) {
    g_pass.stopped = 1;
    return 0;
  }
  return 1;
}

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

int DrvPdf_BookOutput(long machine_id, int* keep_going) {
  g_pass = PdfPass{};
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
    DrvPrn_ReadScript(page.c_str(), PdfBook, reinterpret_cast<void*>(intptr_t(flags)));
    if (g_pass.startFailed) *keep_going = 0;
    if (DrvStop_Get()) {
      g_pass.stopped = 1;
      *keep_going = 0;
    }
    if (!*keep_going) break;
    DrvBook_DeletePage(machine_id, page.c_str());
  }
  // A part still open (a stopped read) is thrown away.
  DrvOut_ReleaseOpen();
  DrvBook_Clear(machine_id);

  if (g_pass.startFailed || DrvOut_State().failure) {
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
  DbgPrt_Printf("PDF変換 [%s]→[%s]\n", book.c_str(), g_pass.pdfPath.c_str());
  const char* options = nullptr;
  if (g_pass.jobOptions.empty()) {
    DbgPrt_Printf("ｼﾞｮﾌﾞｵﾌﾟｼｮﾝﾌｧｲﾙ 無し\n");
  } else {
    DbgPrt_Printf("ｼﾞｮﾌﾞｵﾌﾟｼｮﾝﾌｧｲﾙ [%s]\n", g_pass.jobOptions.c_str());
    VekPdf_SetJobOption(g_pass.jobOptions.c_str(), nullptr, "CannotEmbedFontPolicy", "/Warning");
    options = g_pass.jobOptions.c_str();
  }
  long answer = -99;
  int sent = VekPdf_Convert(book.c_str(), options, g_pass.pdfPath.c_str(), &answer);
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

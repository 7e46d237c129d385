#include "driver/printout/prn_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "driver/printout/pdf/pdf_distiller.h"
#include "driver/printout/pdf/pdf_parts.h"
#include "driver/printout/pdf/pdf_printer.h"
#include "driver/printout/prn_util.h"
#include "maker/settings/settings.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "platform/print/winspool.h"
#include "spooler/printers/port_binding.h"
#include "spooler/printers/printer_papers.h"
#include "spooler/wndhelp/warning.h"
#include "toolframe/placement/print_areas.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

void ClearCaches(DrvOutState& s) {
  s.lastR = s.lastG = s.lastB = -1;
  s.lastPenWidth = -1;
  s.lastCharWidth = s.lastCharHeight = -1;
  s.lastFace.clear();
  s.lastStyle = -1;
}

bool CallVekMode() {
  HANDLE handle = 0;
  void* view = VekShm_Open("CALLVEK", 0, &handle);
  if (!view) return false;
  VekShm_Close(view, handle);
  return true;
}

int32_t PixelsPerMetre(HDC dc, int index) {
  int dpi = GetDeviceCaps(dc, index);
  return dpi > 0 ? int32_t(std::lround(dpi / 0.0254)) : 0;
}

// "\n<file>" for the document file a device wrote to, in the Windows form
// the operator knows; empty for a queue's document.
std::string DocumentFileLine(const DrvDevice* device) {
  const std::string native = Prn_DocumentFile(DrvDev_Dc(device));
  if (native.empty()) return {};
  return "\n" + Kernel_NativeToWindows(native).value_or(native);
}

// A page or the document that would not end: the device is released, its
// document aborted. Unless a stop made it fail (the abort procedure is asked
// while the page ends), the sheet fails in words: the cause and the file it
// was written to (a full disk is mended where that file lies). True when it
// failed.
bool Failed(DrvOutState& s, DWORD error) {
  const bool stopped = DrvStop_Get() || s.cancelled;
  if (!stopped) {
    if (error == 8) DrvPrn_MessageBox("メモリ不足のため印刷できません");
    // The number alone ("(0)" when no layer said why) tells an operator
    // nothing: the words of the cause go with it.
    else DrvPrn_MessageBox("印刷できませんでした (%lu: %s)%s", static_cast<unsigned long>(error),
                           error ? Kernel_ErrorText(error).c_str() : "the printer gave no reason",
                           DocumentFileLine(s.device).c_str());
    s.failure = error ? error : 1;
  }
  DrvDev_Release(s.device);
  s.device = nullptr;
  return !stopped;
}

// The next page of the open document, with the DEVMODE given (or none);
// false after a failure was told.
bool NextPage(DrvOutState& s, const DEVMODEA* dm) {
  SetLastError(0);
  if (DrvDev_NextPage(s.device, dm) == 0) return true;
  return !Failed(s, GetLastError());
}

}  // namespace

int DrvOut_ToPixelsX(const DrvOutState& s, double v) {
  return int(std::lround((v + s.marginX) * s.pixelsPerMetreX * 0.00001));
}
int DrvOut_ToPixelsY(const DrvOutState& s, double v) {
  return int(std::lround((v + s.marginY) * s.pixelsPerMetreY * 0.00001));
}
double DrvOut_ToPixelsXF(const DrvOutState& s, double v) {
  return (v + s.marginX) * s.pixelsPerMetreX * 0.00001;
}
double DrvOut_ToPixelsYF(const DrvOutState& s, double v) {
  return (v + s.marginY) * s.pixelsPerMetreY * 0.00001;
}

bool DrvOut_ReadPropertyFile(const char* path, DEVMODEA* dm) {
  if (!path || !*path || !dm) return false;
  DEVMODEA* read = nullptr;
  if (!VekPrn_PptRead(path, &read)) return false;
  *dm = *read;
  std::free(read);
  return true;
}

bool DrvOut_SelectPaper(const char* printer, DEVMODEA* dm, int width, int height) {
  if (!printer || !dm || width < 1 || height < 1) return false;
  int code = 0, orientation = 0;
  if (VekPrn_SelectPrinterPaper(printer, width * 10, height * 10, &code, &orientation) != 0) return false;
  return VekPrn_SetDevModePaper(dm, printer, code, orientation);
}

BOOL DrvOut_AbortProc(HDC, int error) {
  if (error != 0) return FALSE;
  return DrvStop_Get() ? FALSE : TRUE;
}

int DrvOut_PrintStart(DrvOutState& s, const DrvStartArgs& a) {
  bool callvek = CallVekMode();
  DbgPrt_Printf("CallVekMode = %ld\n", long(callvek ? 1 : 0));
  int monochrome = callvek ? 0 : a.monochrome;
  s.machineId = a.machineId;
  s.marginX = s.marginY = 0;
  bool pdf = (a.flags & kDrvStartPdf) != 0;
  if (pdf) {
    if (!DrvPrn_Variant().documentBuild) {
      int m1 = 0, m2 = 0, m3 = 0, m4 = 0;
      if (VekPrn_MachineMargins(a.machineId, a.paperX >= a.paperY ? 2 : 1, &m1, &m2, &m3, &m4) >= 0) {
        s.marginX = int32_t(std::lround(m1 * 100.0));
        s.marginY = int32_t(std::lround(m4 * 100.0));
      }
    }
    s.pdfMode = 1;
  }

  DEVMODEA dm{};
  std::string printer;
  bool from_file = false;
  if (pdf) {
    // The Distiller printer writes the page as PostScript on a paper of
    // the page's own size.
    char distiller[256] = {};
    if (!VekPort_FindDistillerPrinter(distiller)) {
      VekMsg_Warning("ポストスクリプト・プリンタドライバ名を特定できません\n定義名が、正しいプリンタドライバ名でないか、"
                     "定義ファイル自体が破損している可能性があります");
      return 1;
    }
    if (!VekPdf_DistillerDevMode(&dm, distiller)) {
      VekMsg_Warning("ポストスクリプト・プリンタドライバの規定値が取れません");
      return 1;
    }
    if (DrvPrn_Variant().documentBuild) {
      dm.dmOrientation = DMORIENT_PORTRAIT;
      dm.dmFields |= DM_ORIENTATION;
    }
    VekPrn_SetCustomPaper(distiller, &dm, a.paperX * 10, a.paperY * 10, 1);
    VekPdf_DriverTweak(&dm, VekPdf_DistillerVersion());
    printer = distiller;
  } else if (DrvOut_ReadPropertyFile(a.propertyFile, &dm)) {
    printer = Prn_DevModeName(dm);
    from_file = true;
  } else {
    char substitute[256] = {};
    VekPort_SubstitutePrinter(a.machineId, substitute);
    printer = substitute;
    auto p = printer.empty() ? std::nullopt : Prn_FindPrinter(printer);
    if (!p || !Prn_DefaultDevMode(*p, &dm)) return 1;
  }
  if (!Prn_FindPrinter(printer)) return 1;
  if (pdf) {
    // The paper was set above.
  } else if (a.freeSize == 0) {
    if (!DrvOut_SelectPaper(printer.c_str(), &dm, a.paperX, a.paperY)) return 1;
  } else if (from_file) {
    // A free-size sheet of a printer took its size from the paper of the
    // printer's settings: that paper (its medium, its tray) is printed on.
  } else {
    // A free-size sheet without the printer's settings gets a paper of its
    // own size: the substitute printer's default paper is nobody's choice.
    dm.dmPaperSize = kPaperUser;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperWidth = static_cast<short>(std::clamp(a.paperX * 10, 1, 32767));
    dm.dmPaperLength = static_cast<short>(std::clamp(a.paperY * 10, 1, 32767));
    dm.vkMedia[0] = '\0';
    dm.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
  }

  if (!callvek) {
    dm.dmCopies = static_cast<short>(a.copies);
    dm.dmFields |= DM_COPIES;
    if (VekIni_IsVekEnv()) {
      dm.dmColor = monochrome ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
      dm.dmFields |= DM_COLOR;
    }
    if (a.doubleFace) {
      bool wide = a.paperX > a.paperY;
      if (a.bindPos == 1) dm.dmDuplex = wide ? DMDUP_HORIZONTAL : DMDUP_VERTICAL;
      else if (a.bindPos == 2) dm.dmDuplex = wide ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
      dm.dmFields |= DM_DUPLEX;
    }
  }

  char title[300];
  std::snprintf(title, sizeof title, "%s [%s]", "VEK-", a.title ? a.title : "");

  bool laterBookPage = (a.flags & kDrvStartBook) && !(a.flags & kDrvStartFirst);
  if (laterBookPage && s.device) {
    if (!NextPage(s, &dm)) return 1;
  } else {
    // A document left open by a section without its output word is put
    // out before the next one starts.
    if (s.device) DrvOut_EndOutput(s);
    // On the PDF road every start writes a PostScript part of its own.
    char part[MAX_PATH] = {};
    if (pdf && VekPdf_PartsNewName(part) != 0) return 1;
    s.device = DrvDev_Open(printer.c_str(), &dm, title, pdf ? part : nullptr, DrvOut_AbortProc);
  }
  s.pageHasContent = 0;
  s.outlineFilled = 0;
  if (!s.device) return 1;
  HDC dc = DrvDev_Dc(s.device);
  s.pixelsPerMetreX = PixelsPerMetre(dc, LOGPIXELSX);
  s.pixelsPerMetreY = PixelsPerMetre(dc, LOGPIXELSY);
  DbgPrt_Printf("モノクロフラグ = %ld\n", long(monochrome));
  if (monochrome) DrvDev_SetMonochrome(s.device, 1);
  DrvDev_SetFace(s.device, "ＭＳ 明朝");
  DrvDev_SetColour(s.device, 0, 0, 0);
  ClearCaches(s);
  return 0;
}

int DrvOut_PrintStartRecord(DrvOutState& s, const PmpInitRecord& rec, int flags) {
  DrvStartArgs a;
  a.machineId = rec.vekId;
  a.copies = rec.copies;
  a.title = rec.title;
  a.paperX = rec.paperX, a.paperY = rec.paperY;
  a.freeSize = rec.freeSize;
  a.scaleX = rec.scaleX, a.scaleY = rec.scaleY;
  a.propertyFile = rec.propertyFile;
  a.doubleFace = rec.doubleFace, a.bindPos = rec.bindPos;
  a.monochrome = rec.monochrome;
  a.flags = flags;
  const unsigned long failed_before = s.failure;
  if (DrvOut_PrintStart(s, a) == 0) return 0;
  if (s.failure != failed_before) return 1;  // the open document failed, and was told so
  VekMsg_Warning("プリンタの準備に失敗しました\nプリンタドライバがインストールされていないか、削除された可能性があります");
  return 1;
}

int DrvOut_PageChange(DrvOutState& s, const int32_t* size) {
  if (!s.device || !s.pageHasContent) return 0;
  if (!DrvStop_Get() && !s.cancelled) {
    DEVMODEA dm{};
    bool have = false;
    if (size) {
      char printer[256];
      DrvDev_PrinterName(s.device, printer, sizeof printer);
      if (DrvDev_DevModeCopy(s.device, &dm)) {
        DbgPrt_Printf("ページサイズが[%ld, %ld]に変更になります。\n", long(size[0]), long(size[1]));
        have = DrvOut_SelectPaper(printer, &dm, size[0], size[1]);
      }
    }
    if (!NextPage(s, have ? &dm : nullptr)) return 1;
  }
  s.pageHasContent = 0;
  s.outlineFilled = 0;
  return 0;
}

int DrvOut_EndOutput(DrvOutState& s) {
  if (!s.device) return 0;
  int result = kDrvOutThrownAway;
  if (!DrvStop_Get() && !s.cancelled) {
    SetLastError(0);
    // Every failure is told: the sheet was not printed.
    if (DrvDev_EndDoc(s.device) != 0) return Failed(s, GetLastError()) ? 1 : kDrvOutThrownAway;
    result = 0;
  }
  DrvDev_Release(s.device);
  s.device = nullptr;
  return result;
}

void DrvOut_ReleaseOpen(DrvOutState& s) {
  if (!s.device) return;
  DrvDev_Release(s.device);
  s.device = nullptr;
}

// A text printed on a printer DC of the print layer: one document, the
// pages as Engine_LayoutText makes them for the paper and font.
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "outside/engines/engines.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_doc.h"
#include "platform/gdi/gdi_text.h"
#include "platform/print/devmode.h"
#include "platform/kernel/process.h"
#include "platform/print/printer_dc.h"
#include "spooler/state/vek_state.h"

namespace {

constexpr double kPointSize = 10.5;
constexpr double kMarginMm = 15.0;
constexpr char kFace[] = "ＭＳ ゴシック";

// The machine whose stop flag the abort procedure asks.
std::atomic<long> g_stop_machine{0};

// A spooler that ended no longer waits for the sheet, and its next start
// prints it again: its end stops the document as its stop flag does.
bool StopAsked() {
  const long mid = g_stop_machine.load();
  return Kernel_ParentEnded() || (mid > 0 && VekState_StopGet(mid) != 0);
}

BOOL StopAbortProc(HDC, int error) { return error == 0 && !StopAsked(); }

// The printer DC and its document, released on every way out.
class PrinterDocument {
 public:
  PrinterDocument(const EnginePrintJob& job, const DEVMODEA* dm) {
    dc_ = CreateDCA("WINSPOOL", job.printer.c_str(), nullptr, dm);
  }
  ~PrinterDocument() {
    if (dc_ && open_) AbortDoc(dc_);
    if (font_) {
      SelectObject(dc_, GetStockObject(SYSTEM_FONT));
      DeleteObject(font_);
    }
    if (dc_) DeleteDC(dc_);
  }
  PrinterDocument(const PrinterDocument&) = delete;
  PrinterDocument& operator=(const PrinterDocument&) = delete;

  HDC dc() const { return dc_; }
  bool Start(const std::string& title) {
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.c_str();
    open_ = StartDocA(dc_, &info) > 0;
    return open_;
  }
  bool End() {
    open_ = false;
    return EndDoc(dc_) > 0;
  }
  bool UseFont() {
    if (!font_) {
      const int height = -static_cast<int>(std::lround(kPointSize * GetDeviceCaps(dc_, LOGPIXELSY) / 72.0));
      font_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, kFace);
    }
    return font_ && SelectObject(dc_, font_);
  }

 private:
  HDC dc_ = 0;
  HFONT font_ = 0;
  bool open_ = false;
};

int MmToPixels(HDC dc, int caps, double mm) {
  return static_cast<int>(std::lround(mm * GetDeviceCaps(dc, caps) / 25.4));
}

}  // namespace

int Engine_PrintText(const EnginePrintJob& job, const std::string& text, std::string* why) {
  Prn_Register();
  DEVMODEA dm{};
  if (job.devmode.size() == sizeof dm) std::memcpy(&dm, job.devmode.data(), sizeof dm);
  PrinterDocument doc(job, job.devmode.size() == sizeof dm ? &dm : nullptr);
  const HDC dc = doc.dc();
  if (!dc) {
    *why = "the printer " + job.printer + " cannot be opened";
    return kEngineNotPrinted;
  }
  if (!doc.UseFont()) {
    *why = std::string("no font ") + kFace;
    return kEngineNotPrinted;
  }
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int line_height = metrics.tmHeight + metrics.tmExternalLeading;
  // Margins are measured from the paper's edges; the DC's origin is the
  // printable area's corner.
  const int margin_x = MmToPixels(dc, LOGPIXELSX, kMarginMm), margin_y = MmToPixels(dc, LOGPIXELSY, kMarginMm);
  const int left = margin_x - GetDeviceCaps(dc, PHYSICALOFFSETX);
  const int top = margin_y - GetDeviceCaps(dc, PHYSICALOFFSETY);
  TextPageSize size;
  size.width = GetDeviceCaps(dc, PHYSICALWIDTH) - 2 * margin_x;
  size.lines_per_page = line_height > 0 ? (GetDeviceCaps(dc, PHYSICALHEIGHT) - 2 * margin_y) / line_height : 1;
  if (size.width < 1 || line_height < 1) {
    *why = "the paper of " + job.printer + " leaves no room inside 15 mm margins";
    return kEngineNotPrinted;
  }
  const TextMeasure measure = [dc](const char* ch, size_t len) {
    SIZE extent{};
    return GetTextExtentPoint32A(dc, ch, static_cast<int>(len), &extent) ? static_cast<int>(extent.cx) : 0;
  };
  const std::vector<TextPage> pages = Engine_LayoutText(text, size, measure);

  g_stop_machine = job.machine_id;
  VekState_StopGetInit();
  SetAbortProc(dc, StopAbortProc);
  int result = kEnginePrinted;
  if (!doc.Start(job.title)) {
    *why = StopAsked() ? "printing stopped" : "the printer " + job.printer + " refused the document";
    result = kEngineNotPrinted;
  }
  for (size_t p = 0; result == kEnginePrinted && p < pages.size(); ++p) {
    if (StopAsked() || StartPage(dc) <= 0) {
      *why = StopAsked() ? "printing stopped" : "a page could not be started";
      result = kEngineNotPrinted;
      break;
    }
    doc.UseFont();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    for (size_t l = 0; l < pages[p].size(); ++l)
      for (const TextRun& run : pages[p][l])
        TextOutA(dc, left + run.x, top + static_cast<int>(l) * line_height, run.text.c_str(),
                 static_cast<int>(run.text.size()));
    if (EndPage(dc) <= 0) {
      *why = StopAsked() ? "printing stopped" : "a page could not be finished";
      result = kEngineNotPrinted;
    }
  }
  if (result == kEnginePrinted && !doc.End()) {
    *why = StopAsked() ? "printing stopped" : "the printer " + job.printer + " did not take the document";
    result = kEngineNotPrinted;
  }
  if (result != kEnginePrinted) DbgPrt_Printf("%s: %s\n", job.title.c_str(), why->c_str());
  VekState_StopGetTerm();
  return result;
}

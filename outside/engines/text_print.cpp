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
#include "tools/k3s/page_texts.h"

namespace {

constexpr double kPointSize = 10.5;
constexpr double kMarginMm = 15.0;
constexpr char kFace[] = "ＭＳ ゴシック";
constexpr double kLinePointSize = 9.0;
constexpr char kLineFace[] = "ＭＳ 明朝";
// Page lines stand this far inside the paper's top and bottom edges.
constexpr double kLineEdgeMm = 5.0;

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
    if (font_ || line_font_) SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    if (font_) DeleteObject(font_);
    if (line_font_) DeleteObject(line_font_);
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
  bool UseFont() { return Use(&font_, kPointSize, kFace, FIXED_PITCH); }
  bool UseLineFont() { return Use(&line_font_, kLinePointSize, kLineFace, 0); }

 private:
  bool Use(HFONT* font, double points, const char* face, int pitch) {
    if (!*font) {
      const int height = -static_cast<int>(std::lround(points * GetDeviceCaps(dc_, LOGPIXELSY) / 72.0));
      *font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, pitch, face);
    }
    return *font && SelectObject(dc_, *font);
  }

  HDC dc_ = 0;
  HFONT font_ = 0, line_font_ = 0;
  bool open_ = false;
};

int MmToPixels(HDC dc, int caps, double mm) {
  return static_cast<int>(std::lround(mm * GetDeviceCaps(dc, caps) / 25.4));
}

// The sheet's lines of page p in the margins: a band's lines of one
// alignment stack in the order the sheet gives them, the top band's from
// near the top edge down, the bottom band's up to near the bottom edge.
void PrintPageLines(PrinterDocument* doc, const VekPrintCondition& sheet, int page, const SYSTEMTIME& today) {
  VekPageLine lines[4];
  const int count = VekCalc_PageLines(&sheet, page, today, lines);
  if (count == 0 || !doc->UseLineFont()) return;
  const HDC dc = doc->dc();
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int height = metrics.tmHeight + metrics.tmExternalLeading;
  const int paper_w = GetDeviceCaps(dc, PHYSICALWIDTH), paper_h = GetDeviceCaps(dc, PHYSICALHEIGHT);
  const int off_x = GetDeviceCaps(dc, PHYSICALOFFSETX), off_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
  const int margin_x = MmToPixels(dc, LOGPIXELSX, kMarginMm), edge = MmToPixels(dc, LOGPIXELSY, kLineEdgeMm);
  for (int i = 0; i < count; ++i) {
    int before = 0, in_group = 0;  // lines of the same band and alignment
    for (int j = 0; j < count; ++j)
      if (lines[j].band == lines[i].band && lines[j].align == lines[i].align) {
        before += j < i;
        ++in_group;
      }
    const int y = lines[i].band == VekPageBand::kTop ? edge + before * height
                                                     : paper_h - edge - (in_group - before) * height;
    SIZE extent{};
    const int length = static_cast<int>(std::strlen(lines[i].text));
    GetTextExtentPoint32A(dc, lines[i].text, length, &extent);
    const int x = lines[i].align == VekPageAlign::kLeft     ? margin_x
                  : lines[i].align == VekPageAlign::kRight ? paper_w - margin_x - extent.cx
                                                           : (paper_w - extent.cx) / 2;
    TextOutA(dc, x - off_x, y - off_y, lines[i].text, length);
  }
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
    *why = "no font " + std::string(kFace);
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
  SYSTEMTIME today{};
  VekCalc_Today(&today);
  for (size_t p = 0; result == kEnginePrinted && p < pages.size(); ++p) {
    int page = static_cast<int>(p) + 1;
    if (job.sheet && job.summary) page = job.sheet->page_range_flag == 2 ? job.sheet->block.body.pages.range_first : 1;
    else if (job.sheet && !VekCalc_PagePrinted(job.sheet, page)) continue;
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
    if (job.sheet) PrintPageLines(&doc, *job.sheet, page, today);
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

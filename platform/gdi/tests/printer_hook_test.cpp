// The print layer's seams in the graphics layer: the printer hook behind
// CreateDC/CreateIC/ResetDC, information DCs, the vector DC's document
// hooks (parts split on paper changes) and the abort procedure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_doc.h"
#include "platform/gdi/printer_hook.h"
#include "platform/gdi/vector_dc.h"
#include "platform/kernel/errors.h"

namespace {

// Logs each Create as "ic " or "dc " plus driver and device, with "-" for a null name. It answers
// with an information DC of a 100 by 50 raster printer, which is what the GetDeviceCaps checks
// read back.
struct RecordingHook : gdi::PrinterHook {
  std::vector<std::string> calls;
  HDC Create(LPCSTR driver, LPCSTR device, LPCSTR, const void*, bool info) override {
    calls.push_back(std::string(info ? "ic " : "dc ") + (driver ? driver : "-") + "/" + (device ? device : "-"));
    gdi::DeviceInfo di;
    di.width = 100;
    di.height = 50;
    di.technology = DT_RASPRINTER;
    return gdi::CreateInfoDC(di);
  }
  bool Reset(HDC, const void*) override {
    calls.push_back("reset");
    return true;
  }
};

// Clears the global printer hook when the scope ends, even when an ASSERT returns early, so later
// tests start without it.
struct HookGuard {
  ~HookGuard() { gdi::SetPrinterHook(nullptr); }
};

// A paper size in millimetres at 72 dots per inch on both axes.
gdi::VectorTarget Sheet(double w, double h) {
  gdi::VectorTarget t;
  t.paperWidthMm = w;
  t.paperHeightMm = h;
  t.dpiX = t.dpiY = 72;
  return t;
}

// Every part's bytes and the hook calls, in order.
struct Parts {
  std::vector<std::string> data;
  std::vector<std::string> events;
  bool refuseStartOf = false;
  // Index of the part whose start hook refuses; -1 lets every part start.
  int refusePart = -1;
  bool failEnd = false;
  void Install(gdi::VectorTarget& t) {
    // The start hook logs the part and the output name, with "-" when there is none. Unless the
    // part is refused, it opens a new byte string and points the stream at it, so each part's
    // bytes land in its own entry of data.
    t.start = [this](const DOCINFOA* doc, int part, gdi::VectorTarget& out) {
      events.push_back("start " + std::to_string(part) + " " +
                       (doc && doc->lpszOutput ? doc->lpszOutput : "-"));
      if (part == refusePart) return false;
      data.emplace_back();
      out.stream = [this](const unsigned char* p, size_t n) {
        data.back().append(reinterpret_cast<const char*>(p), n);
        return true;
      };
      return true;
    };
    // The end hook logs the part; returning false when failEnd is set is how a failing end is
    // simulated.
    t.end = [this](int part) {
      events.push_back("end " + std::to_string(part));
      return !failEnd;
    };
    t.abort = [this] { events.push_back("abort"); };
  }
};

}  // namespace

TEST(PrinterHook, PrinterDriversGoToTheHookDisplayStaysHere) {
  HookGuard guard;
  SetLastError(0);
  // With no hook installed, a printer driver is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(CreateDCA("WINSPOOL", "P", nullptr, nullptr), 0u) << "no hook: refused";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  auto hook = std::make_shared<RecordingHook>();
  gdi::SetPrinterHook(hook);
  // DISPLAY is served locally and never reaches the hook, which is why it is missing from the call
  // log.
  HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(display, 0u);
  EXPECT_EQ(GetDeviceCaps(display, TECHNOLOGY), DT_RASDISPLAY);
  HDC ic = CreateICA("WINSPOOL", "P", nullptr, nullptr);
  // A null driver with a device name still goes to the hook, logged as "dc -/Q".
  HDC dc = CreateDCA(nullptr, "Q", nullptr, nullptr);
  ASSERT_NE(ic, 0u);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 100);
  EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASPRINTER);
  int devmode = 0;
  EXPECT_EQ(ResetDCA(dc, &devmode), dc);
  // A null DEVMODE fails with 0 before reaching the hook, which sees only one reset.
  EXPECT_EQ(ResetDCA(dc, nullptr), 0u);
  EXPECT_EQ(hook->calls, (std::vector<std::string>{"ic WINSPOOL/P", "dc -/Q", "reset"}));
  DeleteDC(display);
  DeleteDC(ic);
  DeleteDC(dc);
}

TEST(PrinterHook, PartsSplitOnPaperChangeWithHooksInOrder) {
  Parts parts;
  gdi::VectorTarget a4 = Sheet(210, 297);
  a4.splitOnPaperChange = true;
  parts.Install(a4);
  HDC dc = gdi::CreateVectorDC(a4);
  ASSERT_NE(dc, 0u);
  DOCINFOA doc{sizeof(DOCINFOA), "doc", "out.pdf", nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(StartPage(dc), 1);  // same paper: same part
  ASSERT_EQ(EndPage(dc), 1);
  // A 297 by 420 sheet changes the paper, so the next page starts part 1 after part 0 has ended.
  ASSERT_TRUE(gdi::ResetVectorDC(dc, Sheet(297, 420)));
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  EXPECT_EQ(parts.events,
            (std::vector<std::string>{"start 0 out.pdf", "end 0", "start 1 out.pdf", "end 1"}));
  ASSERT_EQ(parts.data.size(), 2u);
  for (const auto& d : parts.data) EXPECT_EQ(d.rfind("%PDF", 0), 0u);
  gdi::VectorDcReport r;
  ASSERT_TRUE(gdi::GetVectorDcReport(dc, &r));
  EXPECT_EQ(r.parts, 2);
  // Pages are counted across parts: two in part 0 and one in part 1 make 3.
  EXPECT_EQ(r.pagesDone, 3);
  DeleteDC(dc);
}

TEST(PrinterHook, WithoutSplitAllPapersShareOneDocument) {
  Parts parts;
  gdi::VectorTarget a4 = Sheet(210, 297);
  parts.Install(a4);
  HDC dc = gdi::CreateVectorDC(a4);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_TRUE(gdi::ResetVectorDC(dc, Sheet(297, 420)));
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  // Without splitOnPaperChange the paper change opens no new part; the null DOCINFO logs as "-".
  EXPECT_EQ(parts.events, (std::vector<std::string>{"start 0 -", "end 0"}));
  DeleteDC(dc);
}

TEST(PrinterHook, RefusalsAndFailuresEndInAbort) {
  {
    Parts parts;
    parts.refusePart = 0;
    gdi::VectorTarget t = Sheet(210, 297);
    parts.Install(t);
    HDC dc = gdi::CreateVectorDC(t);
    // When the start hook refuses part 0, StartDoc fails with SP_ERROR and the abort hook runs.
    EXPECT_EQ(StartDocA(dc, nullptr), SP_ERROR);
    EXPECT_EQ(parts.events, (std::vector<std::string>{"start 0 -", "abort"}));
    DeleteDC(dc);
  }
  {
    Parts parts;
    parts.failEnd = true;
    gdi::VectorTarget t = Sheet(210, 297);
    parts.Install(t);
    HDC dc = gdi::CreateVectorDC(t);
    ASSERT_GT(StartDocA(dc, nullptr), 0);
    ASSERT_EQ(StartPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << "the end hook's refusal fails EndDoc";
    EXPECT_EQ(parts.events, (std::vector<std::string>{"start 0 -", "end 0", "abort"}));
    DeleteDC(dc);
  }
  {
    Parts parts;
    gdi::VectorTarget t = Sheet(210, 297);
    parts.Install(t);
    HDC dc = gdi::CreateVectorDC(t);
    ASSERT_GT(StartDocA(dc, nullptr), 0);
    DeleteDC(dc);  // a document left open is abandoned
    EXPECT_EQ(parts.events, (std::vector<std::string>{"start 0 -", "abort"}));
  }
}

namespace {
int g_abortCalls = 0;
int g_abortAt = 0;
// Returns true while the running call count is below g_abortAt, so with g_abortAt = 3 the third
// call is the first to return false.
BOOL CountingAbort(HDC, int) { return ++g_abortCalls < g_abortAt; }
}  // namespace

TEST(PrinterHook, AbortProcAskedAtPageBoundaries) {
  Parts parts;
  gdi::VectorTarget t = Sheet(210, 297);
  parts.Install(t);
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_EQ(SetAbortProc(dc, CountingAbort), 1);
  g_abortCalls = 0;
  g_abortAt = 3;  // StartPage, EndPage pass; the next StartPage aborts
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_EQ(EndPage(dc), 1);
  // The refused StartPage returns SP_APPABORT and calls the abort hook, not the end hook.
  EXPECT_EQ(StartPage(dc), SP_APPABORT);
  EXPECT_EQ(parts.events, (std::vector<std::string>{"start 0 -", "abort"}));
  // Once aborted, the document cannot be ended normally.
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  // An information DC has no document, so it refuses an abort procedure.
  EXPECT_EQ(SetAbortProc(ic, CountingAbort), SP_ERROR);
  DeleteDC(ic);
  DeleteDC(dc);
}

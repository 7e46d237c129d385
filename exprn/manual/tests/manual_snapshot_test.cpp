// The four manual dialogs as the operator sees them at two screen sizes:
// every label drawn, the plot's mark pictures in place, and the line's echo
// on the monitor.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exprn/manual/manual_plot_pictures.h"
#include "exprn/manual/tests/manual_dialog_fixture.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/user/paint.h"
#include "toolframe/dlg_template.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"

using namespace manualtest;

namespace {

struct Child {
  RECT rect;  // in the window's coordinates
  int id;
  std::string text;
};

std::vector<Child> Statics(HWND dialog) {
  struct Walk {
    HWND dialog;
    std::vector<Child> found;
  } walk{dialog, {}};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM lp) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(lp);
        char cls[32] = "";
        GetClassNameA(child, cls, sizeof cls);
        if (strcasecmp(cls, "STATIC") != 0 || GetParent(child) != w->dialog || !IsWindowVisible(child)) return TRUE;
        char text[64] = "";
        GetWindowTextA(child, text, sizeof text);
        RECT r, top;
        GetWindowRect(child, &r);
        GetWindowRect(w->dialog, &top);
        OffsetRect(&r, -top.left, -top.top);
        w->found.push_back({r, GetDlgCtrlID(child), text});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

int DarkPixels(const TestPng& png, const RECT& r) {
  int dark = 0;
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, png.height); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, png.width); ++x) {
      const uint8_t* p = &png.rows[y][3 * x];
      dark += p[0] < 100 && p[1] < 100 && p[2] < 100;
    }
  return dark;
}

class ManualSnapshot : public ManualDrawingTest {
 protected:
  std::string Png(const std::string& name) {
    if (const char* keep = std::getenv("VEK_KEEP_SNAPSHOTS")) return std::string(keep) + "/" + name + ".png";
    return dir_ + "/" + name + ".png";
  }
};

TEST_F(ManualSnapshot, EveryLabelAndPictureIsDrawnAtBothScreenSizes) {
  FakeDevMain devmain(exprntest::kMid, Device());
  struct Screen {
    int w, h;
  } screens[] = {{1280, 1024}, {1024, 768}};
  struct Dialog {
    int button, sheet;
    const char* name;
  } dialogs[] = {{kExPrnButtonLine, 1, "16100"},
                 {kExPrnButtonText, 1, "16200"},
                 {kExPrnButtonStylus, 2, "16300"},
                 {kExPrnButtonCoordPlot, 2, "16400"}};
  for (const Screen& screen : screens) {
    Ui_SetScreen(screen.w, screen.h);
    for (const Dialog& d : dialogs) {
      const std::string where = std::string(d.name) + " at " + std::to_string(screen.w);
      HWND dialog = OpenOn(d.sheet, d.button);
      ASSERT_NE(dialog, 0u) << where;
      const std::string path = Png(std::string(d.name) + "-" + std::to_string(screen.w));
      ASSERT_TRUE(Ui_Snapshot(dialog, path)) << where;
      TestPng png;
      ASSERT_TRUE(ReadTestPng(path, &png, TestPngRows::Rgb)) << where;
      RECT frame;
      GetWindowRect(dialog, &frame);
      EXPECT_EQ(png.width, frame.right - frame.left) << where;
      EXPECT_EQ(png.height, frame.bottom - frame.top) << where;
      int pictures = 0;
      for (const Child& c : Statics(dialog)) {
        if (c.id == 0) ++pictures;  // a mark picture
        if (c.id == 0 || !c.text.empty()) {
          EXPECT_GT(DarkPixels(png, c.rect), 0) << where << " " << c.text << " at " << c.rect.left << "," << c.rect.top;
        }
      }
      EXPECT_EQ(pictures, std::string(d.name) == "16400" ? 16 : 0) << where;
      Click(dialog, IDCANCEL);
      CloseWindow();
    }
  }
}

// The echo of a complete line is drawn along it: the monitor (light on
// black) has a lit pixel near every sampled point of the segment once the
// fourth coordinate is taken, and had none there before. The segment lies
// below both diagonals of the drawing, away from every element it holds.
TEST_F(ManualSnapshot, TheLineEchoIsDrawnAlongTheLine) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonLine);
  ASSERT_NE(dialog, 0u);
  HWND monitor = WndMon_GetHwnd();
  ASSERT_NE(monitor, 0u);
  const double x1 = 40, y1 = 5, x2 = 160, y2 = 15;
  Type(dialog, 16106, "40");
  Type(dialog, 16107, "5");
  Type(dialog, 16108, "160");
  Type(dialog, 16109, "15");
  ASSERT_TRUE(Ui_Snapshot(monitor, Png("before")));
  Click(dialog, 16106);  // the end's y is taken: the echo appears
  ASSERT_TRUE(Ui_Snapshot(monitor, Png("after")));
  TestPng before, after;
  ASSERT_TRUE(ReadTestPng(Png("before"), &before, TestPngRows::Rgb));
  ASSERT_TRUE(ReadTestPng(Png("after"), &after, TestPngRows::Rgb));
  RECT window;
  GetWindowRect(monitor, &window);
  ASSERT_EQ(after.width, window.right - window.left);
  // Lit pixels within two pixels of a drawing point.
  auto lit_near = [&](const TestPng& png, double x, double y) {
    int px = 0, py = 0;
    EXPECT_EQ(Mon_WorldToClient(WndMon_Get(), x, y, &px, &py), 0);
    POINT at{px, py};
    ClientToScreen(monitor, &at);
    at.x -= window.left;
    at.y -= window.top;
    int lit = 0;
    for (int v = std::max<int>(at.y - 2, 0); v <= std::min<int>(at.y + 2, png.height - 1); ++v)
      for (int u = std::max<int>(at.x - 2, 0); u <= std::min<int>(at.x + 2, png.width - 1); ++u) {
        const uint8_t* p = &png.rows[v][3 * u];
        lit += p[0] > 60 || p[1] > 60 || p[2] > 60;
      }
    return lit;
  };
  for (int i = 1; i < 10; ++i) {
    const double t = i / 10.0, x = x1 + t * (x2 - x1), y = y1 + t * (y2 - y1);
    EXPECT_EQ(lit_near(before, x, y), 0) << "before, at " << x << "," << y;
    EXPECT_GT(lit_near(after, x, y), 0) << "after, at " << x << "," << y;
  }
  // Not mirrored: the same segment reflected about the drawing's middle
  // stays dark.
  EXPECT_EQ(lit_near(after, 100, 90), 0);
  Click(dialog, IDCANCEL);
}

}  // namespace

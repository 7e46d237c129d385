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
        if (c.id == 0 || !c.text.empty())
          EXPECT_GT(DarkPixels(png, c.rect), 0) << where << " " << c.text << " at " << c.rect.left << "," << c.rect.top;
      }
      EXPECT_EQ(pictures, std::string(d.name) == "16400" ? 16 : 0) << where;
      Click(dialog, IDCANCEL);
      CloseWindow();
    }
  }
}

// The echo of a complete line changes the monitor's picture.
TEST_F(ManualSnapshot, TheLineEchoShowsOnTheMonitor) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = OpenOn(2, kExPrnButtonLine);
  ASSERT_NE(dialog, 0u);
  HWND monitor = WndMon_GetHwnd();
  ASSERT_NE(monitor, 0u);
  Type(dialog, 16106, "20");
  Type(dialog, 16107, "10");
  Type(dialog, 16108, "180");
  Type(dialog, 16109, "90");
  ASSERT_TRUE(Ui_Snapshot(monitor, Png("before")));
  Click(dialog, 16106);  // the end's y is taken: the echo appears
  ASSERT_TRUE(Ui_Snapshot(monitor, Png("after")));
  TestPng before, after;
  ASSERT_TRUE(ReadTestPng(Png("before"), &before, TestPngRows::Rgb));
  ASSERT_TRUE(ReadTestPng(Png("after"), &after, TestPngRows::Rgb));
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(before.height, after.height);
  int changed = 0;
  for (int y = 0; y < before.height; ++y) changed += before.rows[y] != after.rows[y];
  // The line runs across much of the drawing: many rows change.
  EXPECT_GT(changed, 20);
  Click(dialog, IDCANCEL);
}

}  // namespace

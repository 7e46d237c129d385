// Pictures of the two joining dialogs on a large and a small display, kept
// in the test's output folder (snapshots/ where the test runs): every label
// shows its text, the type pictures stand where they belong, and the
// monitor shows the side overlay and the preview.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exprn/join/long_join.h"
#include "exprn/join/pin_mark.h"
#include "exprn/join/pin_mark_pictures.h"
#include "exprn/join/tests/join_dialog_fixture.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/user/paint.h"

using namespace jointest;

namespace {

class JoinSnapshot : public JoinDialogTest {
 protected:
  void TearDown() override {
    JoinDialogTest::TearDown();
    Ui_SetScreen(1280, 1024);
  }
  TestPng Shot(HWND window, const std::string& name) {
    std::filesystem::create_directories("snapshots");
    const std::string path = "snapshots/" + name;
    TestPng png;
    EXPECT_TRUE(Ui_Snapshot(window, path)) << path;
    EXPECT_TRUE(ReadTestPng(path, &png, TestPngRows::Rgb)) << path;
    return png;
  }
  // Dark pixels in the window's rectangle, given in screen coordinates.
  static int Dark(const TestPng& png, HWND window, RECT screen) {
    RECT top{};
    GetWindowRect(window, &top);
    int n = 0;
    const int y0 = std::max(0, static_cast<int>(screen.top - top.top));
    const int y1 = std::min(png.height, static_cast<int>(screen.bottom - top.top));
    const int x0 = std::max(0, static_cast<int>(screen.left - top.left));
    const int x1 = std::min(png.width, static_cast<int>(screen.right - top.left));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &png.rows[static_cast<size_t>(y)][static_cast<size_t>(x) * 3];
        if (p[0] < 96 && p[1] < 96 && p[2] < 96) ++n;
      }
    return n;
  }
  // Drawn pixels (all channels above 60) in the same way.
  static int Light(const TestPng& png, HWND window, RECT screen) {
    RECT top{};
    GetWindowRect(window, &top);
    int n = 0;
    for (int y = std::max(0, static_cast<int>(screen.top - top.top));
         y < std::min(png.height, static_cast<int>(screen.bottom - top.top)); ++y)
      for (int x = std::max(0, static_cast<int>(screen.left - top.left));
           x < std::min(png.width, static_cast<int>(screen.right - top.left)); ++x) {
        const uint8_t* p = &png.rows[static_cast<size_t>(y)][static_cast<size_t>(x) * 3];
        if (p[0] > 60 && p[1] > 60 && p[2] > 60) ++n;
      }
    return n;
  }
  // Every static with a text shows dark pixels within its rectangle.
  void LabelsAreWritten(const TestPng& png, HWND dialog) {
    struct Ctx {
      const TestPng* png;
      HWND dialog;
    } ctx{&png, dialog};
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM lp) -> BOOL {
          auto* c = reinterpret_cast<Ctx*>(lp);
          char cls[32] = {}, text[64] = {};
          GetClassNameA(child, cls, sizeof cls);
          GetWindowTextA(child, text, sizeof text);
          if (std::string(cls) == "Static" || std::string(cls) == "STATIC") {
            if (text[0]) {
              RECT r{};
              GetWindowRect(child, &r);
              EXPECT_GT(Dark(*c->png, c->dialog, r), 0) << text;
            }
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
  }
  void CheckSize(const TestPng& png, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(png.width, r.right - r.left);
    EXPECT_EQ(png.height, r.bottom - r.top);
  }
};

TEST_F(JoinSnapshot, BothDialogsOnALargeAndASmallDisplay) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  for (const auto& [w, h] : {std::pair{1280, 1024}, std::pair{1024, 768}}) {
    Ui_SetScreen(w, h);
    const std::string screen = std::to_string(w) + "x" + std::to_string(h);
    const bool large = w >= 1280;
    HWND marks = Open(kExPrnButtonJoinMarks);
    ASSERT_NE(marks, 0u);
    const TestPng png = Shot(marks, "pinmark_" + screen + ".png");
    CheckSize(png, marks);
    LabelsAreWritten(png, marks);
    const int size = PinMarkPictures_Size(large);
    for (int type : {1, 2}) {
      POINT at = PinMarkPictures_Position(type, large);
      ClientToScreen(marks, &at);
      EXPECT_GT(Dark(png, marks, RECT{at.x, at.y, at.x + size, at.y + size}), 0) << screen << " type " << type;
    }
    // The monitor (drawn light on black): both diagonals inside the frame,
    // the side labels of the overlay and the preview's marks right of the
    // frame (the sheet's y scale 0.5 puts them 20 units off the edge).
    const TestPng frame = Shot(window_->GetHwnd(), "pinmark_monitor_" + screen + ".png");
    auto light_in = [&](double x0, double y0, double x1, double y1) {
      int ax = 0, ay = 0, bx = 0, by = 0;
      Mon_WorldToClient(WndMon_Get(), x0, y1, &ax, &ay);
      Mon_WorldToClient(WndMon_Get(), x1, y0, &bx, &by);
      POINT a{ax, ay}, b{bx, by};
      ClientToScreen(WndMon_GetHwnd(), &a);
      ClientToScreen(WndMon_GetHwnd(), &b);
      return Light(frame, window_->GetHwnd(), RECT{a.x, a.y, b.x + 1, b.y + 1});
    };
    auto light_near = [&](double x, double y) {
      int px = 0, py = 0;
      Mon_WorldToClient(WndMon_Get(), x, y, &px, &py);
      POINT p{px, py};
      ClientToScreen(WndMon_GetHwnd(), &p);
      return Light(frame, window_->GetHwnd(), RECT{p.x - 3, p.y - 3, p.x + 4, p.y + 4});
    };
    EXPECT_GT(light_near(100, 25) + light_near(300, 75), 0) << screen;  // the rising diagonal
    EXPECT_GT(light_near(100, 75) + light_near(300, 25), 0) << screen;  // the falling one
    EXPECT_EQ(light_near(200, 25), 0) << screen;                         // between them
    const double t = 100.0 / 6;
    EXPECT_GT(light_in(200 - t / 2, 100 - t / 2, 200 + t / 2, 100 + t / 2), 0) << screen;  // 上
    EXPECT_GT(light_near(400, 120), 0) << screen;                                  // the first mark
    EXPECT_GT(light_near(400, -20), 0) << screen;                                  // the second
    Press(marks, IDCANCEL);

    ASSERT_TRUE(Ui_ClickItem(window_->Panel(), kExPrnButtonLongSheet));
    Ui_Pump();
    HWND join = VekExPrn_OpenFunctionDialog();
    ASSERT_NE(join, 0u);
    const TestPng jpng = Shot(join, "longjoin_" + screen + ".png");
    CheckSize(jpng, join);
    LabelsAreWritten(jpng, join);
    Press(join, IDCANCEL);
    CloseWindow();
  }
}

}  // namespace

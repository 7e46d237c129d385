// The presenter seam without a display: reports and damage a recording
// presenter sees, raw input decided on the owning thread, DefWindowProc's
// cursor and caption clicks, and the display window id in the table.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/present.h"
#include "platform/user/resources.h"
#include "platform/user/tests/win_fixture.h"

namespace {

using namespace wintest;

// Stands in for the real presenter in every PresentTest: SetUp installs it and TearDown removes
// it, and it appends each report to a list that the tests read back.
class RecordingPresenter : public UiPresenter {
 public:
  // Always true, so the core treats a shown window as presented and gives it a surface and
  // WM_PAINT from the start, unlike the headless windows of the paint tests.
  bool Presenting() const override { return true; }
  void Changed(HWND top, UiChange change) override {
    std::lock_guard<std::mutex> lock(mu);
    changes.push_back({top, change});
  }
  // Only the box and the surface size are kept and the pixel pointer is ignored, so the tests
  // check geometry only; each report overwrites the size, which therefore holds the latest
  // surface's size.
  void Damaged(HWND top, const RECT& box, const uint32_t*, int width, int height) override {
    std::lock_guard<std::mutex> lock(mu);
    damage.push_back(box);
    surfaceWidth = width;
    surfaceHeight = height;
    (void)top;
  }
  void Sync(HWND) override {}
  // Records every move or size request with its hit-test code; the tests count the entries to see
  // how many presses reached the presenter.
  bool MoveSize(HWND top, int hit) override {
    moveSizes.push_back({top, hit});
    return true;
  }
  // True when any recorded change matches both the window and the kind; neither order nor count is
  // checked.
  bool Saw(HWND top, UiChange change) {
    std::lock_guard<std::mutex> lock(mu);
    return std::any_of(changes.begin(), changes.end(),
                       [&](const auto& c) { return c.first == top && c.second == change; });
  }
  // Guards changes and damage while they are appended and searched.
  std::mutex mu;
  std::vector<std::pair<HWND, UiChange>> changes;
  std::vector<RECT> damage;
  std::vector<std::pair<HWND, int>> moveSizes;
  int surfaceWidth = 0, surfaceHeight = 0;
};

// Mouse messages a window of the test class was posted, with their points.
struct Mouse {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
// A function-local static, so one list is shared by every window of the two Present classes; SetUp
// clears it, and tests clear it again after pumping setup traffic.
std::vector<Mouse>& MouseSeen() {
  static std::vector<Mouse> v;
  return v;
}

// Records only these messages, then passes every message to DefWindowProcA, so default handling (a
// caption press becoming WM_SYSCOMMAND, WM_SETCURSOR) still runs.
LRESULT MouseProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_NCLBUTTONDOWN:
    case WM_SYSCOMMAND:
      MouseSeen().push_back({msg, wp, lp});
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class PresentTest : public WinTest {
 protected:
  // Registers two classes that differ only in CS_DBLCLKS, both with the I-beam cursor; the
  // double-click test needs the difference and the cursor test needs the I-beam.
  static void SetUpTestSuite() {
    WinTest::SetUpTestSuite();
    // UINT{CS_DBLCLKS} gives the second pair the same type as 0u, so the braced list deduces a
    // single pair type.
    for (auto [name, style] : {std::pair{"PresentPlain", 0u}, std::pair{"PresentDouble", UINT{CS_DBLCLKS}}}) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.style = style;
      wc.lpfnWndProc = MouseProc;
      wc.hCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_IBEAM));
      wc.hbrBackground = COLOR_WINDOW + 1;
      wc.lpszClassName = name;
      RegisterClassExA(&wc);
    }
  }
  // The base SetUp clears Seen first; presenter_ is a member, so each test starts with empty
  // records.
  void SetUp() override {
    WinTest::SetUp();
    MouseSeen().clear();
    Ui_SetPresenter(&presenter_);
  }
  // Windows are destroyed while presenter_ is still installed, so their destruction reports go to
  // this test's presenter.
  void TearDown() override {
    WinTest::TearDown();
    Ui_SetPresenter(nullptr);
  }
  // Like Make, but for any class, with an empty title and no id; the window goes into made_ so
  // TearDown destroys it.
  HWND MakeOf(const char* cls, DWORD style, HWND parent, int x, int y, int w, int h) {
    HWND hwnd = CreateWindowExA(0, cls, "", style, x, y, w, h, parent, 0, 0, nullptr);
    if (hwnd) made_.push_back(hwnd);
    return hwnd;
  }
  RecordingPresenter presenter_;
};

TEST_F(PresentTest, ShownWindowsReportTheirChangesAndPaintedPixels) {
  HWND top = Make("shown", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 300, 200);
  ASSERT_TRUE(top);
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(presenter_.Saw(top, UiChange::Shown));
  EXPECT_TRUE(presenter_.Saw(top, UiChange::SurfaceReplaced)) << "a presented window paints from the start";
  // Dispatches the pending WM_PAINT, whose pixels then arrive through Damaged.
  Ui_Pump();
  ASSERT_FALSE(presenter_.damage.empty()) << "WM_PAINT came and its pixels were reported";
  EXPECT_EQ(presenter_.surfaceWidth, 300);
  EXPECT_EQ(presenter_.surfaceHeight, 200);
  for (const RECT& r : presenter_.damage) {
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, 300);
    EXPECT_LE(r.bottom, 200);
  }
  // A client-area paint reports no more than its update box.
  presenter_.damage.clear();
  RECT small{5, 5, 15, 15};
  InvalidateRect(top, &small, FALSE);
  Ui_Pump();
  ASSERT_FALSE(presenter_.damage.empty());
  RECT client;
  GetClientRect(top, &client);
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  RECT wr;
  GetWindowRect(top, &wr);
  const RECT& box = presenter_.damage.back();
  // Damage boxes are relative to the window's top-left corner: the client origin's offset inside
  // the window plus 5 from the invalid rectangle; its height is 15 - 5 = 10.
  EXPECT_EQ(box.left, origin.x - wr.left + 5);
  EXPECT_EQ(box.bottom - box.top, 10);

  // Only a move, with no size or z-order change, to see Placed reported on its own.
  SetWindowPos(top, 0, 120, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(presenter_.Saw(top, UiChange::Placed));
  SetWindowTextA(top, "renamed");
  EXPECT_TRUE(presenter_.Saw(top, UiChange::Title));
  EnableWindow(top, FALSE);
  EXPECT_TRUE(presenter_.Saw(top, UiChange::Enabled));
  EnableWindow(top, TRUE);
  ShowWindow(top, SW_HIDE);
  EXPECT_TRUE(presenter_.Saw(top, UiChange::Hidden));
  DestroyWindow(top);
  EXPECT_TRUE(presenter_.Saw(top, UiChange::Destroyed));
}

TEST_F(PresentTest, APressOnTheCaptionAsksThePresenterToMove) {
  HWND top = MakeOf("PresentPlain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 200, 200, 300, 200);
  ASSERT_TRUE(top);
  Ui_Pump();
  // The window spans x 200..499 and y 200..399, so (300, 210) is 10 pixels below the top edge,
  // where DefWindowProc reports HTCAPTION.
  ASSERT_TRUE(Ui_RawMouseButton(top, POINT{300, 210}, UI_LEFT, true));
  Ui_Pump();
  ASSERT_EQ(presenter_.moveSizes.size(), 1u);
  EXPECT_EQ(presenter_.moveSizes[0].second, HTCAPTION);
  bool sawMove = std::any_of(MouseSeen().begin(), MouseSeen().end(), [](const Mouse& m) {
    // The low four bits of a WM_SYSCOMMAND wParam carry extra data, so the command is compared
    // after masking them off.
    return m.msg == WM_SYSCOMMAND && (m.wp & 0xFFF0) == SC_MOVE;
  });
  EXPECT_TRUE(sawMove);
  // The right border asks for a size from the right edge.
  Ui_RawMouseButton(top, POINT{200 + 299, 300}, UI_LEFT, false);
  Ui_RawMouseButton(top, POINT{200 + 299, 300}, UI_LEFT, true);
  Ui_Pump();
  ASSERT_EQ(presenter_.moveSizes.size(), 2u);
  EXPECT_EQ(presenter_.moveSizes[1].second, HTRIGHT);
}

// The cases sit on each side of the limits: 4 pixels and 500 ms still pair, 5 pixels or 501 ms do
// not, and the class without CS_DBLCLKS never pairs.
TEST_F(PresentTest, DoubleClicksNeedTheClassStyleAndComeWithin500MsAnd4Pixels) {
  struct Case {
    const char* cls;
    int dx;
    DWORD dt;
    bool dbl;
  } cases[] = {
      {"PresentDouble", 0, 100, true},  {"PresentDouble", 4, 500, true},  {"PresentDouble", 5, 100, false},
      {"PresentDouble", 0, 501, false}, {"PresentPlain", 0, 100, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each window sits 50 pixels below the previous one, so windows from earlier cases never cover
    // the point being clicked.
    HWND top = MakeOf(c.cls, WS_POPUP | WS_VISIBLE, 0, 400, 400 + 50 * n, 100, 40);
    ++n;
    ASSERT_TRUE(top);
    Ui_Pump();
    MouseSeen().clear();
    // n is already incremented here, so p.y = 380 + 50n lands 30 pixels inside the window made at
    // 400 + 50(n-1); for n = 1 that is (420, 430) in a window at (400, 400).
    POINT p{420, 380 + 50 * n};
    // Each case's clicks start 10 seconds after the previous case's, so they can never pair with
    // an earlier click.
    DWORD t = 10000u * static_cast<DWORD>(n);
    Ui_RawMouseButton(top, p, UI_LEFT, true, t);
    Ui_RawMouseButton(top, p, UI_LEFT, false, t + 10);
    Ui_RawMouseButton(top, POINT{p.x + c.dx, p.y}, UI_LEFT, true, t + c.dt);
    Ui_RawMouseButton(top, POINT{p.x + c.dx, p.y}, UI_LEFT, false, t + c.dt + 10);
    Ui_Pump();
    int dbl = static_cast<int>(std::count_if(MouseSeen().begin(), MouseSeen().end(),
                                             [](const Mouse& m) { return m.msg == WM_LBUTTONDBLCLK; }));
    EXPECT_EQ(dbl, c.dbl ? 1 : 0) << c.cls << " dx=" << c.dx << " dt=" << c.dt;
  }
}

TEST_F(PresentTest, AWheelStepGoesToTheFocusWindow) {
  HWND top = MakeOf("PresentPlain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 600, 300, 200);
  HWND child = MakeOf("PresentPlain", WS_CHILD | WS_VISIBLE, top, 10, 10, 50, 50);
  ASSERT_TRUE(child);
  SetFocus(child);
  Ui_Pump();
  MouseSeen().clear();
  // The point lies over the top-level window, yet both steps reach the focused child; one step of
  // -1 becomes a wheel delta of -120, and the last argument selects the horizontal wheel.
  ASSERT_TRUE(Ui_RawWheel(top, POINT{250, 700}, -1, false));
  ASSERT_TRUE(Ui_RawWheel(top, POINT{250, 700}, 1, true));
  Ui_Pump();
  ASSERT_EQ(MouseSeen().size(), 2u);
  EXPECT_EQ(MouseSeen()[0].msg, static_cast<UINT>(WM_MOUSEWHEEL));
  EXPECT_EQ(static_cast<short>(HIWORD(MouseSeen()[0].wp)), -120);
  EXPECT_EQ(MouseSeen()[1].msg, static_cast<UINT>(WM_MOUSEHWHEEL));
  EXPECT_EQ(static_cast<short>(HIWORD(MouseSeen()[1].wp)), 120);
}

TEST_F(PresentTest, SetCursorTakesTheClassCursorInsideAndSizingArrowsOnBorders) {
  HWND top = MakeOf("PresentPlain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 500, 100, 300, 200);
  ASSERT_TRUE(top);
  Ui_Pump();
  RECT c;
  GetClientRect(top, &c);
  POINT inside{c.right / 2, c.bottom / 2};
  ClientToScreen(top, &inside);
  // Clears the cursor so the I-beam can only come from the move handled below.
  SetCursor(0);
  ASSERT_TRUE(Ui_RawMouseMove(top, inside));
  Ui_Pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(0, MAKEINTRESOURCEA(IDC_IBEAM)));
  // The window's left edge is x = 500, so the hit test gives the left border, whose cursor is the
  // west-east sizing arrow.
  ASSERT_TRUE(Ui_RawMouseMove(top, POINT{500, 200}));  // the left border
  Ui_Pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(0, MAKEINTRESOURCEA(IDC_SIZEWE)));
}

// The window is created without WS_VISIBLE, so the press and the key are refused while it is
// hidden.
TEST_F(PresentTest, RawInputRefusesHiddenAndDisabledWindows) {
  HWND top = MakeOf("PresentPlain", WS_OVERLAPPEDWINDOW, 0, 700, 700, 200, 100);
  EXPECT_FALSE(Ui_RawMouseButton(top, POINT{750, 750}, UI_LEFT, true));
  EXPECT_FALSE(Ui_RawKey(top, 'A', true));
  ShowWindow(top, SW_SHOW);
  EnableWindow(top, FALSE);
  EXPECT_FALSE(Ui_RawChar(top, "a", 1));
  EnableWindow(top, TRUE);
  EXPECT_TRUE(Ui_RawChar(top, "a", 1));
  // Three bytes are refused where one is accepted; the pump that follows dispatches the accepted
  // character.
  EXPECT_FALSE(Ui_RawChar(top, "abc", 3));
  Ui_Pump();
}

// Messages a menu owner sees during a menu loop.
std::vector<std::pair<UINT, WPARAM>>& MenuSeen() {
  static std::vector<std::pair<UINT, WPARAM>> v;
  return v;
}
// Records only these three messages with their wParam, so each case can check how the menu loop
// began and ended.
LRESULT MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITMENUPOPUP || msg == WM_MENUSELECT || msg == WM_COMMAND) MenuSeen().push_back({msg, wp});
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Items are 301, a separator, 302 greyed and 303; three DOWNs give 303, so keys step onto the
// greyed 302 and step over only the separator.
TEST_F(PresentTest, APresentedPopupMenuIsDrivenByKeys) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MenuOwnerProc;
  wc.lpszClassName = "PresentMenuOwner";
  RegisterClassExA(&wc);
  HWND owner = MakeOf("PresentMenuOwner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 50, 50, 300, 200);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 301, "開く(&O)");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 302, "保存(&S)");
  AppendMenuA(menu, MF_STRING, 303, "閉じる(&C)");
  struct Case {
    std::vector<int> keys;
    UINT chosen;
  } cases[] = {
      {{VK_DOWN, VK_RETURN}, 301},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 303},  // the separator is stepped over
      {{VK_UP, VK_RETURN}, 303},                      // wrapping from the top
      {{'C'}, 303},                                   // a mnemonic chooses at once
      {{'S', VK_ESCAPE}, 0},                          // a greyed item is not chosen
      {{VK_DOWN, VK_ESCAPE}, 0},
  };
  for (const Case& c : cases) {
    MenuSeen().clear();
    // Drains leftover messages so the queue holds only this case's keys.
    Ui_Pump();
    // The keys are posted before the call, so the modal menu loop finds them waiting; with
    // TPM_RETURNCMD the call returns the chosen id, or 0 when the menu is dismissed.
    for (int vk : c.keys) PostMessageA(owner, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 60, 60, 0, owner, nullptr));
    EXPECT_EQ(chosen, c.chosen) << c.keys.size() << " keys";
    ASSERT_FALSE(MenuSeen().empty());
    EXPECT_EQ(MenuSeen().front().first, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(MenuSeen().back().first, static_cast<UINT>(WM_MENUSELECT));
    EXPECT_EQ(HIWORD(MenuSeen().back().second), 0xFFFF) << "the loop ends with no selection";
  }
  DestroyMenu(menu);
}

TEST_F(PresentTest, TheDisplayWindowIdIsKeptInTheTable) {
  HWND top = Make("with id");
  HWND child = Make("child", WS_CHILD, top, 5);
  EXPECT_EQ(Ui_DisplayWindow(top), 0u);
  EXPECT_TRUE(Ui_SetDisplayWindow(top, 0x2A00017u));
  EXPECT_EQ(Ui_DisplayWindow(top), 0x2A00017u);
  EXPECT_EQ(Ui_DisplayWindow(child), 0x2A00017u) << "a child answers for its top-level window";
  // Only a top-level window keeps an id; setting one on a child is refused, and the child keeps
  // answering with its top-level window's id.
  EXPECT_FALSE(Ui_SetDisplayWindow(child, 1));
}

}  // namespace

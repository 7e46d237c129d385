/*
 * Exercises scroll bars with the control fixture: the standard bars of a plain child window, a
 * click on one of their arrows, a ScrollBar control, and the painting of a labelled button into a
 * bitmap. Each test makes its windows under the fixture's parent_. Results are checked through the
 * scroll API, through notes(), which holds the scroll notifications that reach the parent in
 * order, or by counting pixels.
 */
#include "platform/user/paint.h"
#include "platform/user/tests/ctl_fixture.h"

namespace ctltest {
namespace {

using CtlScrollTest = ControlTest;

TEST_F(CtlScrollTest, WindowBarsKeepTheirValuesWhileHidden) {
  // A child view, not shown: the values must hold all the same.
  HWND view = CreateWindowExA(0, "VekCtlTestParent", "", WS_CHILD, 0, 0, 500, 500, parent_, static_cast<HMENU>(5), 0,
                              nullptr);
  ASSERT_NE(view, 0u);
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1999, 500, 0, 0};
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 500, 0, 0};
  SetScrollInfo(view, SB_HORZ, &h, TRUE);
  SetScrollInfo(view, SB_VERT, &v, TRUE);
  EXPECT_EQ(GetWindowLongA(view, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), static_cast<LONG>(WS_HSCROLL | WS_VSCROLL));
  RECT client{};
  GetClientRect(view, &client);
  // Giving both bars a range shows both, so the client area loses one bar's thickness each way;
  // with a 17-pixel bar, for example, right becomes 500 - 17 = 483.
  EXPECT_EQ(client.right, 500 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(client.bottom, 500 - GetSystemMetrics(SM_CYHSCROLL));
  SCROLLINFO got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(view, SB_HORZ, &got));
  EXPECT_EQ(got.nMin, 0);
  EXPECT_EQ(got.nMax, 1999);
  EXPECT_EQ(got.nPage, 500u);
  // Positions stop where the page reaches the end.
  struct Case {
    // asked goes to SetScrollPos and kept is what must come back: the top position is nMax - nPage
    // + 1, so 1999 - 500 + 1 = 1500 across and 999 - 500 + 1 = 500 down, and -5 stops at nMin 0.
    int bar, asked, kept;
  } cases[] = {{SB_HORZ, 10, 10}, {SB_HORZ, 1800, 1500}, {SB_VERT, -5, 0}, {SB_VERT, 700, 500}};
  for (const Case& c : cases) {
    SetScrollPos(view, c.bar, c.asked, TRUE);
    EXPECT_EQ(GetScrollPos(view, c.bar), c.kept) << c.asked;
  }
  // Hiding clears both style bits, yet the range and the last vertical position of 500 must
  // survive.
  ShowScrollBar(view, SB_BOTH, FALSE);
  EXPECT_EQ(GetWindowLongA(view, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
  int lo = -1, hi = -1;
  GetScrollRange(view, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 999);
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 500);
  // A page that covers the range hides the bar; the values stay.
  SCROLLINFO wide{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 5000, 0, 0};
  // A page of 5000 is cut to the range size, 1999 - 0 + 1 = 2000, which leaves a top position of
  // 0, so the position drops to 0 and there is nothing left to scroll.
  SetScrollInfo(view, SB_HORZ, &wide, TRUE);
  EXPECT_EQ(GetWindowLongA(view, GWL_STYLE) & WS_HSCROLL, 0);
  got.fMask = SIF_PAGE | SIF_POS;
  GetScrollInfo(view, SB_HORZ, &got);
  EXPECT_EQ(got.nPage, 2000u);
  EXPECT_EQ(got.nPos, 0);
}

TEST_F(CtlScrollTest, ClickingAWindowBarArrowScrolls) {
  HWND view = CreateWindowExA(0, "VekCtlTestParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, parent_,
                              static_cast<HMENU>(5), 0, nullptr);
  SetScrollRange(view, SB_VERT, 0, 100, FALSE);
  RECT wr{};
  GetWindowRect(view, &wr);
  // Only the vertical bar has a range, so a point 4 pixels inside the window's bottom-right
  // corner, in screen coordinates, lands on its down arrow.
  POINT bottomArrow{wr.right - 4, wr.bottom - 4};
  EXPECT_EQ(SendMessageA(view, WM_NCHITTEST, 0, MAKELPARAM(bottomArrow.x, bottomArrow.y)), HTVSCROLL);
  notes().clear();
  SendMessageA(view, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(bottomArrow.x, bottomArrow.y));
  std::vector<Note> expected{{0, kScroll | SB_LINEDOWN}, {0, kScroll | SB_ENDSCROLL}};
  EXPECT_EQ(notes(), expected);
}

TEST_F(CtlScrollTest, ScrollBarControl) {
  HWND bar = make("ScrollBar", "", SBS_VERT, 40, 10, 10, 17, 150);
  SetScrollRange(bar, SB_CTL, 0, 50, FALSE);
  // SetScrollPos returns the old position 0; 80 is cut to the range maximum 50, since no page is
  // set.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 80, TRUE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
  SetScrollPos(bar, SB_CTL, 10, TRUE);
  // (8, 145) is near the bottom of the 17 by 150 bar, on its down arrow; a single press and
  // release gives one line step, then the end of the scroll.
  ASSERT_TRUE(Ui_MouseDown(bar, 8, 145));
  ASSERT_TRUE(Ui_MouseUp(bar, 8, 145));
  std::vector<Note> expected{{40, kScroll | SB_LINEDOWN}, {40, kScroll | SB_ENDSCROLL}};
  EXPECT_EQ(notes(), expected);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);  // the parent moves it, not the bar
}

TEST_F(CtlScrollTest, ALabelledButtonPaintsDarkPixels) {
  HWND button = make("Button", "Push me", BS_PUSHBUTTON, 50, 10, 10, 100, 30);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(0);
  HBITMAP surface = usertest::TopDownDib(dc, 100, 30, &bits);
  ASSERT_NE(surface, 0u);
  HGDIOBJ old = SelectObject(dc, surface);
  ASSERT_TRUE(Ui_PaintTree(button, dc));
  const auto* px = static_cast<const uint32_t*>(bits);
  int dark = 0, face = 0;
  // The 4-pixel inset leaves out the button's edge, so only the face and the label are counted.
  for (int y = 4; y < 26; ++y) {
    for (int x = 4; x < 96; ++x) {
      uint32_t p = px[y * 100 + x] & 0xFFFFFF;
      // A channel sum under 200 counts as dark text, while the face must match one of three fixed
      // greys exactly.
      int sum = static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
      if (sum < 200) ++dark;
      if (p == 0xC0C0C0 || p == 0xD4D0C8 || p == 0xF0F0F0) ++face;
    }
  }
  EXPECT_GT(dark, 20);  // the label
  EXPECT_GT(face, 500); // the button face
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
}

}  // namespace
}  // namespace ctltest

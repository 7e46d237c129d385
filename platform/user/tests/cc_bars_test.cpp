// Progress bar, status bar and trackbar.
#include <string>

#include "platform/user/tests/cc_fixture.h"

namespace cctest {
namespace {

class ProgressTest : public CcTest {};

TEST_F(ProgressTest, RangesClampAndDeltas) {
  // Control id 7. A fresh bar reports the range 0 to 100: TRUE asks for the low end, FALSE for the
  // high end.
  HWND bar = CreateWindowExA(0, PROGRESS_CLASS, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 0, 200, 20,
                             parent_, static_cast<HMENU>(7), 0, nullptr);
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(Send(bar, PBM_GETRANGE, TRUE), 0);
  EXPECT_EQ(Send(bar, PBM_GETRANGE, FALSE), 100);

  // 16-bit range: the old range comes back packed.
  EXPECT_EQ(Send(bar, PBM_SETRANGE, 0, MAKELPARAM(10, 50)), static_cast<LRESULT>(MAKELONG(0, 100)));
  // The position was 0. The new range lifts it to its low end, 10.
  EXPECT_EQ(Send(bar, PBM_GETPOS), 10);
  // SETPOS returns the old position, 10, and clamps 70 to the high end, 50.
  EXPECT_EQ(Send(bar, PBM_SETPOS, 70), 10);
  EXPECT_EQ(Send(bar, PBM_GETPOS), 50);
  // DELTAPOS also returns the old position: 50 - 15 = 35.
  EXPECT_EQ(Send(bar, PBM_DELTAPOS, static_cast<WPARAM>(-15)), 50);
  EXPECT_EQ(Send(bar, PBM_GETPOS), 35);

  // 32-bit range beyond 16 bits; PBRANGE and the low/high answers.
  Send(bar, PBM_SETRANGE32, static_cast<WPARAM>(-100000), 250000);
  PBRANGE r{};
  // With TRUE and a PBRANGE pointer, the low end comes back and both ends are filled in.
  EXPECT_EQ(Send(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), -100000);
  EXPECT_EQ(r.iLow, -100000);
  EXPECT_EQ(r.iHigh, 250000);
  Send(bar, PBM_SETPOS, static_cast<WPARAM>(200000));
  // 200000 + 100000 = 300000 exceeds the high end, so the position stops at 250000. The old 200000
  // is returned.
  EXPECT_EQ(Send(bar, PBM_DELTAPOS, 100000), 200000);
  EXPECT_EQ(Send(bar, PBM_GETPOS), 250000);
  // Below the low end, the position clamps to -100000.
  Send(bar, PBM_SETPOS, static_cast<WPARAM>(-300000));
  EXPECT_EQ(Send(bar, PBM_GETPOS), -100000);

  // Stepping past the end starts over.
  Send(bar, PBM_SETRANGE32, 0, 100);
  // Returns the previous step, 10, which is the default.
  EXPECT_EQ(Send(bar, PBM_SETSTEP, 30), 10);
  Send(bar, PBM_SETPOS, 80);
  // 80 + 30 = 110 passes 100, so the position starts over at the low end, 0, not at 10.
  EXPECT_EQ(Send(bar, PBM_STEPIT), 80);
  EXPECT_EQ(Send(bar, PBM_GETPOS), 0);
}

class StatusBarTest : public CcTest {
 protected:
  // Registers the new bar as the child that receives the parent's WM_SIZE, which
  // DocksAtTopOrBottomOnWmSize relies on. Control id 300.
  HWND Make(DWORD style, const char* text = "") {
    HWND sb = CreateStatusWindowA(static_cast<LONG>(WS_CHILD | WS_VISIBLE | style), text, parent_, 300);
    sizeForward() = sb;
    return sb;
  }
};

TEST_F(StatusBarTest, PartsKeepTheirTextsAndRectangles) {
  HWND sb = Make(SBARS_SIZEGRIP, "first");
  ASSERT_NE(sb, 0u);
  char buf[64] = {};
  // A new bar has one part. The LOWORD of the answer is the length of "first", which is 5.
  EXPECT_EQ(Send(sb, SB_GETPARTS), 1);
  EXPECT_EQ(LOWORD(Send(sb, SB_GETTEXTLENGTHA, 0)), 5);

  // The last edge of -1 makes the final part reach the right edge.
  const int edges[] = {100, 200, -1};
  EXPECT_TRUE(Send(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
  int back[3] = {};
  EXPECT_EQ(Send(sb, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(back)), 3);
  EXPECT_EQ(back[0], 100);
  EXPECT_EQ(back[1], 200);
  EXPECT_EQ(back[2], -1);

  // The part index sits in the low bits with SBT_POPOUT ORed in.
  EXPECT_TRUE(Send(sb, SB_SETTEXTA, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("送信中")));
  // LOWORD holds the byte length, 6 for three double-byte characters. HIWORD holds the drawing
  // type given when the text was set.
  EXPECT_EQ(Send(sb, SB_GETTEXTLENGTHA, 1), static_cast<LRESULT>(MAKELONG(6, SBT_POPOUT)));
  EXPECT_EQ(Send(sb, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(buf)), static_cast<LRESULT>(MAKELONG(6, SBT_POPOUT)));
  EXPECT_STREQ(buf, "送信中");
  // Setting part 1 leaves the window text alone; it still holds the text given at creation.
  GetWindowTextA(sb, buf, sizeof buf);
  EXPECT_STREQ(buf, "first");
  // With three parts, valid indexes are 0 to 2. Index 3 is refused, and so is a count of zero
  // parts.
  EXPECT_FALSE(Send(sb, SB_SETTEXTA, 3, reinterpret_cast<LPARAM>("x")));
  EXPECT_FALSE(Send(sb, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));

  RECT rc{};
  ASSERT_TRUE(Send(sb, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&rc)));
  // Part 1's left edge lies past the previous edge at 100, while its right edge is exactly 200.
  EXPECT_GT(rc.left, 100);
  EXPECT_EQ(rc.right, 200);
  RECT client;
  GetClientRect(sb, &client);
  ASSERT_TRUE(Send(sb, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&rc)));
  EXPECT_LT(rc.right, client.right);  // the grip keeps its corner
  EXPECT_FALSE(Send(sb, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&rc)));

  Send(sb, SB_SIMPLE, TRUE);
  EXPECT_TRUE(Send(sb, SB_ISSIMPLE));
  EXPECT_TRUE(Send(sb, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>("simple")));
  EXPECT_EQ(LOWORD(Send(sb, SB_GETTEXTLENGTHA, SB_SIMPLEID)), 6);
  // In simple mode, the simple text is stored apart from the parts, so part 1 keeps its length of
  // 6.
  EXPECT_EQ(LOWORD(Send(sb, SB_GETTEXTLENGTHA, 1)), 6);  // parts keep their texts
}

TEST_F(StatusBarTest, DocksAtTopOrBottomOnWmSize) {
  // Style 0 docks at the bottom; CCS_TOP docks at the top.
  for (DWORD style : {static_cast<DWORD>(0), static_cast<DWORD>(CCS_TOP)}) {
    HWND sb = Make(style);
    ASSERT_NE(sb, 0u);
    RECT pc;
    GetClientRect(parent_, &pc);
    RECT r = InParent(sb);
    int height = r.bottom - r.top;
    EXPECT_GT(height, 12);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, pc.right);
    // At the bottom, the top edge is the parent's client height minus the bar's own height.
    EXPECT_EQ(r.top, style == CCS_TOP ? 0 : pc.bottom - height);

    // The parent grows and passes its WM_SIZE on: the bar follows.
    SetWindowPos(parent_, 0, 0, 0, 500, 420, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(parent_, &pc);
    r = InParent(sb);
    EXPECT_EQ(r.bottom - r.top, height);
    EXPECT_EQ(r.right, pc.right);
    EXPECT_EQ(r.top, style == CCS_TOP ? 0 : pc.bottom - height);
    // Restores the fixture's 400x300 for the next style. sizeForward is cleared before the bar is
    // destroyed so the parent never forwards to a dead window.
    SetWindowPos(parent_, 0, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    sizeForward() = 0;
    DestroyWindow(sb);
  }
}

class TrackbarTest : public CcTest {
 protected:
  // A 200x30 horizontal bar at (10,10) with control id 2010, unless style adds TBS_VERT.
  HWND Make(DWORD style) {
    return CreateWindowExA(0, TRACKBAR_CLASS, nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 30, parent_,
                           static_cast<HMENU>(2010), 0, nullptr);
  }
};

TEST_F(TrackbarTest, RangePositionTicksAndPage) {
  HWND tb = Make(TBS_AUTOTICKS);
  ASSERT_NE(tb, 0u);
  EXPECT_EQ(Send(tb, TBM_GETRANGEMIN), 0);
  EXPECT_EQ(Send(tb, TBM_GETRANGEMAX), 100);
  Send(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 200));
  // 250 clamps to the new maximum, 200.
  Send(tb, TBM_SETPOS, TRUE, 250);
  EXPECT_EQ(Send(tb, TBM_GETPOS), 200);
  // Lowering the maximum pulls the position down to 100. Raising the minimum to 20 then lifts a
  // request for 5 to 20.
  Send(tb, TBM_SETRANGEMAX, TRUE, 100);
  EXPECT_EQ(Send(tb, TBM_GETPOS), 100);
  Send(tb, TBM_SETRANGEMIN, TRUE, 20);
  Send(tb, TBM_SETPOS, TRUE, 5);
  EXPECT_EQ(Send(tb, TBM_GETPOS), 20);
  // The minimum goes back to 0 so the tick count below covers 0 to 100.
  Send(tb, TBM_SETRANGEMIN, TRUE, 0);

  Send(tb, TBM_SETTICFREQ, 10);
  // A tick every 10 from 0 to 100, both ends included: 11 ticks.
  EXPECT_EQ(Send(tb, TBM_GETNUMTICS), 11);
  Send(tb, TBM_SETPAGESIZE, 0, 10);
  EXPECT_EQ(Send(tb, TBM_GETPAGESIZE), 10);
  // SETLINESIZE returns the previous line size, 1.
  EXPECT_EQ(Send(tb, TBM_SETLINESIZE, 0, 2), 1);
}

TEST_F(TrackbarTest, UserMovesReachTheParent) {
  HWND tb = Make(0);
  Send(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  Send(tb, TBM_SETPAGESIZE, 0, 10);
  Send(tb, TBM_SETPOS, TRUE, 50);
  seen().clear();
  // Right arrow moves one line, 50 to 51, and sends TB_LINEDOWN. The key-up sends TB_ENDTRACK.
  // Page Down adds the page of 10, giving 61.
  Send(tb, WM_KEYDOWN, VK_RIGHT);
  Send(tb, WM_KEYUP, VK_RIGHT);
  Send(tb, WM_KEYDOWN, VK_NEXT);
  EXPECT_EQ(Send(tb, TBM_GETPOS), 61);
  ASSERT_EQ(seen().size(), 3u);
  EXPECT_EQ(seen()[0].message, static_cast<UINT>(WM_HSCROLL));
  EXPECT_EQ(seen()[0].code, static_cast<UINT>(TB_LINEDOWN));
  EXPECT_EQ(seen()[0].from, tb);
  EXPECT_EQ(seen()[1].code, static_cast<UINT>(TB_ENDTRACK));
  EXPECT_EQ(seen()[2].code, static_cast<UINT>(TB_PAGEDOWN));

  // Dragging the thumb to the far end.
  RECT thumb{};
  Send(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The thumb's centre, packed as 16-bit client coordinates for the mouse messages.
  WORD cx = static_cast<WORD>((thumb.left + thumb.right) / 2), cy = static_cast<WORD>((thumb.top + thumb.bottom) / 2);
  seen().clear();
  Send(tb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
  // x = 400 lies past the 200-wide bar, so the drag pins the position at the maximum, 100.
  Send(tb, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, cy));
  Send(tb, WM_LBUTTONUP, 0, MAKELPARAM(400, cy));
  EXPECT_EQ(Send(tb, TBM_GETPOS), 100);
  ASSERT_EQ(seen().size(), 3u);
  EXPECT_EQ(seen()[0].code, static_cast<UINT>(TB_THUMBTRACK));
  // The fixture stores HIWORD(wParam) in item, so this is the position the thumb reached.
  EXPECT_EQ(seen()[0].item, 100);
  EXPECT_EQ(seen()[1].code, static_cast<UINT>(TB_THUMBPOSITION));
  EXPECT_EQ(seen()[1].item, 100);
  EXPECT_EQ(seen()[2].code, static_cast<UINT>(TB_ENDTRACK));

  HWND vert = Make(TBS_VERT);
  seen().clear();
  // A vertical bar reports through WM_VSCROLL. End is TB_BOTTOM, and with no key-up there is no
  // TB_ENDTRACK.
  Send(vert, WM_KEYDOWN, VK_END);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(seen()[0].code, static_cast<UINT>(TB_BOTTOM));
}

}  // namespace
}  // namespace cctest

/*
 * Exercises the up-down control through its messages and through simulated mouse and key input. It
 * checks how the range and position are packed, the number text kept in the buddy window,
 * placement beside the buddy, and the notifications sent to the parent. Each test builds a control
 * with Make and reads its state back with Send. Notifications come from the fixture's seen()
 * records, which are cleared before the input whose records are then counted.
 */
#include <string>

#include "platform/user/tests/cc_fixture.h"

namespace cctest {
namespace {

class UpDownTest : public CcTest {
 protected:
  // Note the argument order: upper comes before lower, as CreateUpDownControl takes them. The
  // control is 16 by 24 at the parent's origin with id 200, and buddy may be 0 for none.
  HWND Make(DWORD style, HWND buddy, int upper, int lower, int pos) {
    return CreateUpDownControl(WS_CHILD | WS_VISIBLE | style, 0, 0, 16, 24, parent_, 200, 0, buddy, upper, lower,
                               pos);
  }
  static std::string Text(HWND h) {
    // Zero-filled, so the result is an empty string if nothing is copied.
    char buf[64] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  // A press and release on the up (dir > 0) or down arrow.
  static void ClickArrow(HWND ud, int dir) {
    RECT rc;
    GetClientRect(ud, &rc);
    // The point is centred horizontally. Its y is 1 for the up arrow, or two pixels above the
    // bottom for the down arrow, so each press lands inside one half of a vertical control.
    LPARAM at = MAKELPARAM(static_cast<WORD>(rc.right / 2), static_cast<WORD>(dir > 0 ? 1 : rc.bottom - 2));
    Send(ud, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Send(ud, WM_LBUTTONUP, 0, at);
  }
};

TEST_F(UpDownTest, RangeCarriesTheLowerLimitInTheHighWord) {
  HWND ud = Make(0, 0, 10, 2, 5);
  ASSERT_NE(ud, 0u);
  // UDM_GETRANGE packs the upper limit into the low word and the lower limit into the high word,
  // so 10 and 2 read back as MAKELONG(10, 2).
  EXPECT_EQ(Send(ud, UDM_GETRANGE), static_cast<LRESULT>(MAKELONG(10, 2)));
  EXPECT_EQ(LOWORD(Send(ud, UDM_GETPOS)), 5);

  // UDM_SETRANGE uses the same packing, so MAKELPARAM(20, 3) means upper 20 and lower 3;
  // UDM_GETRANGE32 returns lower through wParam and upper through lParam.
  Send(ud, UDM_SETRANGE, 0, MAKELPARAM(20, 3));
  int lower = 0, upper = 0;
  Send(ud, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  EXPECT_EQ(lower, 3);
  EXPECT_EQ(upper, 20);

  // Positions are clamped into the range; the old one is returned.
  EXPECT_EQ(Send(ud, UDM_SETPOS, 0, MAKELPARAM(50, 0)), 5);
  // 50 is clamped to the upper limit 20, and the high word is zero because the position is valid.
  EXPECT_EQ(Send(ud, UDM_GETPOS), static_cast<LRESULT>(MAKELONG(20, 0)));
  // -7 travels as a 16-bit word and is taken as a signed value below the lower limit, so it clamps
  // to 3; read unsigned, it would have clamped to 20.
  Send(ud, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(-7), 0));
  EXPECT_EQ(LOWORD(Send(ud, UDM_GETPOS)), 3);

  // The 32-bit messages carry limits beyond 16 bits; the negative lower limit goes in wParam,
  // hence the cast.
  Send(ud, UDM_SETRANGE32, static_cast<WPARAM>(-100000), 100000);
  Send(ud, UDM_SETPOS32, 0, -99999);
  BOOL error = TRUE;
  // error starts TRUE so the check proves that UDM_GETPOS32 cleared it.
  EXPECT_EQ(Send(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), -99999);
  EXPECT_FALSE(error);
}

TEST_F(UpDownTest, GetPosReadsTheBuddysNumber) {
  HWND buddy = plainChild(10, 10, 80, 20);
  // UDS_SETBUDDYINT makes the control write its position into the buddy at creation, hence "1",
  // and parse the buddy's text on UDM_GETPOS.
  HWND ud = Make(UDS_SETBUDDYINT, buddy, 2000, -5, 1);
  ASSERT_NE(ud, 0u);
  EXPECT_EQ(Text(buddy), "1");
  struct Case {
    const char* text;
    int low;
    int error;
  };
  // Accepted text may carry surrounding spaces and thousands separators. Text that is empty, not a
  // whole number, or outside -5..2000 sets the high word and leaves the low word at the last valid
  // position, -5.
  const Case cases[] = {
      {"7", 7, 0},       {"  12 ", 12, 0},  {"1,500", 1500, 0}, {"-5", -5, 0},
      {"abc", -5, 1},    {"", -5, 1},       {"2001", -5, 1},    {"-6", -5, 1},
      {"12x", -5, 1},    {"-", -5, 1},
  };
  for (const Case& c : cases) {
    SetWindowTextA(buddy, "-5");
    Send(ud, UDM_GETPOS);  // -5 becomes the last valid position
    SetWindowTextA(buddy, c.text);
    LRESULT r = Send(ud, UDM_GETPOS);
    // The cast to SHORT makes -5 compare as -5 rather than 65531.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(r)), c.low) << c.text;
    EXPECT_EQ(HIWORD(r) != 0, c.error != 0) << c.text;
  }
}

TEST_F(UpDownTest, BuddyTextFollowsThePosition) {
  HWND buddy = plainChild(10, 10, 80, 20);
  HWND ud = Make(UDS_SETBUDDYINT, buddy, 30000, 0, 0);
  Send(ud, UDM_SETPOS, 0, 1234);
  EXPECT_EQ(Text(buddy), "1,234");
  // UDM_SETBASE returns the previous base and rewrites the buddy at once; in base 16, 1234 shows
  // as 0x04D2, with four zero-padded digits.
  EXPECT_EQ(Send(ud, UDM_SETBASE, 16), 10);
  EXPECT_EQ(Text(buddy), "0x04D2");
  // A base other than 10 or 16 is refused with 0 and the base stays 16, so "0x10" parses as 16.
  EXPECT_EQ(Send(ud, UDM_SETBASE, 7), 0);
  SetWindowTextA(buddy, "0x10");
  EXPECT_EQ(Send(ud, UDM_GETPOS), 16);

  HWND plainBuddy = plainChild(10, 40, 80, 20, 0, 101);
  // With UDS_NOTHOUSANDS the decimal text has no separator.
  HWND plain = Make(UDS_SETBUDDYINT | UDS_NOTHOUSANDS, plainBuddy, 30000, 0, 4321);
  ASSERT_NE(plain, 0u);
  EXPECT_EQ(Text(plainBuddy), "4321");
}

TEST_F(UpDownTest, AlignRightSitsOnTheBuddysRightEdge) {
  struct Case {
    DWORD buddyStyle;
    int buddyRight;  // the buddy gives up the control's width, less a border it covers
  };
  // The 100-wide buddy spans 10..110. The 16-wide control takes 94..110, and the buddy ends at 94,
  // or at 96 when WS_BORDER lets the control cover its border.
  for (const Case& c : {Case{WS_BORDER, 96}, Case{0, 94}}) {
    HWND buddy = plainChild(10, 20, 100, 24, c.buddyStyle);
    HWND ud = Make(UDS_ALIGNRIGHT, buddy, 10, 0, 0);
    ASSERT_NE(ud, 0u);
    RECT u = InParent(ud), b = InParent(buddy);
    EXPECT_EQ(u.right, 110);
    EXPECT_EQ(u.left, 94);
    EXPECT_EQ(u.top, 20);
    EXPECT_EQ(u.bottom, 44);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.right, c.buddyRight);
    EXPECT_EQ(Send(ud, UDM_GETBUDDY), static_cast<LRESULT>(buddy));
    DestroyWindow(ud);
    DestroyWindow(buddy);
  }
}

TEST_F(UpDownTest, ClickNotifiesDeltaThenScrollsAndWraps) {
  HWND buddy = plainChild(10, 10, 80, 20);
  // Range 0..3 starting at 2, so one up step reaches the limit and the next one wraps.
  HWND ud = Make(UDS_SETBUDDYINT | UDS_WRAP, buddy, 3, 0, 2);
  seen().clear();
  ClickArrow(ud, +1);
  // One click gives three records: UDN_DELTAPOS with item 2 and sub 1, then WM_VSCROLL
  // SB_THUMBPOSITION with the new position 3, then SB_ENDSCROLL.
  ASSERT_EQ(seen().size(), 3u);
  EXPECT_EQ(seen()[0].code, UDN_DELTAPOS);
  EXPECT_EQ(seen()[0].item, 2);
  EXPECT_EQ(seen()[0].sub, 1);
  EXPECT_EQ(seen()[0].from, ud);
  EXPECT_EQ(seen()[1].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(seen()[1].code, static_cast<UINT>(SB_THUMBPOSITION));
  EXPECT_EQ(seen()[1].item, 3);
  EXPECT_EQ(seen()[1].from, ud);
  EXPECT_EQ(seen()[2].code, static_cast<UINT>(SB_ENDSCROLL));
  EXPECT_EQ(Text(buddy), "3");

  // At the top the next step wraps to the bottom, and back down.
  ClickArrow(ud, +1);
  EXPECT_EQ(Text(buddy), "0");
  ClickArrow(ud, -1);
  EXPECT_EQ(Text(buddy), "3");

  // A non-zero answer to UDN_DELTAPOS cancels the step.
  onNotify() = [](const NMHDR*) -> LRESULT { return 1; };
  seen().clear();
  ClickArrow(ud, -1);
  EXPECT_EQ(Text(buddy), "3");
  // The delta notification is still sent, but no scroll message follows.
  EXPECT_TRUE(Of(WM_VSCROLL, SB_THUMBPOSITION).empty());
  EXPECT_EQ(Of(WM_NOTIFY, UDN_DELTAPOS).size(), 1u);
}

TEST_F(UpDownTest, WithoutWrapStopsAtTheLimitAndHorizontalScrollsSideways) {
  // No buddy and no UDS_WRAP; the range is 0..5 and the position starts at the limit, 5.
  HWND ud = Make(UDS_HORZ, 0, 5, 0, 5);
  seen().clear();
  RECT rc;
  GetClientRect(ud, &rc);
  // Two pixels in from the right edge lies in the increasing half of a horizontal control.
  LPARAM right = MAKELPARAM(static_cast<WORD>(rc.right - 2), 2);
  Send(ud, WM_LBUTTONDOWN, MK_LBUTTON, right);
  Send(ud, WM_LBUTTONUP, 0, right);
  // At the limit without wrap the step is dropped, and no position message is sent.
  EXPECT_EQ(LOWORD(Send(ud, UDM_GETPOS)), 5);
  EXPECT_TRUE(Of(WM_HSCROLL, SB_THUMBPOSITION).empty());
  LPARAM left = MAKELPARAM(2, 2);
  Send(ud, WM_LBUTTONDOWN, MK_LBUTTON, left);
  Send(ud, WM_LBUTTONUP, 0, left);
  ASSERT_EQ(Of(WM_HSCROLL, SB_THUMBPOSITION).size(), 1u);
  // The left half steps down from 5 to 4.
  EXPECT_EQ(Of(WM_HSCROLL, SB_THUMBPOSITION)[0].item, 4);
}

TEST_F(UpDownTest, ArrowKeysOnTheBuddyStepAndTheSubclassGoesWithTheControl) {
  HWND buddy = plainChild(10, 10, 80, 20);
  // The buddy's own procedure, read before the control subclasses it.
  LONG_PTR ownProc = GetWindowLongPtrA(buddy, GWLP_WNDPROC);
  HWND ud = Make(UDS_SETBUDDYINT | UDS_ARROWKEYS, buddy, 9, 0, 4);
  seen().clear();
  // UDS_ARROWKEYS makes the control take arrow keys sent to the buddy; up steps 4 to 5 with the
  // same three records a click gives.
  Send(buddy, WM_KEYDOWN, VK_UP);
  Send(buddy, WM_KEYUP, VK_UP);
  EXPECT_EQ(Text(buddy), "5");
  EXPECT_EQ(Of(WM_NOTIFY, UDN_DELTAPOS).size(), 1u);
  EXPECT_EQ(Of(WM_VSCROLL, SB_THUMBPOSITION).size(), 1u);
  EXPECT_EQ(Of(WM_VSCROLL, SB_ENDSCROLL).size(), 1u);
  Send(buddy, WM_KEYDOWN, VK_DOWN);
  // Two key-downs without key-ups still give two steps, from 5 to 3.
  Send(buddy, WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(Text(buddy), "3");
  DestroyWindow(ud);
  // Destroying the control puts back the buddy's procedure, so arrow keys no longer change its
  // text.
  EXPECT_EQ(GetWindowLongPtrA(buddy, GWLP_WNDPROC), ownProc);
  Send(buddy, WM_KEYDOWN, VK_UP);
  EXPECT_EQ(Text(buddy), "3");
}

}  // namespace
}  // namespace cctest

// Where a drop-down list opens: below its field when it fits in the client
// area of its top-level window, else above when there is more room there,
// shortened to what fits (at least one entry) and scrolled.
#include "platform/user/controls.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/tests/ctl_fixture.h"

namespace {

using namespace ctltest;

class ComboPlaceTest : public ControlTest {
 protected:
  HWND Combo(int y, int listHeight, int entries) {
    HWND c = make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL, 102, 20, y, 150, listHeight);
    for (int i = 0; i < entries; ++i) {
      std::string text = "entry " + std::to_string(i);
      SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return c;
  }
  RECT Client() {
    RECT c;
    GetClientRect(parent_, &c);
    POINT o{0, 0};
    ClientToScreen(parent_, &o);
    OffsetRect(&c, o.x, o.y);
    return c;
  }
};

TEST_F(ComboPlaceTest, AListThatFitsOpensBelow) {
  HWND c = Combo(20, 120, 5);
  RECT field;
  GetWindowRect(c, &field);
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  RECT dropped;
  GetWindowRect(c, &dropped);
  EXPECT_EQ(dropped.top, field.top);
  EXPECT_GE(dropped.bottom, field.bottom + 90) << "the whole list, below the field";
}

TEST_F(ComboPlaceTest, AtTheBottomTheListOpensAboveShortenedAndWorks) {
  RECT client = Client();
  int y = (client.bottom - client.top) - 30;  // the field near the bottom
  HWND c = Combo(y, 400, 40);
  RECT field;
  GetWindowRect(c, &field);
  ASSERT_TRUE(Ui_SelectItem(c, 25));  // opens the list, scrolls to the entry, clicks it
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 25);
  EXPECT_EQ(codesOf(102), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  RECT closed;
  GetWindowRect(c, &closed);
  EXPECT_EQ(closed.top, field.top) << "the field is back where it was";
  EXPECT_EQ(closed.bottom, field.bottom);

  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  RECT dropped;
  GetWindowRect(c, &dropped);
  EXPECT_EQ(dropped.bottom, field.bottom) << "the field stays, the list grows upwards";
  EXPECT_GE(dropped.top, client.top) << "shortened to the client area";
  EXPECT_LT(dropped.top, field.top - 100);
  // A click on the list's first shown row takes that entry.
  SendMessageA(c, CB_SETTOPINDEX, 3, 0);
  Ui_MouseDown(c, 20, 3);
  Ui_MouseUp(c, 20, 3);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 3);
}

TEST_F(ComboPlaceTest, NoRoomAnywhereStillShowsOneEntry) {
  SetWindowPos(parent_, 0, 0, 0, 300, 60, SWP_NOMOVE | SWP_NOZORDER);
  HWND c = Combo(0, 300, 10);
  RECT field;
  GetWindowRect(c, &field);
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  RECT dropped;
  GetWindowRect(c, &dropped);
  int entry = static_cast<int>(SendMessageA(c, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_GE(dropped.bottom - dropped.top, (field.bottom - field.top) + entry);
}

}  // namespace

// The open list lies over the controls below the field (made after it, as
// a template lists them). The parent repaints them all as the combo box
// grows; they must not paint over the list, whatever their order.
TEST_F(ComboPlaceTest, TheOpenListShowsAllItsRowsOverTheControlsBelow) {
  HWND c = Combo(20, 120, 5);
  make("Static", "label under the list", SS_LEFT, 103, 20, 60, 150, 20);
  make("Button", "group", BS_GROUPBOX, 104, 10, 90, 180, 60);
  RECT closed{};
  GetClientRect(c, &closed);
  HDC dc = GetDC(parent_);  // the parent gets its surface: it paints as on a screen
  ReleaseDC(parent_, dc);
  Ui_Pump();
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  Ui_Pump();
  RECT open{}, at{};
  GetClientRect(c, &open);
  GetWindowRect(c, &at);
  ASSERT_GT(open.bottom, closed.bottom + 90);
  POINT corner{at.left, at.top};
  ScreenToClient(parent_, &corner);
  // Inside the list's frame: the list's colours only, and its rows' texts.
  dc = GetDC(parent_);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  int foreign = 0, dark = 0;
  for (int y = corner.y + closed.bottom + 1; y < corner.y + open.bottom - 1; ++y)
    for (int x = corner.x + 1; x < corner.x + open.right - 1; ++x) {
      COLORREF px = GetPixel(dc, x, y);
      if (px == face) ++foreign;
      if (GetRValue(px) + GetGValue(px) + GetBValue(px) < 200) ++dark;
    }
  ReleaseDC(parent_, dc);
  EXPECT_EQ(foreign, 0) << "pixels of the controls below show through the list";
  EXPECT_GT(dark, 50) << "the rows' texts";
}

// The common controls paint themselves through gdi.
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/tests/cc_fixture.h"

namespace cctest {
namespace {

class CcPaintTest : public CcTest {
 protected:
  // A 32-bit memory DC of the window's size with the window tree painted in.
  struct Canvas {
    // Destruction reselects the old object before deleting the bitmap, because a bitmap still
    // selected into a DC cannot be deleted.
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    ~Canvas() {
      SelectObject(dc, old);
      DeleteObject(bitmap);
      DeleteDC(dc);
    }
  };
  // The canvas is sized from the window rectangle. If an assertion fails here, only Paint returns,
  // and Canvas still releases what was made.
  static void Paint(HWND hwnd, Canvas* c) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    void* bits = nullptr;
    c->dc = CreateCompatibleDC(0);
    c->bitmap = usertest::TopDownDib(c->dc, rc.right - rc.left, rc.bottom - rc.top, &bits);
    c->old = SelectObject(c->dc, c->bitmap);
    ASSERT_TRUE(Ui_PaintTree(hwnd, c->dc));
  }
};

TEST_F(CcPaintTest, BarsAndListsDrawTheirState) {
  HWND bar = CreateWindowExA(0, PROGRESS_CLASS, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 10, 10, 200, 20, parent_,
                             0, 0, nullptr);
  // Position 50 of the default 0 to 100 fills about the left half of the 200-pixel bar. x = 20 is
  // inside the fill and x = 180 is beyond it.
  Send(bar, PBM_SETPOS, 50);
  Canvas c;
  Paint(bar, &c);
  EXPECT_EQ(GetPixel(c.dc, 20, 10), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(GetPixel(c.dc, 180, 10), GetSysColor(COLOR_HIGHLIGHT));

  HWND list = CreateWindowExA(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 40, 300,
                              120, parent_, 0, 0, nullptr);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<char*>("名前");
  col.cx = 150;
  ListView_InsertColumn(list, 0, &col);
  ListView_InsertColumn(list, 1, &col);
  LVITEMA it{};
  it.mask = LVIF_TEXT | LVIF_STATE;
  it.pszText = const_cast<char*>("行");
  // The row is inserted already selected, and the focus is given to the list, so the selection is
  // drawn in the highlight colour.
  it.state = it.stateMask = LVIS_SELECTED;
  ListView_InsertItem(list, &it);
  SetFocus(list);
  RECT row{};
  ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS);
  Canvas l;
  Paint(list, &l);
  // x = 280 lies in the second 150-pixel column. Full-row select paints the highlight there too.
  EXPECT_EQ(GetPixel(l.dc, 280, (row.top + row.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));

  // The others paint without fault, status bar and up-down included.
  HWND sb = CreateStatusWindowA(static_cast<LONG>(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP), "準備完了", parent_, 1);
  HWND ud = CreateUpDownControl(WS_CHILD | WS_VISIBLE, 250, 10, 16, 24, parent_, 2, 0, 0, 10, 0, 5);
  HWND tb = CreateWindowExA(0, TRACKBAR_CLASS, nullptr, WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 10, 170, 200, 30,
                            parent_, 0, 0, nullptr);
  ASSERT_TRUE(sb && ud && tb);
  Canvas all;
  // Only the parent's whole tree painting without failure is checked here, through the assertion
  // in Paint.
  Paint(parent_, &all);
}

}  // namespace
}  // namespace cctest

// List view in report mode and image lists.
#include <cstdint>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/resources.h"
#include "platform/user/tests/cc_fixture.h"

namespace cctest {
namespace {

// Each test starts with an empty single-selection report list of three columns, 250, 120 and 80
// pixels wide.
class ListViewTest : public CcTest {
 protected:
  void SetUp() override {
    CcTest::SetUp();
    list_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            0, 0, 380, 200, parent_, static_cast<HMENU>(4210), 0, nullptr);
    ASSERT_NE(list_, 0u);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const char* titles[] = {"ドキュメント名称", "状態", "ページ数"};
    const int widths[] = {250, 120, 80};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNA c{};
      c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      c.pszText = const_cast<char*>(titles[i]);
      c.cx = widths[i];
      c.iSubItem = i;
      // InsertColumn returns the index it used, which must match i for the widths to land in
      // order.
      ASSERT_EQ(ListView_InsertColumn(list_, i, &c), i);
    }
  }
  // Appends at the current item count, so the returned index equals the number of items before the
  // call.
  int Add(const char* text, LPARAM data) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = ListView_GetItemCount(list_);
    it.pszText = const_cast<char*>(text);
    it.lParam = data;
    return ListView_InsertItem(list_, &it);
  }
  // size is passed as the text limit apart from the 64-byte buffer, so a test can force
  // truncation.
  std::string ItemText(int item, int sub, int size = 64) {
    char buf[64] = {};
    ListView_GetItemText(list_, item, sub, buf, size);
    return buf;
  }
  // Points at the vertical middle of the row. The default x of 300 falls in the second column,
  // past the first column's 250 pixels.
  LPARAM RowPoint(int item, int x = 300) {
    RECT rc{};
    ListView_GetItemRect(list_, item, &rc, LVIR_BOUNDS);
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>((rc.top + rc.bottom) / 2));
  }
  HWND list_ = 0;
};

TEST_F(ListViewTest, ColumnsSubitemsAndItemData) {
  LVCOLUMNA c{};
  char title[32] = {};
  c.mask = LVCF_TEXT | LVCF_WIDTH;
  c.pszText = title;
  c.cchTextMax = sizeof title;
  ASSERT_TRUE(Send(list_, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&c)));
  EXPECT_STREQ(title, "状態");
  EXPECT_EQ(c.cx, 120);
  EXPECT_TRUE(ListView_SetColumnWidth(list_, 2, 95));
  EXPECT_EQ(ListView_GetColumnWidth(list_, 2), 95);
  // Column 7 does not exist, so its width reads as 0.
  EXPECT_EQ(ListView_GetColumnWidth(list_, 7), 0);

  // Item data is pointer-sized.
  const LPARAM big = static_cast<LPARAM>(0x123456789ABCll);
  EXPECT_EQ(Add("VEK-a.plt", 11), 0);
  EXPECT_EQ(Add("ドキュメント", big), 1);
  EXPECT_EQ(Add("c", 33), 2);
  EXPECT_EQ(ListView_GetItemCount(list_), 3);
  ListView_SetItemText(list_, 1, 1, const_cast<char*>("送信中"));
  ListView_SetItemText(list_, 1, 2, const_cast<char*>("2 / 5"));
  EXPECT_EQ(ItemText(1, 0), "ドキュメント");
  EXPECT_EQ(ItemText(1, 1), "送信中");
  EXPECT_EQ(ItemText(1, 2), "2 / 5");
  EXPECT_EQ(ItemText(0, 2), "");
  // A short buffer never ends inside a double-byte character.
  EXPECT_EQ(ItemText(1, 0, 4), "ド");

  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = 1;
  ASSERT_TRUE(ListView_GetItem(list_, &it));
  EXPECT_EQ(it.lParam, big);

  LVFINDINFOA find{};
  find.flags = LVFI_PARAM;
  find.lParam = 33;
  EXPECT_EQ(ListView_FindItem(list_, -1, &find), 2);
  find.flags = LVFI_STRING;
  // LVFI_STRING matches regardless of case. A start of -1 searches from the first item.
  find.psz = "vek-A.PLT";
  EXPECT_EQ(ListView_FindItem(list_, -1, &find), 0);
  // Starting after item 0 without LVFI_WRAP finds nothing. With the wrap flag, the search comes
  // back round to 0.
  EXPECT_EQ(ListView_FindItem(list_, 0, &find), -1);
  find.flags = LVFI_STRING | LVFI_WRAP;
  EXPECT_EQ(ListView_FindItem(list_, 0, &find), 0);

  seen().clear();
  EXPECT_TRUE(ListView_DeleteItem(list_, 0));
  // The deleted item's lParam, 11, is reported. The later items move up, so the old item 1 is now
  // item 0.
  ASSERT_EQ(Of(WM_NOTIFY, LVN_DELETEITEM).size(), 1u);
  EXPECT_EQ(Of(WM_NOTIFY, LVN_DELETEITEM)[0].param, 11);
  EXPECT_EQ(ItemText(0, 1), "送信中");
  // Removing column 1 moves the 95-pixel column from index 2 into index 1.
  EXPECT_TRUE(Send(list_, LVM_DELETECOLUMN, 1));
  EXPECT_EQ(ListView_GetColumnWidth(list_, 1), 95);
  LVITEMA none{};
  char buf[8];
  none.pszText = buf;
  none.cchTextMax = sizeof buf;
  // Item 5 does not exist, so 0 characters are copied.
  EXPECT_EQ(Send(list_, LVM_GETITEMTEXTA, 5, reinterpret_cast<LPARAM>(&none)), 0);
  EXPECT_TRUE(ListView_DeleteAllItems(list_));
  EXPECT_EQ(ListView_GetItemCount(list_), 0);
}

TEST_F(ListViewTest, SingleSelectionAndItsNotifications) {
  Add("a", 1);
  Add("b", 2);
  Add("c", 3);
  seen().clear();
  ListView_SetItemState(list_, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 1);
  auto changed = Of(WM_NOTIFY, LVN_ITEMCHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].item, 1);
  EXPECT_EQ(changed[0].newState, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  // param carries the changed item's lParam: item 1 was added with 2.
  EXPECT_EQ(changed[0].param, 2);

  // One selected item in a single-selection list.
  ListView_SetItemState(list_, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetSelectedCount(list_), 1u);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 2);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), 1);
  EXPECT_EQ(ListView_GetItemState(list_, 1, LVIS_SELECTED), 0u);

  // The parent may refuse a change.
  onNotify() = [](const NMHDR* h) -> LRESULT { return h->code == LVN_ITEMCHANGING ? 1 : 0; };
  ListView_SetItemState(list_, 0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 2);
}

TEST_F(ListViewTest, ClicksSelectAndNotify) {
  Add("a", 1);
  Add("b", 2);
  Add("c", 3);
  seen().clear();
  Send(list_, WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(2));
  Send(list_, WM_LBUTTONUP, 0, RowPoint(2));
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 2);
  ASSERT_FALSE(seen().empty());
  EXPECT_EQ(seen().back().code, NM_CLICK);
  EXPECT_EQ(seen().back().item, 2);
  EXPECT_EQ(seen().back().sub, 1);  // x = 300 lies in the second column
  EXPECT_FALSE(Of(WM_NOTIFY, LVN_ITEMCHANGED).empty());

  // A right click on another item selects it, then NM_RCLICK names it.
  seen().clear();
  // x = 20 lies in the first column.
  Send(list_, WM_RBUTTONDOWN, MK_RBUTTON, RowPoint(0, 20));
  Send(list_, WM_RBUTTONUP, 0, RowPoint(0, 20));
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 0);
  auto rclick = Of(WM_NOTIFY, NM_RCLICK);
  ASSERT_EQ(rclick.size(), 1u);
  EXPECT_EQ(rclick[0].item, 0);
  EXPECT_EQ(rclick[0].param, 1);
  EXPECT_EQ(rclick[0].from, list_);

  // Below the last row: no item, and the selection goes.
  seen().clear();
  // y = 190 lies below the three rows but inside the 200-pixel-high list.
  Send(list_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 190));
  Send(list_, WM_RBUTTONUP, 0, MAKELPARAM(20, 190));
  rclick = Of(WM_NOTIFY, NM_RCLICK);
  ASSERT_EQ(rclick.size(), 1u);
  EXPECT_EQ(rclick[0].item, -1);
  EXPECT_EQ(ListView_GetSelectedCount(list_), 0u);

  // Double click, key, column header.
  seen().clear();
  // The double click selects item 1. This is why the down arrow below moves the selection to item
  // 2.
  Send(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, RowPoint(1));
  EXPECT_EQ(Of(WM_NOTIFY, NM_DBLCLK).size(), 1u);
  EXPECT_EQ(Of(WM_NOTIFY, LVN_ITEMACTIVATE).size(), 1u);
  Send(list_, WM_KEYDOWN, VK_DELETE);
  ASSERT_EQ(Of(WM_NOTIFY, LVN_KEYDOWN).size(), 1u);
  // The fixture stores the key's wVKey in item.
  EXPECT_EQ(Of(WM_NOTIFY, LVN_KEYDOWN)[0].item, VK_DELETE);
  Send(list_, WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 2);
  // y = 3 lands in the column header. x = 300 is the second column, so the reported iSubItem is 1.
  Send(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 3));
  Send(list_, WM_LBUTTONUP, 0, MAKELPARAM(300, 3));
  ASSERT_EQ(Of(WM_NOTIFY, LVN_COLUMNCLICK).size(), 1u);
  EXPECT_EQ(Of(WM_NOTIFY, LVN_COLUMNCLICK)[0].sub, 1);

  LVHITTESTINFO hit{};
  hit.pt = {10, 190};
  EXPECT_EQ(ListView_HitTest(list_, &hit), -1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_NOWHERE));
}

TEST_F(ListViewTest, SelectItemEntryClicksTheItem) {
  for (int i = 0; i < 30; ++i) Add("row", i);
  seen().clear();
  // Item 25 of 30 lies below what the list shows at first, so selecting it also scrolls. Index 30
  // is past the end and is refused.
  ASSERT_TRUE(Ui_SelectItem(list_, 25));
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 25);
  auto click = Of(WM_NOTIFY, NM_CLICK);
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0].item, 25);
  EXPECT_GT(Send(list_, LVM_GETTOPINDEX), 0);  // scrolled into view
  EXPECT_FALSE(Ui_SelectItem(list_, 30));
}

class ImageListTest : public CcTest {
 protected:
  static HBITMAP Dib(int w, int h) {
    void* bits = nullptr;
    // The bitmap is created without a DC, and its bits pointer is not used.
    return usertest::TopDownDib(0, w, h, &bits);
  }
};

TEST_F(ImageListTest, AddDrawAndDestroy) {
  // 16x16 images, 32-bit colour with a mask, room for 3 at first and growth by 1.
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
  ASSERT_NE(il, 0u);
  // A strip of two images: red, then blue with a magenta key in its corner.
  HDC screen = CreateCompatibleDC(0);
  HBITMAP strip = Dib(32, 16);
  HGDIOBJ old = SelectObject(screen, strip);
  RECT left{0, 0, 16, 16}, right{16, 0, 32, 16};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(screen, &left, red);
  FillRect(screen, &right, blue);
  // Pixel (16,0) is the top-left corner of the second, blue image.
  SetPixelV(screen, 16, 0, RGB(255, 0, 255));
  SelectObject(screen, old);
  // The 32-pixel strip splits into two 16-pixel images, the first at index 0. Pixels of the key
  // colour become the mask.
  EXPECT_EQ(ImageList_AddMasked(il, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  HICON icon = LoadIconA(0, MAKEINTRESOURCEA(IDI_APPLICATION));
  // The icon is appended after the two strip images, at index 2.
  EXPECT_EQ(ImageList_AddIcon(il, icon), 2);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
  EXPECT_EQ(cx, 16);

  // Drawn onto white: the key stays white, the rest is the image.
  HBITMAP target = Dib(40, 20);
  old = SelectObject(screen, target);
  RECT all{0, 0, 40, 20};
  FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Drawn at (2,2), image 1's masked corner lands on (2,2) and leaves white. (10,10) is inside the
  // image and shows blue.
  EXPECT_TRUE(ImageList_Draw(il, 1, screen, 2, 2, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(screen, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(screen, 10, 10), RGB(0, 0, 255));
  // Index 5 is past the three images, so nothing is drawn.
  EXPECT_FALSE(ImageList_Draw(il, 5, screen, 0, 0, ILD_NORMAL));
  SelectObject(screen, old);

  // A list view takes the list and hands back the one it had.
  HWND lv = CreateWindowExA(0, WC_LISTVIEW, "", WS_CHILD | LVS_REPORT, 0, 0, 100, 100, parent_, 0, 0, nullptr);
  // SetImageList returns the list it had: none the first time, then il.
  EXPECT_EQ(ListView_SetImageList(lv, il, LVSIL_SMALL), 0u);
  EXPECT_EQ(ListView_SetImageList(lv, 0, LVSIL_SMALL), il);

  EXPECT_TRUE(ImageList_Destroy(il));
  EXPECT_FALSE(ImageList_Destroy(il));
  // After destruction, the handle reports no images.
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  HIMAGELIST next = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  EXPECT_NE(next, il);  // a stale handle names nothing new
  // 40 / 16 = 2, so the remaining 8 columns are dropped. Colour key 0 is passed as the mask
  // argument.
  EXPECT_EQ(ImageList_Add(next, target, 0), 0);  // 40 pixels wide: two whole images
  EXPECT_EQ(ImageList_GetImageCount(next), 2);
  ImageList_Destroy(next);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(strip);
  DeleteObject(target);
  DeleteDC(screen);
}

}  // namespace
}  // namespace cctest

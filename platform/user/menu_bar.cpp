// The menu bar of a window: drawn below the caption, hit-tested, and
// opened by a click on one of its items.
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "platform/user/menu.h"
#include "platform/user/menu_draw.h"
#include "platform/user/menu_internal.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"


namespace {

// Blank space on either side of an item's text.
constexpr int kItemPad = 6;

// One item of the bar as laid out. layout() rebuilds these on every paint, hit and click, so they
// always follow the menu's current state.
struct BarItem {
  std::string marked;  // as drawn: "&F" underlines F
  bool grey = false;
  bool lit = false;   // its menu is open
  RECT rect{};        // screen coordinates
};

// The bar's rectangle in screen coordinates; false without a bar.
bool barRect(HWND hwnd, HMENU* barOut, RECT* out) {
  // Child windows have no bar. The bar is a SM_CYMENU-high strip ending just above the client
  // area. It widens by the client edge on both sides and reaches over a vertical scroll bar. For
  // example, a client origin of (100,200), width 300 and edge 2 give left 98, right 402 and bottom
  // 198.
  const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  if (style & WS_CHILD) return false;
  HMENU bar = user::WindowMenu(hwnd);
  if (!bar || !IsMenu(bar)) return false;
  RECT client{};
  POINT origin{0, 0};
  if (!GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin)) return false;
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  const int edge = (exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
  const int scroll = (style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  out->left = origin.x - edge;
  out->right = origin.x + client.right + edge + scroll;
  out->bottom = origin.y - edge;
  out->top = out->bottom - GetSystemMetrics(SM_CYMENU);
  *barOut = bar;
  return true;
}

// Items are placed left to right from area.left, each as wide as its shown text plus kItemPad on
// both sides; a separator is 2*kItemPad wide. For example, text widths 30 and 40 from x 98 give
// [98,140) and [140,192). Texts are read into 256 bytes, and a memory DC holding the menu font
// does the measuring.
std::vector<BarItem> layout(HMENU bar, const RECT& area) {
  std::vector<BarItem> items;
  const int count = GetMenuItemCount(bar);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = dc ? SelectObject(dc, user::menus::MenuFont()) : 0;
  int x = area.left;
  for (int i = 0; i < count; ++i) {
    BarItem item;
    char text[256] = "";
    GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    item.marked = user::menus::SplitItemText(text).label;
    const UINT state = GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION);
    item.grey = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    item.lit = (state & MF_HILITE) != 0;
    const int width = (state & MF_SEPARATOR) ? 0 : user::menus::ShownWidth(dc, item.marked);
    item.rect = RECT{x, area.top, x + width + 2 * kItemPad, area.bottom};
    x = item.rect.right;
    items.push_back(std::move(item));
  }
  if (dc) {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  return items;
}

// Rectangles are half-open, and -1 means no item is at the point.
int itemAt(const std::vector<BarItem>& items, POINT pt) {
  for (size_t i = 0; i < items.size(); ++i) {
    const RECT& r = items[i].rect;
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void paintBar(HWND hwnd, HDC dc, const RECT&) {
  HMENU bar = 0;
  RECT area{};
  if (!barRect(hwnd, &bar, &area)) return;
  RECT window{};
  if (!GetWindowRect(hwnd, &window)) return;
  // The painting DC's origin is the window's top-left corner, so screen rectangles are shifted by
  // the window's position.
  const int dx = -window.left, dy = -window.top;
  RECT fill{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
  FillRect(dc, &fill, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ oldFont = SelectObject(dc, user::menus::MenuFont());
  for (const BarItem& item : layout(bar, area)) {
    const RECT box{item.rect.left + dx, item.rect.top + dy, item.rect.right + dx, item.rect.bottom + dy};
    if (item.lit) FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
    const RECT text{box.left + kItemPad, box.top, box.right, box.bottom};
    // Grey text takes precedence over the lit colour.
    const int colour = item.grey ? COLOR_GRAYTEXT : item.lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    user::menus::DrawMarkedText(dc, item.marked, text, DT_LEFT, GetSysColor(colour));
  }
  SelectObject(dc, oldFont);
}

bool hitBar(HWND hwnd, POINT pt, int* hit) {
  HMENU bar = 0;
  RECT area{};
  if (!barRect(hwnd, &bar, &area)) return false;
  // Every point of the strip counts as HTMENU, including empty space after the last item.
  if (pt.x < area.left || pt.x >= area.right || pt.y < area.top || pt.y >= area.bottom) return false;
  if (hit) *hit = HTMENU;
  return true;
}

bool barClick(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // Only a left press on HTMENU is taken. Every such press returns true with result 0, even when
  // it lands on no item.
  if (msg != WM_NCLBUTTONDOWN || wp != static_cast<WPARAM>(HTMENU)) return false;
  *result = 0;
  HMENU bar = 0;
  RECT area{};
  if (!barRect(hwnd, &bar, &area)) return true;
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  const std::vector<BarItem> items = layout(bar, area);
  const int index = itemAt(items, pt);
  if (index < 0) return true;
  if (GetSubMenu(bar, index)) {
    const RECT& item = items[static_cast<size_t>(index)].rect;
    // An item with a popup opens it below the item's bottom-left corner.
    user::menus::OpenBarPopup(hwnd, bar, index, pt, POINT{item.left, item.bottom});
    return true;
  }
  const UINT command = GetMenuItemID(bar, index);
  SendMessageA(hwnd, WM_INITMENU, bar, 0);
  // Choosability is checked after WM_INITMENU, because the owner may grey or remove the item while
  // preparing the menu.
  if (command != 0xFFFFFFFFu && user::menus::Choosable(bar, command)) {
    SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(command), 0), bar);
    // The command is posted, so it arrives after the press has been handled.
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  }
  return true;
}

// A window takes its menu bar and its system menu copy with it, as on
// Windows.
void windowGone(HWND hwnd) {
  // Each window drops its system menu copy, but only a non-child window's menu is destroyed as its
  // bar.
  user::menus::DropSystemMenu(hwnd);
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) return;
  if (HMENU bar = user::WindowMenu(hwnd)) DestroyMenu(bar);
}

}  // namespace

bool user::menus::BarItemRect(HWND hwnd, HMENU bar, int position, RECT* out) {
  HMENU shown = 0;
  RECT area{};
  // The window must be showing this very menu as its bar, and the position must be within the
  // laid-out items.
  if (!barRect(hwnd, &shown, &area) || shown != bar || position < 0) return false;
  const std::vector<BarItem> items = layout(bar, area);
  if (static_cast<size_t>(position) >= items.size()) return false;
  *out = items[static_cast<size_t>(position)].rect;
  return true;
}

int user::menus::BarItemAt(HWND hwnd, POINT screenPt) {
  HMENU bar = 0;
  RECT area{};
  if (!barRect(hwnd, &bar, &area)) return -1;
  // Returns -1 without a bar or when the point is on no item.
  return itemAt(layout(bar, area), screenPt);
}

namespace user {

void RegisterMenuBarParts() {
  static std::once_flag once;
  // call_once registers the painter, hit tester, click and key handlers and destroy listener once,
  // however many callers arrive.
  std::call_once(once, [] {
    AddNonClientPainter(paintBar);
    AddNonClientHitTester(hitBar);
    AddDefProcExtension(barClick);
    AddDefProcExtension(user::menus::BarKeys);
    AddDestroyListener(windowGone);
  });
}

}  // namespace user

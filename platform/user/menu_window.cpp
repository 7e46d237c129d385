// The popup menu window ("#32768"): while a popup menu is tracked it is
// shown in a window of this class, so a snapshot (or a presenter) sees what
// the user chooses from: texts with their mnemonics, accelerator texts,
// separators, check marks, greyed items and submenu arrows.
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/threads.h"
#include "platform/user/ctl_paint_util.h"
#include "platform/user/menu.h"
#include "platform/user/menu_draw.h"
#include "platform/user/menu_internal.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace {

constexpr char kClassName[] = "#32768";
constexpr int kFrame = 3;             // raised edge and one pixel of menu colour
constexpr int kCheckColumn = 18;      // check marks, left of the texts
constexpr int kArrowColumn = 16;      // submenu arrows, right of the texts
constexpr int kAcceleratorGap = 16;   // between the widest label and accelerator
constexpr int kSeparatorHeight = 9;

struct Row {
  user::menus::ItemText text;
  UINT type = 0;
  UINT state = 0;
  bool popup = false;
  HBITMAP bitmap = 0;
  RECT rect{};  // client coordinates
};

struct Layout {
  std::vector<Row> rows;
  SIZE size{0, 0};  // of the whole window, frame included
};

std::vector<Row> readRows(HMENU menu) {
  std::vector<Row> rows;
  std::lock_guard<std::mutex> guard(user::menus::Lock());
  const user::menus::Menu* m = user::menus::Find(menu);
  if (!m) return rows;
  for (const user::menus::Item& item : m->items) {
    Row row;
    row.type = item.type;
    row.state = item.state;
    row.popup = item.sub != 0;
    if (item.type & MFT_BITMAP) row.bitmap = item.bitmap;
    else if (!(item.type & (MFT_SEPARATOR | MFT_OWNERDRAW))) row.text = user::menus::SplitItemText(item.text);
    rows.push_back(std::move(row));
  }
  return rows;
}

bool isDefault(const Row& row) { return (row.state & MFS_DEFAULT) != 0; }

// One column of rows (column breaks are not drawn as columns): every row as
// wide as the widest label plus the widest accelerator text.
Layout layOut(HMENU menu) {
  Layout layout;
  layout.rows = readRows(menu);
  ctl::MeasureDC plain(user::menus::MenuFont());
  ctl::MeasureDC bold(user::menus::MenuFont(true));
  const int rowHeight = std::max(ctl::LineHeight(user::menus::MenuFont()) + 6, GetSystemMetrics(SM_CYMENU) - 2);
  int labels = 0, accelerators = 0, y = kFrame;
  for (Row& row : layout.rows) {
    int height = rowHeight;
    if (row.type & MFT_SEPARATOR) {
      height = kSeparatorHeight;
    } else if (row.bitmap) {
      const SIZE size = ctl::BitmapSize(row.bitmap);
      labels = std::max(labels, static_cast<int>(size.cx));
      height = std::max(height, static_cast<int>(size.cy) + 2);
    } else {
      HDC dc = isDefault(row) ? bold.dc() : plain.dc();
      labels = std::max(labels, user::menus::ShownWidth(dc, row.text.label));
      accelerators = std::max(accelerators, user::menus::ShownWidth(dc, row.text.accelerator));
    }
    row.rect = RECT{kFrame, y, 0, y + height};
    y += height;
  }
  const int inner = kCheckColumn + labels + (accelerators ? kAcceleratorGap + accelerators : 0) + kArrowColumn;
  for (Row& row : layout.rows) row.rect.right = kFrame + inner;
  layout.size = SIZE{inner + 2 * kFrame, y + kFrame};
  return layout;
}

// A check mark seven pixels wide and three thick, or a round dot for radio
// items, centred in the check column.
void drawCheck(HDC dc, const RECT& row, bool radio, COLORREF colour) {
  const int cx = row.left + kCheckColumn / 2, cy = (row.top + row.bottom) / 2;
  if (radio) {
    const POINT dot[] = {{cx - 1, cy - 3}, {cx + 1, cy - 3}, {cx + 3, cy - 1}, {cx + 3, cy + 1},
                         {cx + 1, cy + 3}, {cx - 1, cy + 3}, {cx - 3, cy + 1}, {cx - 3, cy - 1}};
    ctl::FillPolygonColour(dc, dot, 8, colour);
    return;
  }
  static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int column = 0; column < 7; ++column) {
    const int x = cx - 3 + column, top = cy - 3 + kTop[column];
    ctl::FillColour(dc, RECT{x, top, x + 1, top + 3}, colour);
  }
}

// A right-pointing triangle, four pixels wide and seven high.
void drawSubmenuArrow(HDC dc, const RECT& row, COLORREF colour) {
  const int x = row.right - kArrowColumn / 2 - 2, cy = (row.top + row.bottom) / 2;
  const POINT arrow[] = {{x, cy - 3}, {x + 3, cy}, {x, cy + 3}};
  ctl::FillPolygonColour(dc, arrow, 3, colour);
}

void drawRow(HDC dc, const Row& row) {
  const RECT& r = row.rect;
  if (row.type & MFT_SEPARATOR) {
    RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  const bool grey = (row.state & (MF_GRAYED | MF_DISABLED)) != 0;
  const bool lit = (row.state & MF_HILITE) != 0;
  if (lit) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  const COLORREF colour = GetSysColor(grey ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (row.state & MF_CHECKED) drawCheck(dc, r, (row.type & MFT_RADIOCHECK) != 0, colour);
  const RECT text{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
  if (row.bitmap) {
    const SIZE size = ctl::BitmapSize(row.bitmap);
    ctl::DrawBitmapAt(dc, row.bitmap, text.left, (r.top + r.bottom - size.cy) / 2);
  } else {
    ctl::FontScope font(dc, user::menus::MenuFont(isDefault(row)));
    user::menus::DrawMarkedText(dc, row.text.label, text, DT_LEFT, colour);
    user::menus::DrawMarkedText(dc, row.text.accelerator, text, DT_RIGHT, colour);
  }
  if (row.popup) drawSubmenuArrow(dc, r, colour);
}

HMENU menuOf(HWND hwnd) { return static_cast<HMENU>(GetWindowLongPtrA(hwnd, 0)); }
// The row the operator's pointer or keys are on while a menu loop runs
// (kept plus one: 0 is none).
constexpr int kHotIndex = sizeof(LONG_PTR);
int hotOf(HWND hwnd) { return static_cast<int>(GetWindowLongPtrA(hwnd, kHotIndex)) - 1; }

void paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  RECT edge = client;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  const int hot = hotOf(hwnd);
  int index = 0;
  for (Row& row : layOut(menuOf(hwnd)).rows) {
    if (index++ == hot && !(row.type & MFT_SEPARATOR)) row.state |= MF_HILITE;
    drawRow(dc, row);
  }
  EndPaint(hwnd, &ps);
}

// The windows of the menus being tracked in this process, newest last.
struct Shown {
  std::mutex lock;
  std::vector<std::pair<HMENU, HWND>> windows;
};
Shown& shown() {
  static Shown list;
  return list;
}

void forget(HWND hwnd) {
  std::lock_guard<std::mutex> guard(shown().lock);
  auto& windows = shown().windows;
  windows.erase(std::remove_if(windows.begin(), windows.end(), [&](const auto& w) { return w.second == hwnd; }),
                windows.end());
}

LRESULT popupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lp);
      SetWindowLongPtrA(hwnd, 0, static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(create->lpCreateParams)));
      break;
    }
    case MN_GETHMENU: return static_cast<LRESULT>(menuOf(hwnd));
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;  // a menu never takes the owner's activation
    case WM_ERASEBKGND: return 1;                 // the paint fills every pixel
    case WM_PAINT: paint(hwnd); return 0;
    case WM_NCDESTROY: forget(hwnd); break;
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The top-left corner for a window of the size at the point, as the TPM_
// alignment asks; a menu that would leave the screen opens on the other
// side of the point, and one that fits neither way is pushed inside.
int placeOnAxis(int at, int extent, int screen, bool end, bool centre) {
  int start = end ? at - extent : centre ? at - extent / 2 : at;
  if (start + extent > screen && at - extent >= 0) start = at - extent;
  else if (start < 0 && at + extent <= screen) start = at;
  return std::max(0, std::min(start, screen - extent));
}

}  // namespace

namespace user {

void RegisterPopupMenuClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = popupProc;
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.lpszClassName = kClassName;
  RegisterClassExA(&wc);
}

}  // namespace user

namespace user::menus {

HWND ShowPopupWindow(HMENU menu, HWND owner, UINT flags, POINT at) {
  user::EnsureSystemClasses();
  const SIZE size = layOut(menu).size;
  const int x = placeOnAxis(at.x, size.cx, GetSystemMetrics(SM_CXSCREEN), (flags & TPM_RIGHTALIGN) != 0,
                            (flags & TPM_CENTERALIGN) != 0);
  const int y = placeOnAxis(at.y, size.cy, GetSystemMetrics(SM_CYSCREEN), (flags & TPM_BOTTOMALIGN) != 0,
                            (flags & TPM_VCENTERALIGN) != 0);
  // Owned by the owner when it lives on this thread, so it goes with it.
  HWND ownerHere = (user::LocalOwnerThread(owner) == GetCurrentThreadId()) ? owner : 0;
  HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, x, y, size.cx,
                                size.cy, ownerHere, 0, 0, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(menu)));
  if (!window) return 0;
  {
    std::lock_guard<std::mutex> guard(shown().lock);
    shown().windows.emplace_back(menu, window);
  }
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return window;
}

void SetPopupHot(HWND window, int row) {
  if (hotOf(window) == row) return;
  SetWindowLongPtrA(window, kHotIndex, row + 1);
  InvalidateRect(window, nullptr, FALSE);
}

int PopupRowAt(HWND window, POINT screen) {
  RECT frame{};
  if (!GetWindowRect(window, &frame)) return -1;
  const POINT at{screen.x - frame.left, screen.y - frame.top};
  const Layout layout = layOut(menuOf(window));
  for (size_t i = 0; i < layout.rows.size(); ++i) {
    const RECT& r = layout.rows[i].rect;
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void ClosePopupWindow(HWND window) {
  if (!window) return;
  bool alive = false;
  {
    std::lock_guard<std::mutex> guard(shown().lock);
    for (const auto& w : shown().windows) alive = alive || w.second == window;
  }
  // Gone already when its owner was destroyed while the menu was open.
  if (alive) DestroyWindow(window);
}

}  // namespace user::menus

HWND Ui_PopupMenuWindow(HMENU menu) {
  std::lock_guard<std::mutex> guard(shown().lock);
  for (auto it = shown().windows.rbegin(); it != shown().windows.rend(); ++it)
    if (it->first == menu) return it->second;
  return 0;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* out) {
  if (!out) return FALSE;
  if (hwnd && user::menus::BarItemRect(hwnd, menu, static_cast<int>(position), out)) return TRUE;
  HWND window = Ui_PopupMenuWindow(menu);
  RECT frame{};
  if (!window || !GetWindowRect(window, &frame)) return FALSE;
  const Layout layout = layOut(menu);
  if (position >= layout.rows.size()) return FALSE;
  *out = layout.rows[position].rect;
  OffsetRect(out, frame.left, frame.top);
  return TRUE;
}

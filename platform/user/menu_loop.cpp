// The operator's menu loop, for windows a presenter shows: the popup takes
// the pointer and the keys of its thread until an item is chosen or the
// menu is left, as on Windows (arrows, Enter, Esc, & mnemonics, clicks;
// Alt, F10 and Alt+mnemonic open the menu bar).
#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "platform/user/menu.h"
#include "platform/user/menu_draw.h"
#include "platform/user/menu_internal.h"
#include "platform/user/message.h"
#include "platform/user/present.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace {

constexpr int kCancelAll = 2;

struct ChoiceRow {
  UINT id = 0;
  HMENU sub = 0;
  bool separator = false;
  bool grey = false;
  char mnemonic = 0;  // upper case ASCII, 0 for none
};

// The character after a single "&" (upper case), 0 for none.
char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (Kernel_IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c == '&' && i + 1 < text.size()) {
      unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next == '&') {
        ++i;
        continue;
      }
      return static_cast<char>((next >= 'a' && next <= 'z') ? next - 32 : next);
    }
  }
  return 0;
}

ChoiceRow RowOf(HMENU menu, int position) {
  ChoiceRow row;
  UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  row.separator = (state & MF_SEPARATOR) != 0;
  row.grey = (state & (MF_GRAYED | MF_DISABLED)) != 0;
  row.sub = GetSubMenu(menu, position);
  row.id = row.sub ? 0 : GetMenuItemID(menu, position);
  char text[256] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  row.mnemonic = MnemonicOf(text);
  return row;
}

void Select(HWND owner, HMENU menu, int position, bool mouse) {
  ChoiceRow row = RowOf(menu, position);
  UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  WORD flags = static_cast<WORD>((state & 0xFFFF) | (row.sub ? UINT{MF_POPUP} : 0u) | (mouse ? UINT{MF_MOUSESELECT} : 0u) | MF_HILITE);
  WORD item = row.sub ? static_cast<WORD>(position) : static_cast<WORD>(row.id);
  SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(item, flags), static_cast<LPARAM>(menu));
}

// The next row from `from` in the direction that can be lit (no separator).
int Step(HMENU menu, int from, int direction) {
  int count = GetMenuItemCount(menu);
  if (count <= 0) return -1;
  int at = from;
  for (int i = 0; i < count; ++i) {
    at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
    if (!RowOf(menu, at).separator) return at;
  }
  return -1;
}

bool IsKey(UINT m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN; }
bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_NCLBUTTONDOWN ||
         m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN || m == WM_LBUTTONDBLCLK;
}

}  // namespace

namespace user::menus {

// Opens the row's popup to the right of it and runs its loop.
static LoopResult OpenSub(HMENU menu, HWND owner, int position) {
  HMENU sub = GetSubMenu(menu, position);
  RECT r{};
  GetMenuItemRect(0, menu, static_cast<UINT>(position), &r);
  SendMessageA(owner, WM_INITMENUPOPUP, static_cast<WPARAM>(sub), MAKELPARAM(static_cast<WORD>(position), FALSE));
  const TrackedPopupWindow shown(sub, owner, 0, POINT{r.right, r.top});
  return RunPopupLoop(sub, owner, shown.window(), false);
}

namespace {
// Whether this thread's open menus hang from a menu bar (a context menu's
// do not switch to the bar's menus).
thread_local bool t_underBar = false;
}  // namespace

LoopResult RunPopupLoop(HMENU menu, HWND owner, HWND window, bool fromBar) {
  LoopResult none;
  if (!window) return none;
  const bool outerUnderBar = t_underBar;
  if (fromBar) t_underBar = true;
  struct Restore {
    bool value;
    ~Restore() { t_underBar = value; }
  } restore{outerUnderBar};
  int hot = -1;
  auto light = [&](int row, bool mouse) {
    if (row == hot) return;
    hot = row;
    SetPopupHot(window, row);
    if (row >= 0) Select(owner, menu, row, mouse);
  };
  // Chooses the row: its command, or its popup's loop.
  auto choose = [&](int row, LoopResult* out) -> bool {
    if (row < 0) return false;
    ChoiceRow r = RowOf(menu, row);
    if (r.separator || r.grey) return false;
    if (r.sub) {
      LoopResult inner = OpenSub(menu, owner, row);
      // Back over this menu's own bar item: its submenu closed, it stays.
      HMENU bar = GetMenu(owner);
      if (fromBar && inner.barItem >= 0 && bar && GetSubMenu(bar, inner.barItem) == menu) return false;
      if (inner.command || inner.move == kCancelAll || inner.barItem >= 0) {
        *out = inner;
        return true;
      }
      return false;  // left the submenu: back on this level
    }
    out->command = r.id;
    return true;
  };
  MSG msg;
  for (;;) {
    if (!IsWindow(window) || !IsWindow(owner)) return none;
    BOOL got = GetMessageA(&msg, 0, 0, 0);
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the program's own loop sees it
      return LoopResult{0, kCancelAll};
    }
    const UINT m = msg.message;
    if (m == WM_MOUSEMOVE && msg.hwnd == window) {
      POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(window, &pt);
      light(PopupRowAt(window, pt), true);
      continue;
    }
    if (t_underBar && m == WM_NCMOUSEMOVE && msg.hwnd == owner && msg.wParam == static_cast<WPARAM>(HTMENU)) {
      // Along the bar with a menu open: another item's menu opens in its
      // place, as on Windows; back over the open item, nothing changes.
      const int item = user::menus::BarItemAt(owner, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
      HMENU bar = GetMenu(owner);
      HMENU under = item >= 0 && bar ? GetSubMenu(bar, item) : 0;
      if (under && !(fromBar && under == menu)) return LoopResult{0, 0, item};
      continue;
    }
    if ((m == WM_LBUTTONUP || m == WM_RBUTTONUP) && msg.hwnd == window) {
      POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(window, &pt);
      int row = PopupRowAt(window, pt);
      light(row, true);
      LoopResult out;
      if (choose(row, &out)) return out;
      continue;
    }
    if (IsButtonDown(m)) {
      if (msg.hwnd == window) continue;
      return LoopResult{0, kCancelAll};  // a press elsewhere leaves the menu
    }
    if (m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP || m == WM_KEYUP || m == WM_SYSKEYUP) continue;
    if (IsKey(m)) {
      switch (static_cast<int>(msg.wParam)) {
        case VK_UP: light(Step(menu, hot, -1), false); continue;
        case VK_DOWN: light(Step(menu, hot, +1), false); continue;
        case VK_ESCAPE: return LoopResult{0, fromBar ? 0 : -1};
        case VK_MENU:
        case VK_F10: return LoopResult{0, kCancelAll};
        case VK_LEFT: return LoopResult{0, -1};
        case VK_RIGHT: {
          if (hot >= 0 && RowOf(menu, hot).sub) {
            LoopResult out;
            if (choose(hot, &out)) return out;
            continue;
          }
          if (fromBar) return LoopResult{0, +1};
          continue;
        }
        case VK_RETURN: {
          LoopResult out;
          if (choose(hot, &out)) return out;
          continue;
        }
        default: {
          // A letter or digit key picks the item it underlines.
          int vk = static_cast<int>(msg.wParam);
          if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
            int count = GetMenuItemCount(menu);
            for (int i = 0; i < count; ++i) {
              if (RowOf(menu, i).mnemonic == static_cast<char>(vk)) {
                light(i, false);
                LoopResult out;
                if (choose(i, &out)) return out;
                break;
              }
            }
          }
          continue;
        }
      }
    }
    if (m == WM_CHAR || m == WM_SYSCHAR) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace user::menus

namespace {

// Alt pressed and released alone opens the bar, as F10 does.
thread_local bool tAltAlone = false;

bool OpenBarByKey(HWND hwnd, char mnemonic) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  HMENU bar = GetMenu(top);
  if (!bar || !Ui_Presenting()) return false;
  int count = GetMenuItemCount(bar);
  int position = -1;
  for (int i = 0; i < count && position < 0; ++i) {
    if (mnemonic == 0 ? !RowOf(bar, i).grey : RowOf(bar, i).mnemonic == mnemonic) position = i;
  }
  if (position < 0) return false;
  RECT item{};
  if (!GetMenuItemRect(top, bar, static_cast<UINT>(position), &item)) return false;
  if (GetSubMenu(bar, position))
    user::menus::OpenBarPopup(top, bar, position, POINT{item.left, item.top}, POINT{item.left, item.bottom});
  return true;
}

}  // namespace

namespace user::menus {

bool BarKeys(HWND hwnd, UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  switch (msg) {
    case WM_SYSKEYDOWN:
      tAltAlone = wp == VK_MENU;
      if (wp == VK_F10 && OpenBarByKey(hwnd, 0)) {
        *result = 0;
        return true;
      }
      return false;
    case WM_SYSKEYUP:
      if (wp == VK_MENU && tAltAlone) {
        tAltAlone = false;
        if (OpenBarByKey(hwnd, 0)) {
          *result = 0;
          return true;
        }
      }
      return false;
    case WM_SYSCHAR: {
      tAltAlone = false;
      char c = static_cast<char>(wp);
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (OpenBarByKey(hwnd, c)) {
        *result = 0;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace user::menus

// LISTBOX: single, multiple (LBS_MULTIPLESEL) and extended (LBS_EXTENDEDSEL)
// selection over ListModel; scrolls with the window's own vertical bar, and
// sideways with its horizontal bar (WS_HSCROLL) when the extent the owner
// sets (LB_SETHORIZONTALEXTENT, pixels) is wider than the client area.
#include <algorithm>

#include "platform/user/ctl_controls.h"
#include "platform/user/ctl_list_model.h"
#include "platform/user/ctl_paint_util.h"

namespace ctl {
namespace {

// Per-window state. Single lists hold their choice in curSel, while multiple and extended lists
// keep marks in each ListItem.selected, so the current style decides which one is read.
struct ListBoxState : ControlBase {
  ListModel list;
  int curSel = -1;   // single selection
  int caret = 0;     // the focus item
  int anchor = 0;    // extended selection
  // The index of the first row shown, kept by SetTop within 0 .. count minus visible rows.
  int top = 0;
  int itemHeight = 0;  // 0: from the font
  bool focused = false;
  bool mouseDown = false;
  bool wantsScroll = false;
  bool wantsHScroll = false;
  int extent = 0;  // LB_SETHORIZONTALEXTENT, pixels
  int left = 0;    // pixels the items are shifted left by
  // WM_SETREDRAW: while off, changes neither recompute the scroll bar nor
  // invalidate; what they would have done is kept for the switch back on,
  // so a refill of many lines costs one recompute and one repaint.
  bool redraw = true;
  bool scrollPending = false;
  bool repaintPending = false;
  // Clearing the cached height makes ItemHeight measure the new font on its next call.
  void FontChanging(HWND, WPARAM, LPARAM) override { itemHeight = 0; }
};

enum class Mode { Single, Multiple, Extended };
// Extended wins when both selection styles are set. The style is read on every call, so a style
// change takes effect at once.
Mode ModeOf(HWND hwnd) {
  DWORD style = Style(hwnd);
  if (style & LBS_EXTENDEDSEL) return Mode::Extended;
  if (style & LBS_MULTIPLESEL) return Mode::Multiple;
  return Mode::Single;
}

int ItemHeight(HWND hwnd, ListBoxState* s) {
  if (s->itemHeight > 0) return s->itemHeight;
  s->itemHeight = LineHeight(FontOf(hwnd, s));
  return s->itemHeight;
}

// The number of whole rows that fit, at least 1 so that page steps never use 0. A 100-pixel-high
// area with 16-pixel rows gives 6.
int VisibleCount(HWND hwnd, ListBoxState* s) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return std::max(1, r.bottom / ItemHeight(hwnd, s));
}

int ClientWidth(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r.right;
}

// The horizontal offset within 0 .. extent - client width.
int ClampLeft(HWND hwnd, const ListBoxState* s, int left) {
  // With an extent of 500 and a client width of 200, the offset stays within 0..300. An extent
  // narrower than the client pins it at 0.
  return std::clamp(left, 0, std::max(0, s->extent - ClientWidth(hwnd)));
}

void UpdateScroll(HWND hwnd, ListBoxState* s) {
  // Without either scroll-bar style there is nothing to update, and nothing is marked pending.
  if (!s->wantsScroll && !s->wantsHScroll) return;
  if (!s->redraw) {
    s->scrollPending = true;
    return;
  }
  bool keep = (Style(hwnd) & LBS_DISABLENOSCROLL) != 0;
  if (s->wantsScroll) {
    // The range is 0..count-1 and the page is the visible rows, so the thumb covers the rows
    // shown. The max with 0 keeps the range valid for an empty list.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, s->list.Count() - 1),
                    static_cast<UINT>(VisibleCount(hwnd, s)), s->top, 0};
    if (keep) info.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  }
  if (s->wantsHScroll) {
    // Showing or hiding a bar changes the client area (and sends WM_SIZE,
    // which comes back here): the offset is clamped to the area after it.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, s->extent - 1),
                    static_cast<UINT>(std::max(1, ClientWidth(hwnd))), s->left, 0};
    if (keep) info.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
    int left = ClampLeft(hwnd, s, s->left);
    if (left != s->left) {
      s->left = left;
      SCROLLINFO pos{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, left, 0};
      SetScrollInfo(hwnd, SB_HORZ, &pos, TRUE);
      InvalidateRect(hwnd, nullptr, TRUE);
    }
  }
}

void Repaint(HWND hwnd, ListBoxState* s, BOOL erase) {
  if (!s->redraw) {
    s->repaintPending = true;
    return;
  }
  InvalidateRect(hwnd, nullptr, erase);
}

void SetRedraw(HWND hwnd, ListBoxState* s, bool on) {
  if (s->redraw == on) return;
  s->redraw = on;
  if (!on) return;
  // redraw is already true here, so UpdateScroll acts instead of marking itself pending again. A
  // pending scroll change also forces a full repaint.
  if (s->scrollPending) UpdateScroll(hwnd, s);
  if (s->scrollPending || s->repaintPending) InvalidateRect(hwnd, nullptr, TRUE);
  s->scrollPending = s->repaintPending = false;
}

void SetTop(HWND hwnd, ListBoxState* s, int top) {
  // maxTop keeps the last page full: 20 items with 6 visible rows allow a top of at most 14.
  int maxTop = std::max(0, s->list.Count() - VisibleCount(hwnd, s));
  top = std::clamp(top, 0, maxTop);
  // An unchanged top skips the scroll update and repaint, so repeated scroll messages at a limit
  // cost nothing.
  if (top == s->top) return;
  s->top = top;
  UpdateScroll(hwnd, s);
  Repaint(hwnd, s, TRUE);
}

void SetLeft(HWND hwnd, ListBoxState* s, int left) {
  left = ClampLeft(hwnd, s, left);
  if (left == s->left) return;
  s->left = left;
  UpdateScroll(hwnd, s);
  Repaint(hwnd, s, TRUE);
}

// Scrolls the least distance. An item above the view becomes the top row, and one below becomes
// the bottom row: with top 0, 6 rows and index 9, the top becomes 4.
void EnsureVisible(HWND hwnd, ListBoxState* s, int index) {
  if (index < 0) return;
  int visible = VisibleCount(hwnd, s);
  if (index < s->top) SetTop(hwnd, s, index);
  else if (index >= s->top + visible) SetTop(hwnd, s, index - visible + 1);
}

bool IsSelected(HWND hwnd, const ListBoxState* s, int index) {
  if (ModeOf(hwnd) == Mode::Single) return index == s->curSel;
  return s->list.Valid(index) && s->list.At(index).selected;
}

// Bounds are accepted in either order and clipped to the list. ClearAll on an empty list passes
// 0..-1, which selects nothing.
void SelectRange(ListBoxState* s, int from, int to, bool on) {
  if (from > to) std::swap(from, to);
  for (int i = std::max(from, 0); i <= to && i < s->list.Count(); ++i) s->list.At(i).selected = on;
}

void ClearAll(ListBoxState* s) { SelectRange(s, 0, s->list.Count() - 1, false); }

// The selection marks as one value, to tell whether a user's action
// changed anything.
std::vector<bool> Marks(HWND hwnd, const ListBoxState* s) {
  std::vector<bool> marks;
  for (int i = 0; i < s->list.Count(); ++i) marks.push_back(IsSelected(hwnd, s, i));
  return marks;
}

// Selection and double-click notices need LBS_NOTIFY, while focus notices go through Notify
// directly.
void NotifyIf(HWND hwnd, UINT code) {
  if (Style(hwnd) & LBS_NOTIFY) Notify(hwnd, code);
}

// A user's pick of an item (click or key): ctrl and shift as Windows reads
// them for extended lists.
void UserPick(HWND hwnd, ListBoxState* s, int index, bool shift, bool ctrl, bool toggleMultiple) {
  // LBS_NOSEL lists ignore every pick, so not even the caret moves.
  if (!s->list.Valid(index) || (Style(hwnd) & LBS_NOSEL)) return;
  std::vector<bool> before = Marks(hwnd, s);
  switch (ModeOf(hwnd)) {
    case Mode::Single:
      s->curSel = index;
      break;
    case Mode::Multiple:
      // With toggleMultiple false, as for typed letters, only the caret moves.
      if (toggleMultiple) s->list.At(index).selected = !s->list.At(index).selected;
      break;
    case Mode::Extended:
      // With shift, the range runs from the anchor to the index, and other marks survive only with
      // ctrl. Ctrl alone toggles one item, and a plain pick selects just that item. Only the last
      // two move the anchor, so repeated shift picks extend from the same item.
      if (shift) {
        if (!ctrl) ClearAll(s);
        SelectRange(s, s->anchor, index, true);
      } else if (ctrl) {
        s->list.At(index).selected = !s->list.At(index).selected;
        s->anchor = index;
      } else {
        ClearAll(s);
        s->list.At(index).selected = true;
        s->anchor = index;
      }
      break;
  }
  s->caret = index;
  EnsureVisible(hwnd, s, index);
  Repaint(hwnd, s, TRUE);
  // The notice goes out only when a mark actually changed, so clicking the already-selected item
  // of a single list sends nothing.
  if (Marks(hwnd, s) != before) NotifyIf(hwnd, LBN_SELCHANGE);
}

int ItemAt(HWND hwnd, ListBoxState* s, int y) {
  if (y < 0) return -1;
  // y = 40 with 16-pixel rows and top 3 gives index 5. Points past the last item give -1.
  int index = s->top + y / ItemHeight(hwnd, s);
  return s->list.Valid(index) ? index : -1;
}

void Paint(HWND hwnd, ListBoxState* s) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  RECT r{};
  GetClientRect(hwnd, &r);
  // Unselected text uses whatever text colour the DC holds after AskColours, unless the window is
  // disabled.
  HBRUSH back = AskColours(hwnd, hdc, WM_CTLCOLORLISTBOX);
  FillRect(hdc, &r, back);
  FontScope font(hdc, FontOf(hwnd, s));
  COLORREF text = IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(hdc, TRANSPARENT);
  int h = ItemHeight(hwnd, s);
  for (int i = s->top; i < s->list.Count(); ++i) {
    int y = (i - s->top) * h;
    if (y >= r.bottom) break;
    RECT item{0, y, r.right, y + h};
    bool selected = IsSelected(hwnd, s, i);
    if (selected) FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    const std::string& t = s->list.At(i).text;
    // Text starts 2 pixels in and shifts left by the horizontal offset. The highlight and focus
    // box always span the full client width.
    RECT textBox{2 - s->left, y, r.right - 1, y + h};
    UINT fmt = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (Style(hwnd) & LBS_USETABSTOPS) fmt |= DT_EXPANDTABS;
    DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &textBox, fmt);
    if (s->focused && i == s->caret) DrawFocusRect(hdc, &item);
  }
  EndPaint(hwnd, &ps);
}

// The key's usual action (selection follows the caret except in multiple lists).
void KeyAction(HWND hwnd, ListBoxState* s, int vk) {
  int n = s->list.Count();
  if (n == 0) return;
  int page = VisibleCount(hwnd, s);
  // Page keys move by one less than the visible rows so that one row stays in view: with 6 rows,
  // caret 10 and Page Down, the target is 15.
  int target = s->caret;
  switch (vk) {
    case VK_UP: case VK_LEFT: target = s->caret - 1; break;
    case VK_DOWN: case VK_RIGHT: target = s->caret + 1; break;
    case VK_PRIOR: target = s->caret - page + 1; break;
    case VK_NEXT: target = s->caret + page - 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
      if (ModeOf(hwnd) == Mode::Multiple) UserPick(hwnd, s, s->caret, false, false, true);
      else if (ModeOf(hwnd) == Mode::Extended) UserPick(hwnd, s, s->caret, false, GetKeyState(VK_CONTROL) < 0, false);
      return;
    default:
      return;
  }
  // In a single list with no selection, arrows and page keys select the caret item itself rather
  // than moving off it. Home and End still jump.
  if (ModeOf(hwnd) == Mode::Single && s->curSel < 0 && vk != VK_HOME && vk != VK_END) target = std::max(s->caret, 0);
  target = std::clamp(target, 0, n - 1);
  // Multiple lists move only the caret; marks change only by space or click.
  if (ModeOf(hwnd) == Mode::Multiple) {
    s->caret = target;
    EnsureVisible(hwnd, s, target);
    Repaint(hwnd, s, TRUE);
    return;
  }
  // Shift comes from the key state, so shift-arrows extend from the anchor in extended lists.
  UserPick(hwnd, s, target, GetKeyState(VK_SHIFT) < 0, false, false);
}

void AfterRemove(HWND hwnd, ListBoxState* s, int index) {
  // The selection follows its item, or becomes -1 when that item went. A caret whose item went
  // keeps its index, clamped to the new last item: removing index 4 of 5 with the caret there
  // leaves it at 3.
  s->curSel = IndexAfterRemove(s->curSel, index);
  s->caret = std::max(0, std::min(IndexAfterRemove(s->caret, index) < 0 ? index : IndexAfterRemove(s->caret, index),
                                  s->list.Count() - 1));
  s->anchor = std::clamp(s->anchor, 0, std::max(0, s->list.Count() - 1));
  int maxTop = std::max(0, s->list.Count() - VisibleCount(hwnd, s));
  // top only shrinks, so the last page stays full after the list gets shorter.
  s->top = std::min(s->top, maxTop);
}

LRESULT ListBoxMessage(HWND hwnd, ListBoxState* s, UINT msg, WPARAM wp, LPARAM lp) {
  ListModel& list = s->list;
  // The style is read only by the messages that depend on it: a refill sends
  // many that do not.
  const auto mode = [hwnd] { return ModeOf(hwnd); };
  switch (msg) {
    case WM_NCCREATE: {
      DWORD style = Style(hwnd);
      // These styles are read once, so later style changes alter neither sorting nor which bars
      // are managed.
      list.sorted = (style & LBS_SORT) != 0;
      s->wantsScroll = (style & WS_VSCROLL) != 0;
      s->wantsHScroll = (style & WS_HSCROLL) != 0;
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_CREATE:
      UpdateScroll(hwnd, s);
      return 0;
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_SIZE:
      // A new size changes the visible rows and client width, so both pages and the horizontal
      // clamp are recomputed.
      UpdateScroll(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW:
      SetRedraw(hwnd, s, wp != 0);
      return 0;
    case WM_ENABLE:
      Repaint(hwnd, s, TRUE);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      Repaint(hwnd, s, FALSE);
      Notify(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Losing focus mid-drag ends the drag, so later mouse moves stop changing the selection.
      if (s->mouseDown && GetCapture() == hwnd) ReleaseCapture();
      s->mouseDown = false;
      Repaint(hwnd, s, FALSE);
      Notify(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A click below the last item still takes focus but neither selects nor captures.
      SetFocus(hwnd);
      int index = ItemAt(hwnd, s, GET_Y_LPARAM(lp));
      if (index < 0) return 0;
      SetCapture(hwnd);
      s->mouseDown = true;
      bool shift = (wp & MK_SHIFT) != 0, ctrl = (wp & MK_CONTROL) != 0;
      // The second click of a double-click only notifies, because the first click already picked
      // the item.
      if (msg == WM_LBUTTONDOWN) UserPick(hwnd, s, index, shift, ctrl, true);
      if (msg == WM_LBUTTONDBLCLK) NotifyIf(hwnd, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Drags move the pick in single and extended lists, and extended drags act as shift picks
      // that grow a range from the anchor.
      if (s->mouseDown && mode() != Mode::Multiple) {
        int index = ItemAt(hwnd, s, GET_Y_LPARAM(lp));
        if (index >= 0 && index != s->caret) UserPick(hwnd, s, index, mode() == Mode::Extended, false, false);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (s->mouseDown) {
        s->mouseDown = false;
        // WM_CAPTURECHANGED means capture is already gone, so only the button-up releases it.
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN: {
      int vk = static_cast<int>(wp);
      if (Style(hwnd) & LBS_WANTKEYBOARDINPUT) {
        HWND parent = GetParent(hwnd);
        // The parent sees each key first. -2 means it handled the key, and a valid index picks
        // that item. Anything else, or having no parent, falls through to the default action.
        LRESULT answer = parent == 0 ? -1
                                     : SendMessageA(parent, WM_VKEYTOITEM,
                                                    MAKEWPARAM(static_cast<WORD>(vk), static_cast<WORD>(s->caret)),
                                                    static_cast<LPARAM>(hwnd));
        if (answer == -2) return 0;
        if (answer >= 0 && list.Valid(static_cast<int>(answer))) {
          UserPick(hwnd, s, static_cast<int>(answer), false, false, mode() == Mode::Multiple);
          return 0;
        }
      }
      KeyAction(hwnd, s, vk);
      return 0;
    }
    case WM_CHAR: {
      char c = static_cast<char>(wp & 0xFF);
      // Control characters and space are ignored here, since space acts in WM_KEYDOWN. Any other
      // character jumps to the next item after the caret that starts with it, wrapping round.
      if (static_cast<unsigned char>(c) < 0x20 || c == ' ') return 0;
      int index = list.Find(s->caret, std::string_view(&c, 1), false);
      if (index >= 0) UserPick(hwnd, s, index, false, false, false);
      return 0;
    }
    case WM_VSCROLL: {
      int page = VisibleCount(hwnd, s);
      switch (LOWORD(wp)) {
        case SB_LINEUP: SetTop(hwnd, s, s->top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, s, s->top + 1); break;
        case SB_PAGEUP: SetTop(hwnd, s, s->top - page); break;
        case SB_PAGEDOWN: SetTop(hwnd, s, s->top + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(hwnd, s, HIWORD(wp)); break;
        case SB_TOP: SetTop(hwnd, s, 0); break;
        // SetTop clamps every case, so passing the count lands on the last full page.
        case SB_BOTTOM: SetTop(hwnd, s, list.Count()); break;
        default: break;
      }
      return 0;
    }
    case WM_HSCROLL: {
      if (!s->wantsHScroll) return 0;
      int page = std::max(1, ClientWidth(hwnd));
      // A line step is half a row height, at least one pixel, and a page step is the client width.
      int line = std::max(1, ItemHeight(hwnd, s) / 2);
      switch (LOWORD(wp)) {
        case SB_LINELEFT: SetLeft(hwnd, s, s->left - line); break;
        case SB_LINERIGHT: SetLeft(hwnd, s, s->left + line); break;
        case SB_PAGELEFT: SetLeft(hwnd, s, s->left - page); break;
        case SB_PAGERIGHT: SetLeft(hwnd, s, s->left + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetLeft(hwnd, s, HIWORD(wp)); break;
        case SB_LEFT: SetLeft(hwnd, s, 0); break;
        case SB_RIGHT: SetLeft(hwnd, s, s->extent); break;
        default: break;
      }
      return 0;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const char* text = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
      // Add honours LBS_SORT. LB_INSERTSTRING places text at wp even in a sorted list, with -1
      // meaning the end. A null text pointer adds an empty entry.
      int index = msg == LB_ADDSTRING ? list.Add(text) : list.Insert(static_cast<int>(static_cast<intptr_t>(wp)), text);
      if (index < 0) return LB_ERR;
      // Saved indices at or after the new entry move down one, so they keep their items. In a list
      // that was empty, the caret stays at 0 on the new item.
      s->curSel = IndexAfterInsert(s->curSel, index);
      if (list.Count() > 1) s->caret = IndexAfterInsert(s->caret, index);
      UpdateScroll(hwnd, s);
      Repaint(hwnd, s, TRUE);
      return index;
    }
    case LB_DELETESTRING: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      int left = list.Remove(index);
      if (left < 0) return LB_ERR;
      AfterRemove(hwnd, s, index);
      UpdateScroll(hwnd, s);
      Repaint(hwnd, s, TRUE);
      return left;
    }
    case LB_RESETCONTENT:
      list.Clear();
      s->curSel = -1;
      s->caret = s->anchor = s->top = 0;
      UpdateScroll(hwnd, s);
      Repaint(hwnd, s, TRUE);
      return 0;
    case LB_GETCOUNT:
      return list.Count();
    case LB_GETTEXT:
      return list.CopyText(static_cast<int>(static_cast<intptr_t>(wp)), reinterpret_cast<char*>(lp));  // -1: LB_ERR
    case LB_GETTEXTLEN: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      return list.Valid(index) ? static_cast<LRESULT>(list.At(index).text.size()) : LB_ERR;
    }
    case LB_GETITEMDATA: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      return list.Valid(index) ? list.At(index).data : LB_ERR;
    }
    case LB_SETITEMDATA: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      if (!list.Valid(index)) return LB_ERR;
      list.At(index).data = lp;
      return TRUE;
    }
    case LB_SETCURSEL: {
      // Only single lists take this. -1 clears the selection and still returns LB_ERR.
      if (mode() != Mode::Single) return LB_ERR;
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      if (index == -1) {
        s->curSel = -1;
        Repaint(hwnd, s, TRUE);
        return LB_ERR;
      }
      if (!list.Valid(index)) return LB_ERR;
      s->curSel = s->caret = index;
      EnsureVisible(hwnd, s, index);
      Repaint(hwnd, s, TRUE);
      return index;
    }
    case LB_GETCURSEL:
      if (mode() == Mode::Single) return s->curSel;
      // Other lists report the caret, which is the focus item, not a selection.
      return list.Count() == 0 ? LB_ERR : s->caret;
    case LB_SETSEL: {
      if (mode() == Mode::Single) return LB_ERR;
      // lp is the index, with -1 meaning all, and wp selects or clears. Selecting also moves the
      // anchor. No LBN_SELCHANGE is sent for selections made by message.
      int index = static_cast<int>(lp);
      if (index == -1) {
        SelectRange(s, 0, list.Count() - 1, wp != 0);
      } else {
        if (!list.Valid(index)) return LB_ERR;
        list.At(index).selected = wp != 0;
        s->caret = index;
        if (wp != 0) s->anchor = index;
      }
      Repaint(hwnd, s, TRUE);
      return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (mode() == Mode::Single) return LB_ERR;
      int first, last;
      bool on = true;
      if (msg == LB_SELITEMRANGE) {
        // The low and high words of lp hold first and last, and wp picks on or off.
        first = LOWORD(static_cast<uintptr_t>(lp));
        last = HIWORD(static_cast<uintptr_t>(lp));
        on = wp != 0;
      } else {
        first = static_cast<int>(static_cast<intptr_t>(wp));
        last = static_cast<int>(lp);
        // EX clears when first is greater than last: wp 7 and lp 3 clear items 3..7.
        if (first > last) {
          std::swap(first, last);
          on = false;
        }
      }
      SelectRange(s, first, last, on);
      Repaint(hwnd, s, TRUE);
      return 0;
    }
    case LB_GETSEL: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      if (!list.Valid(index)) return LB_ERR;
      return IsSelected(hwnd, s, index) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (mode() == Mode::Single) return LB_ERR;
      int n = 0;
      for (int i = 0; i < list.Count(); ++i) n += list.At(i).selected ? 1 : 0;
      return n;
    }
    case LB_GETSELITEMS: {
      if (mode() == Mode::Single) return LB_ERR;
      int* out = reinterpret_cast<int*>(lp);
      int n = 0;
      // At most wp indices are written, in ascending order. A null buffer gets none and 0 is
      // returned.
      for (int i = 0; i < list.Count() && n < static_cast<int>(wp) && out != nullptr; ++i) {
        if (list.At(i).selected) out[n++] = i;
      }
      return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      const char* text = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
      // wp is the item to search after, with -1 meaning from the top. The search wraps round.
      int found = list.Find(static_cast<int>(static_cast<intptr_t>(wp)), text, msg == LB_FINDSTRINGEXACT);
      return found < 0 ? LB_ERR : found;
    }
    case LB_SELECTSTRING: {
      const char* text = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
      int found = list.Find(static_cast<int>(static_cast<intptr_t>(wp)), text, false);
      if (found < 0) return LB_ERR;
      // Single lists replace the selection, while others add a mark without clearing the rest.
      if (mode() == Mode::Single) s->curSel = found;
      else list.At(found).selected = true;
      s->caret = found;
      EnsureVisible(hwnd, s, found);
      Repaint(hwnd, s, TRUE);
      return found;
    }
    case LB_SETTOPINDEX: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      // An empty list accepts only index 0. The resulting top may be lower than asked, because
      // SetTop keeps the last page full.
      if (!list.Valid(index) && !(index == 0 && list.Count() == 0)) return LB_ERR;
      SetTop(hwnd, s, index);
      return 0;
    }
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETITEMHEIGHT: {
      int height = LOWORD(static_cast<uintptr_t>(lp));
      // Only the low word counts. The height stays fixed until the next font change resets it.
      if (height <= 0 || height > 255) return LB_ERR;
      s->itemHeight = height;
      UpdateScroll(hwnd, s);
      Repaint(hwnd, s, TRUE);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      return ItemHeight(hwnd, s);
    case LB_SETCARETINDEX: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      if (!list.Valid(index)) return LB_ERR;
      s->caret = index;
      EnsureVisible(hwnd, s, index);
      Repaint(hwnd, s, FALSE);
      return 0;
    }
    case LB_GETCARETINDEX:
      return s->caret;
    case LB_SETANCHORINDEX: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      if (!list.Valid(index)) return LB_ERR;
      s->anchor = index;
      return 0;
    }
    case LB_GETANCHORINDEX:
      return s->anchor;
    case LB_GETITEMRECT: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      RECT* out = reinterpret_cast<RECT*>(lp);
      if (!list.Valid(index) || out == nullptr) return LB_ERR;
      RECT r{};
      GetClientRect(hwnd, &r);
      int h = ItemHeight(hwnd, s);
      *out = RECT{0, (index - s->top) * h, r.right, (index - s->top + 1) * h};
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      int y = GET_Y_LPARAM(lp);
      RECT r{};
      GetClientRect(hwnd, &r);
      // The low word is the nearest item, and the high word is 1 outside the client area or past
      // the last item. With 10 items, 16-pixel rows and top 0, y = 200 gives item 9, outside.
      int index = s->top + std::max(y, 0) / ItemHeight(hwnd, s);
      bool outside = y < 0 || y >= r.bottom || index >= list.Count();
      index = std::clamp(index, 0, std::max(0, list.Count() - 1));
      return MAKELRESULT(static_cast<WORD>(index), outside ? 1 : 0);
    }
    case LB_SETTABSTOPS:
      // Stops are accepted but not stored; LBS_USETABSTOPS text expands tabs at DrawText's default
      // stops.
      return TRUE;
    case LB_SETHORIZONTALEXTENT:
      // Kept also without WS_HSCROLL, where it shows no bar and scrolls nothing.
      s->extent = std::clamp(static_cast<int>(static_cast<intptr_t>(wp)), 0, 0xFFFF);
      UpdateScroll(hwnd, s);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return s->extent;
    case LB_SETCOLUMNWIDTH:
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterListBoxClass() {
  // CS_DBLCLKS makes the window receive WM_LBUTTONDBLCLK, which becomes LBN_DBLCLK.
  RegisterControlClass(WC_LISTBOXA, &ControlProc<ListBoxState, ListBoxMessage>, CS_DBLCLKS | CS_PARENTDC, 0, -1);
}

}  // namespace ctl

// COMBOBOX: simple, drop-down (an EDIT child) and drop-down list. The list
// is the combo box's own state: when dropped, the window grows to the
// height it was created with and paints the list below its field, as the
// drop-down of a headless layer.
#include <algorithm>

#include "platform/user/ctl_controls.h"
#include "platform/user/ctl_list_model.h"
#include "platform/user/ctl_paint_util.h"
#include "platform/user/user_internal.h"

namespace ctl {
namespace {

struct ComboState : ControlBase {
  ListModel list;
  // -1 means no entry is selected.
  int curSel = -1;
  int hot = -1;          // the highlighted entry while dropped
  // Index of the first entry shown in the list area.
  int top = 0;
  bool dropped = false;
  bool focused = false;
  bool extendedUi = false;
  // The child EDIT of the simple and drop-down kinds; 0 for a drop-down list. Many handlers branch
  // on this to choose between the edit's text and the selected entry's text.
  HWND edit = 0;
  // 0 until first needed. It is then the item height plus 8, unless CB_SETITEMHEIGHT with -1 has
  // set it.
  int fieldHeight = 0;
  // Set at WM_CREATE to the created height minus the field, and at least one entry plus its frame.
  int listHeight = 0;    // below the field when dropped
  // While dropped: the list's height as it fits in the top-level window's
  // client area, and whether it opened above the field for want of room.
  int shownList = 0;
  bool above = false;
  // Minimum width of the window while dropped, set by CB_SETDROPPEDWIDTH.
  int droppedWidth = 0;
  int itemHeight = 0;
  // The width captured by Drop before widening; CloseUp restores it.
  int widthBeforeDrop = 0;
  void FontChanging(HWND, WPARAM wp, LPARAM lp) override {
    // Clears the cached entry height so the next use measures the new font, and passes the font on
    // to the edit.
    itemHeight = 0;
    if (edit != 0) SendMessageA(edit, WM_SETFONT, wp, lp);
  }
};

// The low two style bits select CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST.
UINT ComboKind(HWND hwnd) { return Style(hwnd) & 3; }

int ItemHeight(HWND hwnd, ComboState* s) {
  if (s->itemHeight > 0) return s->itemHeight;
  s->itemHeight = LineHeight(FontOf(hwnd, s));
  return s->itemHeight;
}

int FieldHeight(HWND hwnd, ComboState* s) {
  // For example, a 16-pixel line gives a 24-pixel field, leaving room for the sunken edge and
  // insets.
  if (s->fieldHeight <= 0) s->fieldHeight = ItemHeight(hwnd, s) + 8;
  return s->fieldHeight;
}

// The height placed by PlaceList while dropped; otherwise the full list height from creation.
int ShownList(ComboState* s) { return s->dropped ? s->shownList : s->listHeight; }
// Where the list and the field start in the combo window.
int ListTop(HWND hwnd, ComboState* s) { return s->dropped && s->above ? 0 : FieldHeight(hwnd, s); }
// When the list opens above, the window has moved up by shownList, so the field is drawn that far
// down inside it and stays where it was on screen.
int FieldTop(ComboState* s) { return s->dropped && s->above ? s->shownList : 0; }

int VisibleItems(HWND hwnd, ComboState* s) {
  // Two pixels are taken off for the one-pixel frame at the top and bottom, and at least one entry
  // is counted. For example, an 82-pixel list with 16-pixel entries gives 80 / 16 = 5.
  return std::max(1, (ShownList(s) - 2) / ItemHeight(hwnd, s));
}

// Moves the combo window within its parent by dy (the list opening above).
void ShiftWindow(HWND hwnd, int dy) {
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  POINT corner{wr.left, wr.top + dy};
  // The screen corner is converted to the parent's client coordinates, since SetWindowPos places a
  // child there.
  if (HWND parent = GetParent(hwnd)) ScreenToClient(parent, &corner);
  SetWindowPos(hwnd, 0, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The list's height and side: below the field when it fits in the client
// area of the top-level window; else above when there is more room there;
// either way shortened to what fits, at least one entry.
void PlaceList(HWND hwnd, ComboState* s) {
  s->above = false;
  s->shownList = s->listHeight;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  RECT client{}, field{};
  // Without a separate top-level window, or if either rectangle is unavailable, the list keeps its
  // full height below the field.
  if (top == 0 || top == hwnd || !GetClientRect(top, &client) || !GetWindowRect(hwnd, &field)) return;
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  OffsetRect(&client, origin.x, origin.y);
  // below is the room from the field's bottom to the top-level client bottom; overhead is the room
  // from the client top to the field's top.
  int below = client.bottom - field.bottom, overhead = field.top - client.top;
  if (s->listHeight <= below) return;
  int h = ItemHeight(hwnd, s);
  s->above = overhead > below;
  int room = s->above ? overhead : below;
  // Whole entries plus the frame. For example, with room 75 and h 16: (75 - 2) / 16 = 4 entries,
  // so 4 * 16 + 2 = 66. The result is at least h + 2 and never more than listHeight.
  int fits = std::max(0, (room - 2) / h) * h + 2;
  s->shownList = std::max(h + 2, std::min(s->listHeight, fits));
}

int Width(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r.right;
}

void PlaceEdit(HWND hwnd, ComboState* s) {
  if (s->edit == 0) return;
  // The edit sits 3 pixels inside the field's sunken edge and leaves the arrow's width free,
  // except on a simple combo. It follows FieldTop, so it moves down when the list opens above.
  int arrow = ComboKind(hwnd) == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL);
  MoveWindow(s->edit, 3, FieldTop(s) + 3, std::max(0, Width(hwnd) - arrow - 6), FieldHeight(hwnd, s) - 6, TRUE);
}

// The entry's text shown in the field (and in the window table).
void ShowSelection(HWND hwnd, ComboState* s) {
  // With no selection the field shows empty text. Without an edit the text goes to DefWindowProcA
  // directly, bypassing this control's WM_SETTEXT handler, which would search the list.
  std::string text = s->list.Valid(s->curSel) ? s->list.At(s->curSel).text : std::string();
  if (s->edit != 0) {
    SetWindowTextA(s->edit, text.c_str());
    SendMessageA(s->edit, EM_SETSEL, 0, -1);
  } else {
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void EnsureVisible(HWND hwnd, ComboState* s, int index) {
  if (index < 0) return;
  int visible = VisibleItems(hwnd, s);
  // Scrolls as little as possible. For example, with top 0, five visible entries and index 7, top
  // becomes 3. The clamp then keeps the view from scrolling past the last full page.
  if (index < s->top) s->top = index;
  else if (index >= s->top + visible) s->top = index - visible + 1;
  s->top = std::clamp(s->top, 0, std::max(0, s->list.Count() - visible));
}

void Drop(HWND hwnd, ComboState* s, bool user) {
  if (s->dropped || ComboKind(hwnd) == CBS_SIMPLE) return;
  if (user) Notify(hwnd, CBN_DROPDOWN);
  // PlaceList must run before dropped is set, because EnsureVisible then reads VisibleItems
  // through ShownList, which uses shownList only while dropped.
  PlaceList(hwnd, s);
  s->dropped = true;
  s->hot = s->curSel;
  EnsureVisible(hwnd, s, s->hot);
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  // The width is captured before the resize so CloseUp can restore it.
  s->widthBeforeDrop = wr.right - wr.left;
  int width = std::max(s->widthBeforeDrop, s->droppedWidth);
  // When the list opens above, the window moves up by the list's height before it grows, so the
  // field keeps its place on screen.
  if (s->above) ShiftWindow(hwnd, -s->shownList);
  // The open list lies over the controls beneath it: they must not paint
  // over it (the parent repaints them all as the combo box grows).
  user::SetDrawnOverSiblings(hwnd, true);
  // HWND_TOP raises the combo above its siblings. The height becomes field plus placed list, and
  // the width is at least droppedWidth.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, width, FieldHeight(hwnd, s) + s->shownList, SWP_NOMOVE | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Closes the list; ok tells whether the user's choice stands.
void CloseUp(HWND hwnd, ComboState* s, bool user, bool ok) {
  if (!s->dropped) return;
  // The side and height are copied before they are cleared, because moving the window back down
  // needs the height it was shifted by.
  bool wasAbove = s->above;
  int shifted = s->shownList;
  s->dropped = false;
  s->above = false;
  user::SetDrawnOverSiblings(hwnd, false);
  HWND parent = GetParent(hwnd);
  if (wasAbove) ShiftWindow(hwnd, shifted);
  SetWindowPos(hwnd, 0, 0, 0, s->widthBeforeDrop, FieldHeight(hwnd, s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The parent repaints so the siblings the list covered show again.
  if (parent != 0) InvalidateRect(parent, nullptr, TRUE);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Notifications go out only for user actions; CB_SHOWDROPDOWN closes silently.
  if (user) {
    Notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    Notify(hwnd, CBN_CLOSEUP);
  }
}

// A user's choice of an entry: the field follows and the parent hears of
// the change.
void UserSelect(HWND hwnd, ComboState* s, int index) {
  // An invalid index is ignored. The highlight follows the choice, and CBN_SELCHANGE is sent only
  // when the selection really moves.
  if (!s->list.Valid(index)) return;
  bool changed = index != s->curSel;
  s->curSel = index;
  s->hot = index;
  ShowSelection(hwnd, s);
  if (changed) Notify(hwnd, CBN_SELCHANGE);
}

void PaintItems(HDC hdc, HWND hwnd, ComboState* s, const RECT& area) {
  FillRect(hdc, &area, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(hdc, &area, GetSysColorBrush(COLOR_WINDOWFRAME));
  int h = ItemHeight(hwnd, s);
  for (int i = s->top; i < s->list.Count(); ++i) {
    int y = area.top + 1 + (i - s->top) * h;
    // An entry that would cross the bottom frame pixel is not drawn, so only whole entries appear.
    if (y + h > area.bottom - 1) break;
    RECT item{area.left + 1, y, area.right - 1, y + h};
    bool hot = i == s->hot;
    if (hot) FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text{item.left + 2, item.top, item.right, item.bottom};
    const std::string& t = s->list.At(i).text;
    DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

void Paint(HWND hwnd, ComboState* s) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  FontScope font(hdc, FontOf(hwnd, s));
  SetBkMode(hdc, TRANSPARENT);
  int fh = FieldHeight(hwnd, s);
  bool enabled = IsWindowEnabled(hwnd) != 0;
  if (s->dropped && s->above) {
    // The list above, the field below it: the field is drawn at its place.
    RECT area{0, 0, client.right, s->shownList};
    PaintItems(hdc, hwnd, s, area);
    // The viewport origin moves down by the list's height, so the field code below draws at y = 0
    // as usual. Cutting client.bottom to fh keeps the field at its own height.
    OffsetViewportOrgEx(hdc, 0, s->shownList, nullptr);
    client.bottom = fh;
  }
  // A drop-down list, or any disabled combo, asks the parent for static colours; an editable field
  // asks for edit colours.
  HBRUSH back = AskColours(hwnd, hdc, (ComboKind(hwnd) == CBS_DROPDOWNLIST || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  RECT field{0, 0, client.right, std::min(fh, static_cast<int>(client.bottom))};
  if (ComboKind(hwnd) == CBS_SIMPLE) field.right = client.right;
  // A drop-down list field is filled with the window colour whatever brush the parent returns.
  FillRect(hdc, &field, ComboKind(hwnd) == CBS_DROPDOWNLIST ? GetSysColorBrush(COLOR_WINDOW) : back);
  RECT edge = field;
  DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
  int arrow = GetSystemMetrics(SM_CXVSCROLL);
  if (ComboKind(hwnd) != CBS_SIMPLE) {
    // The arrow button is inset 2 pixels inside the field edge and is one scroll-bar width wide.
    // It is drawn sunken while the list is open.
    RECT button{field.right - 2 - arrow, 2, field.right - 2, field.bottom - 2};
    FillRect(hdc, &button, GetSysColorBrush(COLOR_BTNFACE));
    RECT be = button;
    DrawEdge(hdc, &be, s->dropped ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    COLORREF mark = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int k = 0; k < 4; ++k) {
      // Four rows, each one pixel lower and two pixels narrower: widths 7, 5, 3 and 1 form a down
      // arrow.
      RECT line{cx - 3 + k, cy - 1 + k, cx + 4 - k, cy + k};
      FillColour(hdc, line, mark);
    }
  }
  // A drop-down list has no edit, so the combo draws the selected text itself. It is highlighted
  // and framed for focus only while focused and closed.
  if (ComboKind(hwnd) == CBS_DROPDOWNLIST && s->list.Valid(s->curSel)) {
    RECT text{3, 3, field.right - arrow - 4, field.bottom - 3};
    if (s->focused && !s->dropped) {
      FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    }
    RECT inner{text.left + 2, text.top, text.right, text.bottom};
    const std::string& t = s->list.At(s->curSel).text;
    DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &inner, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (s->focused && !s->dropped) DrawFocusRect(hdc, &text);
  }
  // The list is drawn below the field when dropped below, and always for a simple combo.
  if ((s->dropped && !s->above) || ComboKind(hwnd) == CBS_SIMPLE) {
    RECT area{0, fh, client.right, client.bottom};
    if (area.bottom > area.top) PaintItems(hdc, hwnd, s, area);
  }
  EndPaint(hwnd, &ps);
}

bool InList(HWND hwnd, ComboState* s, int y) {
  int listTop = ListTop(hwnd, s);
  // A simple combo's list has no lower limit here; it runs to the bottom of the window.
  return y >= listTop && (ComboKind(hwnd) == CBS_SIMPLE || y < listTop + ShownList(s));
}

int ItemAtY(HWND hwnd, ComboState* s, int y) {
  int listTop = ListTop(hwnd, s);
  if (y < listTop + 1 || !InList(hwnd, s, y)) return -1;
  // Skips the top frame pixel. For example, with listTop 24, h 16, top 2 and y 45: 2 + (45 - 24 -
  // 1) / 16 = 3. A row past the last entry gives -1.
  int index = s->top + (y - listTop - 1) / ItemHeight(hwnd, s);
  return s->list.Valid(index) ? index : -1;
}

void KeyDown(HWND hwnd, ComboState* s, int vk) {
  bool alt = GetKeyState(VK_MENU) < 0;
  // F4, Alt+Up and Alt+Down toggle the list. Enter accepts and Escape cancels, but only while the
  // list is open.
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (s->dropped) CloseUp(hwnd, s, true, true);
    else Drop(hwnd, s, true);
    return;
  }
  if (s->dropped && vk == VK_RETURN) {
    CloseUp(hwnd, s, true, true);
    return;
  }
  if (s->dropped && vk == VK_ESCAPE) {
    CloseUp(hwnd, s, true, false);
    return;
  }
  int n = s->list.Count();
  if (n == 0) return;
  // Moves from the highlighted entry while open and from the selection while closed. Page Up and
  // Page Down step a visible page when open and one entry when closed.
  int from = s->dropped ? s->hot : s->curSel;
  int target;
  int page = s->dropped ? VisibleItems(hwnd, s) : 1;
  switch (vk) {
    // Up or Left with no current entry lands on entry 0.
    case VK_UP: case VK_LEFT: target = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: case VK_RIGHT: target = from + 1; break;
    case VK_PRIOR: target = from - page; break;
    case VK_NEXT: target = from + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    default: return;
  }
  // Every move is clamped to the list and selects at once, sending CBN_SELCHANGE even while the
  // list is open.
  target = std::clamp(target, 0, n - 1);
  if (s->dropped) EnsureVisible(hwnd, s, target);
  UserSelect(hwnd, s, target);
}

LRESULT FindText(const ListModel& list, WPARAM wp, LPARAM lp, bool exact) {
  // A null string is searched as empty. wp gives the start index passed to Find, and a miss
  // returns CB_ERR.
  const char* text = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
  int found = list.Find(static_cast<int>(static_cast<intptr_t>(wp)), text, exact);
  return found < 0 ? CB_ERR : found;
}

LRESULT ComboMessage(HWND hwnd, ComboState* s, UINT msg, WPARAM wp, LPARAM lp) {
  ListModel& list = s->list;
  switch (msg) {
    case WM_NCCREATE:
      // The sort flag is set before any entry can be added.
      list.sorted = (Style(hwnd) & CBS_SORT) != 0;
      // The scroll-bar styles of a combo box belong to its list: the field
      // itself never shows bars of its own.
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(Style(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // cs->cy is the full created height, list included. For example, cy 150 with a 24-pixel
      // field leaves a 126-pixel list.
      int full = cs != nullptr ? cs->cy : 0;
      int fh = FieldHeight(hwnd, s);
      s->listHeight = std::max(full - fh, ItemHeight(hwnd, s) + 2);
      if (ComboKind(hwnd) != CBS_DROPDOWNLIST) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (Style(hwnd) & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
        if (Style(hwnd) & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
        // The edit's initial position and size are placeholders; PlaceEdit sets the real ones at
        // once.
        s->edit = CreateWindowExA(0, WC_EDITA, "", editStyle, 3, 3, 10, 10, hwnd,
                                  static_cast<HMENU>(kComboEditId), cs != nullptr ? cs->hInstance : 0, nullptr);
        PlaceEdit(hwnd, s);
      }
      // Non-simple combos shrink to the field; Drop grows them by listHeight again. A simple combo
      // keeps its full height and always shows its list.
      if (ComboKind(hwnd) != CBS_SIMPLE && full > fh) {
        SetWindowPos(hwnd, 0, 0, 0, cs->cx, fh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_SIZE:
      PlaceEdit(hwnd, s);
      return 0;
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      // While dropped the combo wants every key, so Enter and Escape reach KeyDown instead of the
      // dialog manager.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? UINT{DLGC_WANTALLKEYS} : 0u);
    case WM_ENABLE:
      if (s->edit != 0) EnableWindow(s->edit, wp != 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      if (s->edit != 0) {
        // With an edit, focus passes to it, and the combo's focused state follows EN_SETFOCUS and
        // EN_KILLFOCUS instead.
        SetFocus(s->edit);
        return 0;
      }
      s->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Focus moving to the combo's own edit is not a loss of focus for the combo.
      if (s->edit != 0 && static_cast<HWND>(wp) == s->edit) return 0;
      if (s->dropped) CloseUp(hwnd, s, true, false);
      s->focused = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_COMMAND:
      if (s->edit != 0 && static_cast<HWND>(lp) == s->edit) {
        switch (HIWORD(wp)) {
          case EN_SETFOCUS:
            s->focused = true;
            SendMessageA(s->edit, EM_SETSEL, 0, -1);
            Notify(hwnd, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS:
            if (s->dropped) CloseUp(hwnd, s, true, false);
            s->focused = false;
            // No CBN_KILLFOCUS is sent when focus has gone back to the combo window itself.
            if (GetFocus() != hwnd) Notify(hwnd, CBN_KILLFOCUS);
            break;
          case EN_UPDATE:
            Notify(hwnd, CBN_EDITUPDATE);
            break;
          case EN_CHANGE: {
            std::string text = WindowText(s->edit);
            // The edit's text is mirrored into the combo's window text through DefWindowProcA,
            // bypassing this control's WM_SETTEXT handler.
            DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            Notify(hwnd, CBN_EDITCHANGE);
            break;
          }
          default:
            break;
        }
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      if ((s->dropped || ComboKind(hwnd) == CBS_SIMPLE) && InList(hwnd, s, y)) {
        int index = ItemAtY(hwnd, s, y);
        // A click on the frame or below the last entry does nothing.
        if (index < 0) return 0;
        UserSelect(hwnd, s, index);
        // A simple combo stays as it is and reports the end of selection; a drop-down closes and
        // accepts.
        if (ComboKind(hwnd) == CBS_SIMPLE) {
          if (msg == WM_LBUTTONDBLCLK) Notify(hwnd, CBN_DBLCLK);
          Notify(hwnd, CBN_SELENDOK);
        } else {
          CloseUp(hwnd, s, true, true);
        }
        return 0;
      }
      SetFocus(hwnd);
      // The arrow zone is the rightmost scroll-bar width plus 2 pixels of the field.
      bool onArrow = x >= Width(hwnd) - 2 - GetSystemMetrics(SM_CXVSCROLL);
      // A drop-down list toggles on a click anywhere outside the open list; a drop-down toggles
      // only on the arrow; a simple combo only takes focus.
      if (ComboKind(hwnd) == CBS_DROPDOWNLIST || (ComboKind(hwnd) == CBS_DROPDOWN && onArrow)) {
        if (s->dropped) CloseUp(hwnd, s, true, true);
        else Drop(hwnd, s, true);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dropped) {
        int index = ItemAtY(hwnd, s, GET_Y_LPARAM(lp));
        // Hovering moves only the highlight; the selection changes on a click.
        if (index >= 0 && index != s->hot) {
          s->hot = index;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, s, static_cast<int>(wp));
      return 0;
    case WM_CHAR: {
      // Editable kinds type into their edit. Control characters below 0x20 are ignored, and any
      // other character runs a non-exact search starting from the current selection.
      if (s->edit != 0) return 0;
      char c = static_cast<char>(wp & 0xFF);
      if (static_cast<unsigned char>(c) < 0x20) return 0;
      int found = list.Find(s->curSel, std::string_view(&c, 1), false);
      if (found >= 0) UserSelect(hwnd, s, found);
      return 0;
    }
    case WM_SETTEXT: {
      const char* text = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
      // Editable kinds take any text. A drop-down list accepts only text that exactly matches an
      // entry, and selects that entry; otherwise it returns CB_ERR and nothing changes.
      if (s->edit != 0) {
        SetWindowTextA(s->edit, text);
        DefWindowProcA(hwnd, WM_SETTEXT, 0, lp);
        return TRUE;
      }
      int found = list.Find(-1, text, true);
      if (found < 0) return CB_ERR;
      s->curSel = found;
      ShowSelection(hwnd, s);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      // The text comes from the edit or from the selected entry, not from the stored window text.
      std::string text = s->edit != 0 ? WindowText(s->edit)
                                      : (list.Valid(s->curSel) ? list.At(s->curSel).text : std::string());
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      return CopyOut(text, reinterpret_cast<char*>(lp), wp);
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const char* text = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
      int index = msg == CB_ADDSTRING ? list.Add(text) : list.Insert(static_cast<int>(static_cast<intptr_t>(wp)), text);
      // A negative index from the list model becomes CB_ERR. Otherwise the selection and the
      // highlight are re-indexed against the new entry's position.
      if (index < 0) return CB_ERR;
      s->curSel = IndexAfterInsert(s->curSel, index);
      s->hot = IndexAfterInsert(s->hot, index);
      InvalidateRect(hwnd, nullptr, FALSE);
      return index;
    }
    case CB_DELETESTRING: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      int left = list.Remove(index);
      // Remove returns the count left, or a negative value for a bad index.
      if (left < 0) return CB_ERR;
      bool lost = s->curSel == index;
      s->curSel = IndexAfterRemove(s->curSel, index);
      s->hot = IndexAfterRemove(s->hot, index);
      s->top = std::clamp(s->top, 0, std::max(0, list.Count() - 1));
      // Only a drop-down list must refresh its field when the selected entry goes; an edit keeps
      // its typed text.
      if (lost && s->edit == 0) ShowSelection(hwnd, s);
      InvalidateRect(hwnd, nullptr, FALSE);
      return left;
    }
    case CB_RESETCONTENT:
      list.Clear();
      s->curSel = s->hot = -1;
      s->top = 0;
      // Clearing the list also clears the field's text.
      ShowSelection(hwnd, s);
      return CB_OKAY;
    case CB_GETCOUNT:
      return list.Count();
    case CB_GETLBTEXT:
      return list.CopyText(static_cast<int>(static_cast<intptr_t>(wp)), reinterpret_cast<char*>(lp));  // -1: CB_ERR
    case CB_GETLBTEXTLEN: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      return list.Valid(index) ? static_cast<LRESULT>(list.At(index).text.size()) : LRESULT{CB_ERR};
    }
    case CB_GETITEMDATA: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      return list.Valid(index) ? list.At(index).data : LRESULT{CB_ERR};
    }
    case CB_SETITEMDATA: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      if (!list.Valid(index)) return CB_ERR;
      list.At(index).data = lp;
      return TRUE;
    }
    case CB_SETCURSEL: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      // -1 clears the selection, and it also returns CB_ERR.
      if (index != -1 && !list.Valid(index)) return CB_ERR;
      s->curSel = s->hot = index;
      if (s->dropped) EnsureVisible(hwnd, s, index);
      ShowSelection(hwnd, s);
      return index == -1 ? CB_ERR : index;
    }
    case CB_GETCURSEL:
      return s->curSel;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return FindText(list, wp, lp, msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      LRESULT found = FindText(list, wp, lp, false);
      if (found == CB_ERR) return CB_ERR;
      // The selection is set without CBN_SELCHANGE.
      s->curSel = s->hot = static_cast<int>(found);
      ShowSelection(hwnd, s);
      return found;
    }
    case CB_LIMITTEXT:
      if (s->edit != 0) SendMessageA(s->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (s->edit == 0) return CB_ERR;
      return SendMessageA(s->edit, EM_GETSEL, wp, lp);
    case CB_SETEDITSEL:
      if (s->edit == 0) return CB_ERR;
      // The low word of lp is the start and the high word the end. Both are sign-extended, so
      // 0xFFFF arrives at EM_SETSEL as -1.
      SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))))),
                   static_cast<LPARAM>(static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp)))));
      return TRUE;
    case CB_SHOWDROPDOWN:
      // Opening or closing from code sends no notifications.
      if (wp != 0) Drop(hwnd, s, false);
      else CloseUp(hwnd, s, false, true);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      RECT* out = reinterpret_cast<RECT*>(lp);
      if (out == nullptr) return CB_ERR;
      RECT wr{};
      GetWindowRect(hwnd, &wr);
      int fh = FieldHeight(hwnd, s);
      int list = s->dropped ? s->shownList : s->listHeight;
      *out = RECT{wr.left, wr.top, wr.left + std::max<int>(wr.right - wr.left, s->droppedWidth), wr.top + fh + list};
      return TRUE;
    }
    case CB_SETDROPPEDWIDTH:
      s->droppedWidth = static_cast<int>(wp);
      // Reports the effective width, never less than the current client width.
      return std::max(s->droppedWidth, Width(hwnd));
    case CB_GETDROPPEDWIDTH:
      return std::max(s->droppedWidth, Width(hwnd));
    case CB_SETITEMHEIGHT: {
      int height = static_cast<int>(lp);
      // Heights 1 to 255 are accepted. wp -1 sets the field height (plus 8 for the edge) and
      // resizes the window if closed; any other wp sets the entry height.
      if (height <= 0 || height > 255) return CB_ERR;
      if (static_cast<intptr_t>(wp) == -1) {
        s->fieldHeight = height + 8;
        if (!s->dropped) SetWindowPos(hwnd, 0, 0, 0, Width(hwnd), s->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PlaceEdit(hwnd, s);
      } else {
        s->itemHeight = height;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case CB_GETITEMHEIGHT:
      // Subtracts the 8 pixels added when the field height was set, so the value set is the value
      // returned.
      return static_cast<intptr_t>(wp) == -1 ? FieldHeight(hwnd, s) - 8 : ItemHeight(hwnd, s);
    case CB_SETEXTENDEDUI:
      s->extendedUi = wp != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return s->extendedUi ? TRUE : FALSE;
    case CB_GETTOPINDEX:
      return s->top;
    case CB_SETTOPINDEX: {
      int index = static_cast<int>(static_cast<intptr_t>(wp));
      if (!list.Valid(index)) return CB_ERR;
      // The clamp keeps the last page full, so a late index may become a smaller top.
      s->top = std::clamp(index, 0, std::max(0, list.Count() - VisibleItems(hwnd, s)));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterComboBoxClass() {
  RegisterControlClass(WC_COMBOBOXA, &ControlProc<ComboState, ComboMessage>, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0, -1);
}

// The top entry shown while dropped and where an entry sits (input entries
// click on it).
bool ComboItemPoint(HWND hwnd, int index, POINT* at) {
  // Scrolls the entry into view if needed, then gives a client point one third across and in the
  // middle of the entry's row. For example, with width 120, listTop 24, h 16, top 0 and index 2,
  // the point is (40, 24 + 1 + 32 + 8 = 65).
  auto* s = Find<ComboState>(hwnd);
  if (s == nullptr || !s->list.Valid(index)) return false;
  if (index < s->top || index >= s->top + VisibleItems(hwnd, s)) {
    s->top = std::clamp(index, 0, std::max(0, s->list.Count() - VisibleItems(hwnd, s)));
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  int h = ItemHeight(hwnd, s);
  *at = POINT{std::max(1, Width(hwnd) / 3), ListTop(hwnd, s) + 1 + (index - s->top) * h + h / 2};
  return true;
}

}  // namespace ctl

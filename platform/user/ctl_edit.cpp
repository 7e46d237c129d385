// EDIT: single- and multi-line text fields over EditModel.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/ctl_controls.h"
#include "platform/user/ctl_edit_model.h"
#include "platform/user/ctl_paint_util.h"

namespace ctl {
namespace {

// Per-window edit state made at WM_NCCREATE. The text, caret and selection live in model, and the
// other fields track focus, the mouse drag, a half-typed double-byte character, scrolling, one
// undo snapshot and the modified flag.
struct EditState : ControlBase {
  EditModel model;
  bool focused = false;
  bool selecting = false;  // left button held
  int pendingLead = -1;    // lead byte of a character whose trail has not come yet
  // 0 shows the text itself; any other value masks each character with it.
  char passwordChar = 0;
  int scrollX = 0;         // pixels scrolled off on the left
  // Index of the top visible line; only multi-line fields use it.
  int firstLine = 0;
  // The whole text before the last edit. Undo swaps it with the current text, so a second undo
  // redoes.
  std::string undoText;
  bool canUndo = false;
  bool modified = false;
  // Pixel gaps inside the client edges, set by EM_SETMARGINS.
  WORD leftMargin = 1, rightMargin = 1;
};

// Reads the live style on each call, so a style change takes effect without touching the state.
bool Multi(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }

// The text shown: the password character once per character.
std::string Shown(const EditState* s, std::string_view text) {
  if (s->passwordChar == 0) return std::string(text);
  size_t chars = 0;
  // Counts characters, not bytes. 'A' plus one double-byte character is 3 bytes and shows as two
  // mask characters.
  for (size_t p = 0; p < text.size(); p += CharLenAt(text, p)) ++chars;
  return std::string(chars, s->passwordChar);
}

// Keeps the window table's copy of the text (what other processes read);
// a password field leaves it empty.
void Publish(HWND hwnd, EditState* s) {
  // Calling DefWindowProcA directly stores the window text without going through EditMessage's own
  // WM_SETTEXT case, which would reset undo, scrolling and the modified flag.
  const char* text = s->passwordChar != 0 ? "" : s->model.Text().c_str();
  DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// After a user's edit: EN_UPDATE before it is shown, EN_CHANGE after.
void UserChanged(HWND hwnd, EditState* s) {
  // Publishing first means the window text is already current when the parent receives either
  // notification.
  Publish(hwnd, s);
  Notify(hwnd, EN_UPDATE);
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, EN_CHANGE);
}

// The snapshot is taken before an edit is tried, whether or not the edit then changes anything.
void RememberUndo(EditState* s) {
  s->undoText = s->model.Text();
  s->canUndo = true;
}

// When ReplaceSel reports cut, EN_MAXTEXT follows the change notifications, and it is sent even
// when no byte was inserted.
void InsertTyped(HWND hwnd, EditState* s, std::string_view text) {
  RememberUndo(s);
  bool cut = false;
  if (s->model.ReplaceSel(text, &cut)) {
    s->modified = true;
    UserChanged(hwnd, s);
  }
  if (cut) Notify(hwnd, EN_MAXTEXT);
}

void TypeChar(HWND hwnd, EditState* s, unsigned char c) {
  DWORD style = Style(hwnd);
  bool multi = (style & ES_MULTILINE) != 0;
  // WM_CHAR brings a double-byte character as two messages. A pending lead pairs with this byte
  // only if it is in 0x40–0xFC and not 0x7F; otherwise the lead is dropped and this byte is
  // handled on its own below.
  if (s->pendingLead >= 0) {
    int lead = s->pendingLead;
    s->pendingLead = -1;
    if (c >= 0x40 && c <= 0xFC && c != 0x7F) {
      // The lead is already cleared, so a refused pair leaves nothing pending.
      if ((style & (ES_READONLY | ES_NUMBER)) != 0) return;
      char pair[2] = {static_cast<char>(lead), static_cast<char>(c)};
      InsertTyped(hwnd, s, std::string_view(pair, 2));
      return;
    }
  }
  // Nothing is inserted until the trail arrives.
  if (Kernel_IsLeadByte(c)) {
    s->pendingLead = c;
    return;
  }
  // Backspace.
  if (c == 0x08) {
    if (style & ES_READONLY) return;
    RememberUndo(s);
    if (s->model.DeleteBack()) {
      s->modified = true;
      UserChanged(hwnd, s);
    }
    return;
  }
  // Enter inserts CRLF only in a writable multi-line field; single-line fields ignore it.
  if (c == '\r' || c == '\n') {
    if (!multi || (style & ES_READONLY)) return;
    InsertTyped(hwnd, s, "\r\n");
    return;
  }
  if (c == '\t') {
    if (!multi || (style & ES_READONLY)) return;
    InsertTyped(hwnd, s, "\t");
    return;
  }
  if (c == 0x01) {  // Ctrl+A
    s->model.SelectAll();
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  // Other control characters and DEL are ignored.
  if (c < 0x20 || c == 0x7F) return;
  if (style & ES_READONLY) return;
  if ((style & ES_NUMBER) && (c < '0' || c > '9')) return;
  // If both case styles are set, the upper-case fold runs first and the lower-case fold then
  // reverses it, so lower case wins.
  if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  char one = static_cast<char>(c);
  InsertTyped(hwnd, s, std::string_view(&one, 1));
}

// Caret keys. Shift extends the selection.
bool MoveKey(HWND hwnd, EditState* s, int vk) {
  // column is a byte offset within the caret's line, kept for Up and Down: a caret at byte 25 on a
  // line starting at 20 has column 5.
  bool extend = GetKeyState(VK_SHIFT) < 0;
  EditModel& m = s->model;
  size_t pos = m.Caret();
  int line = m.LineFromChar(pos);
  long long lineStart = m.LineIndex(line);
  size_t column = pos - static_cast<size_t>(lineStart < 0 ? 0 : lineStart);
  switch (vk) {
    case VK_LEFT:
      // Without Shift, Left and Right collapse a selection to its start or end instead of moving
      // past it.
      pos = (!extend && m.HasSelection()) ? m.SelStart() : m.PrevChar(pos);
      break;
    case VK_RIGHT:
      pos = (!extend && m.HasSelection()) ? m.SelEnd() : m.NextChar(pos);
      break;
    case VK_HOME:
      pos = static_cast<size_t>(lineStart < 0 ? 0 : lineStart);
      if (GetKeyState(VK_CONTROL) < 0) pos = 0;
      break;
    case VK_END:
      pos = static_cast<size_t>(lineStart < 0 ? 0 : lineStart) + m.Line(line).size();
      if (GetKeyState(VK_CONTROL) < 0) pos = m.Text().size();
      break;
    case VK_UP:
    case VK_DOWN: {
      // Single-line fields return false so the key is left unhandled.
      if (!Multi(hwnd)) return false;
      int target = line + (vk == VK_UP ? -1 : 1);
      // On the first or last line the key is consumed without moving.
      if (target < 0 || target >= m.LineCount()) return true;
      long long start = m.LineIndex(target);
      // The same byte column on the target line, clamped to its length: column 7 onto a 4-byte
      // line lands at that line's end.
      pos = static_cast<size_t>(start) + std::min(column, m.Line(target).size());
      break;
    }
    default:
      return false;
  }
  m.MoveCaret(pos, extend);
  InvalidateRect(hwnd, nullptr, FALSE);
  return true;
}

// The byte index nearest to x on a line (x in the line's own pixels).
size_t IndexAtX(HDC hdc, const EditState* s, std::string_view line, int x) {
  // Each prefix is measured through Shown so that masked text measures as drawn. The result is the
  // start of the first character whose midpoint lies right of x, else the line end. With 8-pixel
  // characters and x = 11, the first midpoint is 4 and the second is (8 + 16) / 2 = 12, so byte 1
  // is returned.
  size_t best = 0;
  int prevWidth = 0;
  for (size_t p = 0; p < line.size();) {
    size_t next = p + CharLenAt(line, p);
    std::string shown = Shown(s, line.substr(0, next));
    int w = TextWidth(hdc, shown);
    if (x < (prevWidth + w) / 2) return p;
    prevWidth = w;
    p = next;
    best = p;
  }
  return best;
}

size_t IndexFromPoint(HWND hwnd, EditState* s, int x, int y) {
  MeasureDC measure(FontOf(hwnd, s));
  HDC hdc = measure.dc();
  if (hdc == 0) return s->model.Caret();
  int lh = std::max(TextHeight(hdc), 1);
  const EditModel& m = s->model;
  int line = Multi(hwnd) ? std::clamp(s->firstLine + std::max(y, 0) / lh, 0, m.LineCount() - 1) : 0;
  long long start = m.LineIndex(line);
  std::string_view text = m.Line(line);
  return static_cast<size_t>(start < 0 ? 0 : start) + IndexAtX(hdc, s, text, x + s->scrollX - s->leftMargin);
}

// Draws one line with the selection [selFrom, selTo) (indices inside the line).
void DrawLine(HDC hdc, const EditState* s, std::string_view line, int x, int y, size_t selFrom, size_t selTo,
              COLORREF text) {
  // Each piece is masked on its own, and x advances by measured widths, so the highlight starts
  // exactly where the plain prefix ends.
  std::string pre = Shown(s, line.substr(0, selFrom));
  std::string mid = Shown(s, line.substr(selFrom, selTo - selFrom));
  std::string post = Shown(s, line.substr(selTo));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, text);
  if (!pre.empty()) TextOutA(hdc, x, y, pre.data(), static_cast<int>(pre.size()));
  x += TextWidth(hdc, pre);
  if (!mid.empty()) {
    int w = TextWidth(hdc, mid);
    RECT r{x, y, x + w, y + TextHeight(hdc)};
    FillColour(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutA(hdc, x, y, mid.data(), static_cast<int>(mid.size()));
    SetTextColor(hdc, text);
    x += w;
  }
  if (!post.empty()) TextOutA(hdc, x, y, post.data(), static_cast<int>(post.size()));
}

void Paint(HWND hwnd, EditState* s) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  DWORD style = Style(hwnd);
  RECT r{};
  GetClientRect(hwnd, &r);
  // Read-only or disabled fields ask with WM_CTLCOLORSTATIC and get button-face defaults; writable
  // enabled ones ask with WM_CTLCOLOREDIT.
  bool greyed = (style & ES_READONLY) != 0 || !IsWindowEnabled(hwnd);
  HBRUSH back = AskColours(hwnd, hdc, greyed ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(hdc, &r, back);
  FontScope font(hdc, FontOf(hwnd, s));
  // Read after AskColours, so a colour the parent set on hdc is used for enabled text.
  COLORREF textColour = IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  const EditModel& m = s->model;
  int lh = std::max(TextHeight(hdc), 1);
  // A hidden selection sets both ends to 0, which clips to an empty range on every line.
  bool showSel = s->focused || (style & ES_NOHIDESEL) != 0;
  size_t selStart = showSel ? m.SelStart() : 0, selEnd = showSel ? m.SelEnd() : 0;
  int width = r.right - s->leftMargin - s->rightMargin;
  // Keep the caret in view.
  int caretLine = m.LineFromChar(m.Caret());
  long long caretLineStart = m.LineIndex(caretLine);
  size_t caretCol = m.Caret() - static_cast<size_t>(caretLineStart < 0 ? 0 : caretLineStart);
  int caretX = TextWidth(hdc, Shown(s, m.Line(caretLine).substr(0, caretCol)));
  // Scrolling changes only here, during paint. With width 100, caretX 150 and scrollX 0, 150 > 99
  // sets scrollX to 51, so the caret sits in the last pixel column.
  if (caretX - s->scrollX > width - 1) s->scrollX = caretX - width + 1;
  if (caretX < s->scrollX) s->scrollX = caretX;
  // At least one line is counted, and firstLine moves only as far as needed to contain the caret
  // line.
  int visibleLines = std::max(1, r.bottom / lh);
  if (Multi(hwnd)) {
    if (caretLine < s->firstLine) s->firstLine = caretLine;
    if (caretLine >= s->firstLine + visibleLines) s->firstLine = caretLine - visibleLines + 1;
  }
  int count = m.LineCount();
  for (int line = Multi(hwnd) ? s->firstLine : 0; line < count; ++line) {
    // Multi-line rows count down from firstLine; the single line is centred vertically at
    // (r.bottom - lh) / 2.
    int y = (line - (Multi(hwnd) ? s->firstLine : 0)) * lh + (Multi(hwnd) ? 0 : std::max(0, (r.bottom - lh) / 2));
    if (y >= r.bottom) break;
    std::string_view text = m.Line(line);
    size_t start = static_cast<size_t>(m.LineIndex(line));
    // The selection is clipped to this line and made relative to its start.
    size_t from = std::clamp(selStart, start, start + text.size()) - start;
    size_t to = std::clamp(selEnd, start, start + text.size()) - start;
    int x = s->leftMargin - s->scrollX;
    // Alignment applies only when the text is narrower than the field; style & 3 holds the
    // ES_LEFT, ES_CENTER and ES_RIGHT bits.
    if (!Multi(hwnd)) {
      int full = TextWidth(hdc, Shown(s, text));
      if (full < width) {
        if ((style & 3) == ES_CENTER) x = s->leftMargin + (width - full) / 2;
        else if ((style & 3) == ES_RIGHT) x = s->leftMargin + width - full;
      }
    }
    DrawLine(hdc, s, text, x, y, from, to, textColour);
    // The caret is a one-pixel bar, drawn only with focus and no selection.
    if (s->focused && line == caretLine && !m.HasSelection()) {
      int cx = x + TextWidth(hdc, Shown(s, text.substr(0, caretCol)));
      RECT caret{cx, y, cx + 1, y + lh};
      FillColour(hdc, caret, textColour);
    }
  }
  EndPaint(hwnd, &ps);
}

// Characters and arrows are always wanted. A multi-line ES_WANTRETURN field also claims the Enter
// keydown, so the dialog does not act on it.
LRESULT DialogCode(HWND hwnd, LPARAM lp) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const auto* m = reinterpret_cast<const MSG*>(lp);
  if (Multi(hwnd) && m != nullptr && m->message == WM_KEYDOWN) {
    if (m->wParam == VK_RETURN && (Style(hwnd) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
  }
  return code;
}

// EM_GETLINE: the buffer's first WORD gives its size; no zero is added.
LRESULT GetLine(const EditModel& m, int line, char* buffer) {
  if (buffer == nullptr) return 0;
  WORD size = 0;
  // The size is read with memcpy, then the same buffer receives the text over it.
  std::memcpy(&size, buffer, sizeof(size));
  if (line >= m.LineCount() || line < 0) return 0;
  std::string_view text = m.Line(line);
  // At most size bytes, trimmed to a character boundary; a line out of range gives 0.
  size_t n = FloorToChar(text, std::min<size_t>(text.size(), size));
  std::memcpy(buffer, text.data(), n);
  return static_cast<LRESULT>(n);
}

LRESULT EditMessage(HWND hwnd, EditState* s, UINT msg, WPARAM wp, LPARAM lp) {
  EditModel& m = s->model;
  // Synced from the style on every message, so the model follows style changes.
  m.multiline = Multi(hwnd);
  switch (msg) {
    case WM_NCCREATE: {
      DWORD style = Style(hwnd);
      if (style & ES_PASSWORD) s->passwordChar = '*';
      std::string initial = CreationText(lp);
      // A trailing lone lead byte is dropped from the creation text.
      m.SetText(std::string_view(initial).substr(0, CompleteLength(initial)));
      // Publish runs after DefWindowProcA, so a password field's window text ends up empty.
      LRESULT result = DefWindowProcA(hwnd, msg, wp, lp);
      Publish(hwnd, s);
      return result;
    }
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(hwnd, lp);
    case WM_SETTEXT:
      // Resets pending input, scrolling, undo and the modified flag, and sends no EN_CHANGE.
      m.SetText(lp != 0 ? reinterpret_cast<const char*>(lp) : "");
      s->pendingLead = -1;
      s->scrollX = 0;
      s->firstLine = 0;
      s->canUndo = false;
      s->modified = false;
      Publish(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT:
      // wp is the buffer size, terminator included.
      return CopyOut(m.Text(), reinterpret_cast<char*>(lp), wp);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(m.Text().size());
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Drops a pending lead so that it cannot pair with a byte typed after focus returns.
      s->pendingLead = -1;
      if (s->selecting && GetCapture() == hwnd) ReleaseCapture();
      s->selecting = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      TypeChar(hwnd, s, static_cast<unsigned char>(wp & 0xFF));
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_DELETE) {
        if (Style(hwnd) & ES_READONLY) return 0;
        RememberUndo(s);
        if (m.DeleteForward()) {
          s->modified = true;
          UserChanged(hwnd, s);
        }
        return 0;
      }
      // Any other key goes to MoveKey; its result is ignored and 0 is always returned.
      MoveKey(hwnd, s, static_cast<int>(wp));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      SetCapture(hwnd);
      s->selecting = true;
      // Shift-click extends the selection from the current anchor.
      m.MoveCaret(IndexFromPoint(hwnd, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), (wp & MK_SHIFT) != 0);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDBLCLK:
      m.SelectAll();
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      if (s->selecting) {
        m.MoveCaret(IndexFromPoint(hwnd, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), true);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->selecting) {
        s->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken elsewhere ends the drag.
      s->selecting = false;
      return 0;
    case WM_CLEAR:
    // WM_CLEAR and WM_CUT share this path: the selection is replaced with nothing, and no
    // EN_CHANGE is sent.
    case WM_CUT:
      if (Style(hwnd) & ES_READONLY) return 0;
      RememberUndo(s);
      if (m.HasSelection() && m.ReplaceSel({}, nullptr)) {
        s->modified = true;
        Publish(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      // Swapping the snapshot with the current text makes undo its own inverse; the restored text
      // is left fully selected.
      if (!s->canUndo) return FALSE;
      {
        std::string previous = s->undoText;
        s->undoText = m.Text();
        m.SetText(previous);
        m.SelectAll();
        Publish(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return TRUE;
    case EM_CANUNDO:
      return s->canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      s->canUndo = false;
      return 0;
    case EM_GETSEL: {
      DWORD start = static_cast<DWORD>(m.SelStart()), end = static_cast<DWORD>(m.SelEnd());
      if (wp != 0) *reinterpret_cast<DWORD*>(wp) = start;
      if (lp != 0) *reinterpret_cast<DWORD*>(lp) = end;
      // Full values go to the out pointers, but the packed result holds 16 bits each, so it is -1
      // when either end exceeds 0xFFFF.
      if (start > 0xFFFF || end > 0xFFFF) return -1;
      return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_SETSEL:
      // wp is sign-extended through intptr_t, so -1 reaches SetSel as -1.
      m.SetSel(static_cast<long long>(static_cast<intptr_t>(wp)), static_cast<long long>(lp));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case EM_REPLACESEL: {
      const char* text = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
      // A nonzero wp makes the replacement undoable.
      if (wp != 0) RememberUndo(s);
      if (m.ReplaceSel(text, nullptr)) {
        s->modified = true;
        Publish(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case EM_GETMODIFY:
      return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s->modified = wp != 0;
      return 0;
    case EM_LIMITTEXT:
      m.SetLimit(static_cast<size_t>(wp));
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(m.Limit());
    case EM_GETLINECOUNT:
      return m.LineCount();
    case EM_LINEINDEX:
      return static_cast<LRESULT>(m.LineIndex(static_cast<int>(static_cast<intptr_t>(wp))));
    case EM_LINEFROMCHAR: {
      intptr_t index = static_cast<intptr_t>(wp);
      // A negative index means the line holding the selection start.
      return m.LineFromChar(index < 0 ? m.SelStart() : static_cast<size_t>(index));
    }
    case EM_LINELENGTH: {
      intptr_t index = static_cast<intptr_t>(wp);
      if (index < 0) {
        // With no selection this is the length of the caret's line.
        if (!m.HasSelection()) return static_cast<LRESULT>(m.LineLength(m.Caret()));
        // The unselected bytes of the lines the selection touches.
        long long first = m.LineIndex(m.LineFromChar(m.SelStart()));
        int lastLine = m.LineFromChar(m.SelEnd());
        size_t lastEnd = static_cast<size_t>(m.LineIndex(lastLine)) + m.Line(lastLine).size();
        return static_cast<LRESULT>((m.SelStart() - static_cast<size_t>(first)) + (lastEnd - m.SelEnd()));
      }
      return static_cast<LRESULT>(m.LineLength(static_cast<size_t>(index)));
    }
    case EM_GETLINE:
      return GetLine(m, Multi(hwnd) ? static_cast<int>(wp) : 0, reinterpret_cast<char*>(lp));
    case EM_GETFIRSTVISIBLELINE:
      return Multi(hwnd) ? s->firstLine : 0;
    case EM_SCROLLCARET:
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    case EM_LINESCROLL:
      if (!Multi(hwnd)) return FALSE;
      // lp is a line delta and wp is ignored. The result is clamped to existing lines, and Paint
      // can move it again to keep the caret visible.
      s->firstLine = std::clamp(s->firstLine + static_cast<int>(lp), 0, std::max(0, m.LineCount() - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_SETREADONLY: {
      DWORD style = Style(hwnd);
      // Only the style bit changes; TypeChar and Paint read it on each use.
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wp ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      // Only the low byte is kept; 0 clears ES_PASSWORD and republishes the real text.
      s->passwordChar = static_cast<char>(wp & 0xFF);
      DWORD style = Style(hwnd);
      SetWindowLongA(hwnd, GWL_STYLE,
                     static_cast<LONG>(s->passwordChar ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
      Publish(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s->passwordChar);
    case EM_SETMARGINS:
      // Bit 1 of wp sets the left margin from the low word and bit 2 sets the right margin from
      // the high word.
      if (wp & 1) s->leftMargin = LOWORD(static_cast<uintptr_t>(lp));
      if (wp & 2) s->rightMargin = HIWORD(static_cast<uintptr_t>(lp));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(s->leftMargin, s->rightMargin);
    case EM_GETRECT:
    case EM_SETRECT:
    case EM_SETRECTNP:
      // Only EM_GETRECT has an effect: the client rectangle narrowed by the margins. The set
      // variants are accepted and ignored.
      if (msg == EM_GETRECT && lp != 0) {
        RECT* r = reinterpret_cast<RECT*>(lp);
        GetClientRect(hwnd, r);
        r->left += s->leftMargin;
        r->right -= s->rightMargin;
      }
      return 0;
    case EM_SETTABSTOPS:
      // Tab stops are accepted and ignored.
      return TRUE;
    case EM_FMTLINES:
      // Echoes back the flag it was given.
      return wp != 0 ? TRUE : FALSE;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterEditClass() {
  // CS_DBLCLKS lets WM_LBUTTONDBLCLK arrive. Background -1 gives no class brush, since Paint fills
  // the whole face with the brush from AskColours.
  RegisterControlClass(WC_EDITA, &ControlProc<EditState, EditMessage>, CS_DBLCLKS | CS_PARENTDC, 0, -1);
}

}  // namespace ctl

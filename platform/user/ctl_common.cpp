/*
 * Shared plumbing for the standard controls: a ControlBase pointer sits at extra-byte offset 0,
 * where Attach stores it, Find reads it and Detach frees it, and class registration reserves those
 * bytes. WM_COMMAND notifications and WM_CTLCOLOR* colour requests go to the parent. The font is
 * stored per control, and byte strings are handled as CP932. The text helpers all build on
 * CharLenAt, which reports a two-byte character only when a lead byte has a byte after it.
 * FloorToChar walks forward from byte 0, and comparison, prefix tests and buffer copies reuse it
 * so that no double-byte character is split.
 */
#include "platform/user/ctl_common.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"

namespace ctl {

// Swaps null into slot 0 and deletes the old value in one step, so a later Find on this window
// yields null and ControlProc falls back to DefWindowProcA instead of touching freed state;
// deleting null does nothing if this runs twice.
void Detach(HWND hwnd) {
  auto* base = reinterpret_cast<ControlBase*>(SetWindowLongPtrA(hwnd, 0, 0));
  delete base;
}

// background is a system colour index, or negative for no class brush; otherwise it is passed as
// index plus one, the Win32 convention for system-colour brushes (COLOR_WINDOW becomes
// COLOR_WINDOW + 1). CS_GLOBALCLASS is always added, and cbWndExtra reserves room for the state
// pointer.
void RegisterControlClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, int background) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = cursor;
  wc.hbrBackground = background < 0 ? 0 : static_cast<HBRUSH>(background + 1);
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

// A control without a parent sends nothing. The id and code are cut to WORDs to fit MAKEWPARAM,
// and the log line is written before the send.
void Notify(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent == 0) return;
  LogNotify(hwnd, WM_COMMAND, GetDlgCtrlID(hwnd), static_cast<int>(code));
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), static_cast<WORD>(code)),
               static_cast<LPARAM>(hwnd));
}

// Edits and list boxes get window colours and every other message gets button-face colours. The
// defaults are set on hdc before asking, so a parent that answers 0, or no parent at all, still
// leaves readable colours and the system brush for that background.
HBRUSH AskColours(HWND hwnd, HDC hdc, UINT ctlColorMessage) {
  bool window = ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX;
  int back = window ? COLOR_WINDOW : COLOR_BTNFACE;
  int text = window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT;
  SetTextColor(hdc, GetSysColor(text));
  SetBkColor(hdc, GetSysColor(back));
  HWND parent = GetParent(hwnd);
  HBRUSH brush = 0;
  if (parent != 0) {
    brush = static_cast<HBRUSH>(SendMessageA(parent, ctlColorMessage, static_cast<WPARAM>(hdc),
                                             static_cast<LPARAM>(hwnd)));
  }
  return brush != 0 ? brush : GetSysColorBrush(back);
}

// The window handle is unused. A null state or a 0 font both give the stock DEFAULT_GUI_FONT.
HFONT FontOf(HWND, const ControlBase* base) {
  if (base != nullptr && base->font != 0) return base->font;
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// FontChanging runs before the new handle is stored, so an override still sees the old font in
// base->font. The low word of lp is the redraw flag, and the handle is stored as given.
bool HandleFont(HWND hwnd, ControlBase* base, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_SETFONT) {
    base->FontChanging(hwnd, wp, lp);
    base->font = static_cast<HFONT>(wp);
    if (LOWORD(static_cast<uintptr_t>(lp)) != 0) InvalidateRect(hwnd, nullptr, TRUE);
    *result = 0;
    return true;
  }
  if (msg == WM_GETFONT) {
    *result = static_cast<LRESULT>(base->font);
    return true;
  }
  return false;
}

// IsWindowVisible already accounts for hidden ancestors. Enabled state is checked on each window
// while climbing child windows, stopping after the first non-child (the top-level window), so
// owners above it are not consulted.
bool VisibleAndEnabled(HWND hwnd) {
  if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return false;
  for (HWND w = hwnd; w != 0; w = GetParent(w)) {
    if (!IsWindowEnabled(w)) return false;
    if ((Style(w) & WS_CHILD) == 0) break;
  }
  return true;
}

// A lead byte that is the last byte counts as 1, so walks never step past the end.
size_t CharLenAt(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  if (Kernel_IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) return 2;
  return 1;
}

// Walks forward from byte 0 because a CP932 trail byte can have a lead-byte value, so boundaries
// cannot be found by scanning backward. Example: lead, trail, 'A' with pos 1: from 0 the next
// boundary is 2, which is past 1, so 0 is returned.
size_t FloorToChar(std::string_view text, size_t pos) {
  pos = std::min(pos, text.size());
  size_t at = 0;
  while (at < pos) {
    size_t next = at + CharLenAt(text, at);
    if (next > pos) break;
    at = next;
  }
  return at;
}

// Stops before a lone lead byte at the end; 'AB' followed by a lead byte gives 2, and a complete
// text gives its size.
size_t CompleteLength(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t len = CharLenAt(text, at);
    if (len == 1 && at + 1 == text.size() && Kernel_IsLeadByte(static_cast<unsigned char>(text[at]))) break;
    at += len;
  }
  return at;
}

// Snaps pos to a boundary, then takes the boundary at or below pos - 1, which is the start of the
// preceding one- or two-byte character; 0 stays 0.
size_t PrevCharStart(std::string_view text, size_t pos) {
  pos = FloorToChar(text, pos);
  if (pos == 0) return 0;
  return FloorToChar(text, pos - 1);
}

namespace {
// A trail byte is returned unchanged, since trail values can fall in the ASCII letter range.
unsigned char FoldAt(std::string_view s, size_t i, bool trail) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (!trail && c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  return c;
}
}  // namespace

// Each string tracks its own trail flag. The !trail term keeps a trail byte with a lead-byte value
// from starting a new pair. When one string is a matching prefix of the other, the shorter one
// sorts first.
int CompareAsciiNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  bool trailA = false, trailB = false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = FoldAt(a, i, trailA), cb = FoldAt(b, i, trailB);
    if (ca != cb) return ca < cb ? -1 : 1;
    trailA = !trailA && Kernel_IsLeadByte(static_cast<unsigned char>(a[i]));
    trailB = !trailB && Kernel_IsLeadByte(static_cast<unsigned char>(b[i]));
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Besides equal bytes, the prefix must end on a character boundary of text, so a prefix that stops
// after the lead half of a double-byte character in text does not match.
bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  return CompareAsciiNoCase(text.substr(0, prefix.size()), prefix) == 0 &&
         FloorToChar(text, prefix.size()) == prefix.size();
}

// size counts the terminator, so at most size - 1 bytes go out, trimmed back to a boundary.
// Example: "AB" plus one double-byte character with size 4 gives min(4, 3) = 3, floored to 2, and
// returns 2. A null buffer or size 0 writes nothing.
int CopyOut(std::string_view text, char* out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  size_t n = FloorToChar(text, std::min(text.size(), size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}

// A null name, or a name that is a MAKEINTRESOURCE ordinal, gives an empty string.
std::string CreationText(LPARAM createStruct) {
  const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(createStruct);
  if (cs == nullptr || cs->lpszName == nullptr || IS_INTRESOURCE(cs->lpszName)) return {};
  return std::string(cs->lpszName);
}

}  // namespace ctl

// Up-down ("msctls_updown32"): a position within a 16- or 32-bit range,
// moved by its arrows, the arrow keys of its buddy or itself, and shown as
// an integer in the buddy's text with UDS_SETBUDDYINT.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/cc_common.h"
#include "platform/user/commctrl.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::cc {
namespace {

// Holding an arrow repeats after 500 ms, then every 100 ms, on this timer id.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 500;
constexpr UINT kRepeatMs = 100;
// Properties on a subclassed buddy: the up-down that owns it and the
// procedure it had before.
constexpr const char* kOwnerProp = "vekUpDownOwner";
// The presence of this property marks a buddy as already subclassed, so Subclass never wraps
// BuddyProc twice.
constexpr const char* kOldProcProp = "vekUpDownOldProc";

struct UpDown {
  // As on Windows, a fresh control runs from 100 down to 0.
  int lower = 100;
  // lower and upper may be in either order. Low and High give the ordered bounds.
  int upper = 0;
  int pos = 0;
  // 0 when there is no buddy. BuddyProc clears it when the buddy is destroyed.
  HWND buddy = 0;
  // Only 10 or 16; UDM_SETBASE refuses other values.
  int base = 10;
  // Step reads only the first entry's nInc, so the default step is 1.
  std::vector<UDACCEL> accel{{0, 1}};
  // The field's comment records which arrow is held. The WM_TIMER repeat steps in this direction
  // for as long as it stays nonzero.
  int pressed = 0;  // +1 up (or right) arrow held, -1 down (or left), 0 none
  bool keyHeld = false;
};
StateMap<UpDown> g_updown;

// For example, a fresh control (lower 100, upper 0) gives Low 0 and High 100.
int Low(const UpDown& u) { return std::min(u.lower, u.upper); }
int High(const UpDown& u) { return std::max(u.lower, u.upper); }
bool InRange(const UpDown& u, long v) { return v >= Low(u) && v <= High(u); }
int ClampPos(const UpDown& u, long v) { return static_cast<int>(std::clamp<long>(v, Low(u), High(u))); }

std::string FormatPos(HWND hwnd, const UpDown& u) {
  char buf[32];
  if (u.base == 16) {
    // At least four hex digits. The value is cast to unsigned, so -1 shows as 0xFFFFFFFF.
    std::snprintf(buf, sizeof(buf), "0x%04X", static_cast<unsigned>(u.pos));
    return buf;
  }
  std::snprintf(buf, sizeof(buf), "%d", u.pos);
  std::string digits = buf;
  if (StyleOf(hwnd) & UDS_NOTHOUSANDS) return digits;
  // The sign is taken off first so it is not counted when grouping digits.
  bool negative = !digits.empty() && digits[0] == '-';
  std::string body = negative ? digits.substr(1) : digits;
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    // A comma goes before each group of three, counted from the right. For example, "1234567" (7
    // digits) gets commas before index 1 and index 4, giving "1,234,567".
    if (i > 0 && (body.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(body[i]);
  }
  return negative ? "-" + out : out;
}

// The buddy's text as a number in the control's base (thousands
// separators allowed in base 10); nullopt when it is none.
std::optional<long> ParseBuddy(const UpDown& u) {
  char buf[64] = {};
  // Empty text gives nullopt. At most 63 characters are read.
  if (GetWindowTextA(u.buddy, buf, sizeof(buf)) <= 0) return std::nullopt;
  std::string text = buf;
  size_t a = text.find_first_not_of(" \t");
  size_t b = text.find_last_not_of(" \t");
  // Text made only of spaces and tabs gives nullopt.
  if (a == std::string::npos) return std::nullopt;
  text = text.substr(a, b - a + 1);
  long value = 0;
  size_t i = 0;
  if (u.base == 16) {
    // An optional 0x or 0X prefix is skipped. A bare "0x" keeps i at 0 and fails on the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      // Checking value <= 0xFFFFFFF before each shift keeps value * 16 + d within 32 bits, which
      // allows at most 8 digits. The hex result is never negative.
      if (d < 0 || value > 0xFFFFFFFL) return std::nullopt;
      value = value * 16 + d;
    }
    return value;
  }
  bool negative = false;
  // A leading sign is accepted only in base 10.
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  bool any = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    // Commas are skipped wherever they stand, so "1,2,3" reads as 123.
    if (c == ',') continue;
    // Once value passes 100000000, any further digit is refused. This keeps the result below about
    // 1000000010.
    if (c < '0' || c > '9' || value > 100000000L) return std::nullopt;
    value = value * 10 + (c - '0');
    any = true;
  }
  // A sign or commas with no digits give nullopt.
  if (!any) return std::nullopt;
  return negative ? -value : value;
}

bool BuddyInt(HWND hwnd, const UpDown& u) {
  // Without all three conditions, the buddy's text is neither written nor read.
  return u.buddy && IsWindow(u.buddy) && (StyleOf(hwnd) & UDS_SETBUDDYINT);
}

void ShowPos(HWND hwnd, const UpDown& u) {
  if (BuddyInt(hwnd, u)) SetWindowTextA(u.buddy, FormatPos(hwnd, u).c_str());
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Takes over a number the user typed into the buddy; false when the text
// is no number within the range.
bool ReadBuddy(HWND hwnd, UpDown& u) {
  // With no integer buddy there is nothing to read, which counts as success.
  if (!BuddyInt(hwnd, u)) return true;
  auto v = ParseBuddy(u);
  // Unparsable or out-of-range text leaves pos unchanged. The false result becomes the error flag
  // of UDM_GETPOS and UDM_GETPOS32.
  if (!v || !InRange(u, *v)) return false;
  u.pos = static_cast<int>(*v);
  return true;
}

void SendScroll(HWND hwnd, const UpDown& u, UINT code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The position is cut to 16 bits in the high word.
  UINT msg = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  SendMessageA(parent, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(u.pos)),
               static_cast<LPARAM>(hwnd));
}

// One step as a user makes it: the parent may cancel it or change the
// delta (UDN_DELTAPOS), then learns the new position (WM_VSCROLL or
// WM_HSCROLL with SB_THUMBPOSITION).
void Step(HWND hwnd, int direction) {
  UpDown* u = g_updown.Get(hwnd);
  if (!u) return;
  // A number the user typed becomes the starting point. When the text fails, the old pos stays.
  ReadBuddy(hwnd, *u);
  // For example, nInc 5 with the up arrow and the fresh 100..0 range gives +5, which the next line
  // negates to -5, moving toward upper (0).
  int delta = direction * static_cast<int>(u->accel.empty() ? 1 : u->accel[0].nInc);
  if (u->lower > u->upper) delta = -delta;  // the up arrow moves toward the upper limit
  NMUPDOWN nm{};
  nm.iPos = u->pos;
  nm.iDelta = delta;
  // A nonzero reply cancels the step. Otherwise the parent's possibly edited iDelta is what gets
  // applied.
  if (Notify(hwnd, UDN_DELTAPOS, &nm.hdr) != 0) return;
  u = g_updown.Get(hwnd);  // the parent may have destroyed the control
  if (!u) return;
  long next = static_cast<long>(u->pos) + nm.iDelta;
  bool wrap = (StyleOf(hwnd) & UDS_WRAP) != 0;
  // Overshoot lands on a bound and carries no remainder. For example, in 0..10 at pos 9 with delta
  // +5, next is 14: it becomes 0 with UDS_WRAP and 10 without.
  if (next > High(*u)) next = wrap ? Low(*u) : High(*u);
  else if (next < Low(*u)) next = wrap ? High(*u) : Low(*u);
  // With no change (at a bound without wrap), the text is not rewritten and no notification goes
  // out.
  if (next == u->pos) return;
  u->pos = static_cast<int>(next);
  ShowPos(hwnd, *u);
  SendScroll(hwnd, *u, SB_THUMBPOSITION);
}

LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

bool HasBorder(HWND hwnd) {
  DWORD ex = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  return (StyleOf(hwnd) & WS_BORDER) || (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
}

// UDS_ALIGNRIGHT / UDS_ALIGNLEFT: the control takes the buddy's height and
// its right (left) end; the buddy gives up that width, less the 2 pixels
// of its own border that the control covers.
void Align(HWND hwnd, const UpDown& u) {
  DWORD style = StyleOf(hwnd);
  if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !u.buddy) return;
  RECT b = RectInParent(u.buddy);
  RECT me = RectInParent(hwnd);
  int width = me.right - me.left;
  int height = b.bottom - b.top;
  int overlap = HasBorder(u.buddy) ? 2 : 0;
  // For example, a 100-wide bordered buddy and a 16-wide control give the buddy 100 - 16 + 2 = 86.
  // The control then covers the buddy's last 2 pixels.
  int budWidth = std::max(0, b.right - b.left - width + overlap);
  int x;
  if (style & UDS_ALIGNLEFT) {
    x = b.left;
    // With UDS_ALIGNLEFT the buddy shifts to keep its right end.
    MoveWindow(u.buddy, b.right - budWidth, b.top, budWidth, height, TRUE);
  } else {
    x = b.right - width;
    MoveWindow(u.buddy, b.left, b.top, budWidth, height, TRUE);
  }
  // The control takes the buddy's top and height while keeping its own width.
  SetWindowPos(hwnd, 0, x, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Unsubclass(HWND hwnd, HWND buddy) {
  if (!buddy || !IsWindow(buddy)) return;
  // Only the owning up-down undoes the subclass. If another has claimed the buddy, this does
  // nothing.
  if (static_cast<HWND>(GetPropA(buddy, kOwnerProp)) != hwnd) return;
  RemovePropA(buddy, kOwnerProp);
  auto old = static_cast<LONG_PTR>(GetPropA(buddy, kOldProcProp));
  // Restore only when nobody subclassed after us; otherwise the buddy
  // procedure stays in the chain and passes everything on.
  if (GetWindowLongPtrA(buddy, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BuddyProc)) {
    SetWindowLongPtrA(buddy, GWLP_WNDPROC, old);
    RemovePropA(buddy, kOldProcProp);
  }
}

void Subclass(HWND hwnd, HWND buddy) {
  if (!buddy || !IsWindow(buddy)) return;
  // If an earlier up-down already put BuddyProc in the chain, only the owner is re-pointed.
  if (!GetPropA(buddy, kOldProcProp)) {
    LONG_PTR old = SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
    // A zero result from SetWindowLongPtrA leaves the buddy without properties, so it is not
    // treated as subclassed.
    if (!old) return;
    SetPropA(buddy, kOldProcProp, static_cast<uintptr_t>(old));
  }
  // Tells BuddyProc which up-down receives the buddy's arrow keys.
  SetPropA(buddy, kOwnerProp, hwnd);
}

int KeyDirection(HWND hwnd, WPARAM vk) {
  // Up and Down always count. Left and Right count only with UDS_HORZ. Any other key gives 0 and
  // is not taken.
  if (vk == VK_UP) return 1;
  if (vk == VK_DOWN) return -1;
  if (StyleOf(hwnd) & UDS_HORZ) {
    if (vk == VK_RIGHT) return 1;
    if (vk == VK_LEFT) return -1;
  }
  return 0;
}

// Arrow keys on the up-down or its buddy (UDS_ARROWKEYS); true when taken.
bool HandleKey(HWND hwnd, UINT msg, WPARAM vk) {
  UpDown* u = g_updown.Get(hwnd);
  // Keys are taken only with UDS_ARROWKEYS on an enabled control. Otherwise they go on to the
  // buddy or to DefWindowProcA.
  if (!u || !(StyleOf(hwnd) & UDS_ARROWKEYS) || !IsWindowEnabled(hwnd)) return false;
  int direction = KeyDirection(hwnd, vk);
  if (direction == 0) return false;
  if (msg == WM_KEYDOWN) {
    u->keyHeld = true;
    Step(hwnd, direction);
  } else if (u->keyHeld) {
    u->keyHeld = false;
    SendScroll(hwnd, *u, SB_ENDSCROLL);
  }
  return true;
}

LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kOldProcProp));
  auto owner = static_cast<HWND>(GetPropA(hwnd, kOwnerProp));
  // Keys the owner takes stop here. Everything else reaches the buddy's earlier procedure.
  if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && owner && HandleKey(owner, msg, wp)) return 0;
  // `old` was read before the properties are removed. The original procedure is restored and still
  // receives WM_NCDESTROY below. The owner forgets the buddy so it never touches a dead window.
  if (msg == WM_NCDESTROY) {
    if (owner) {
      if (UpDown* u = g_updown.Get(owner)) u->buddy = 0;
    }
    RemovePropA(hwnd, kOwnerProp);
    RemovePropA(hwnd, kOldProcProp);
    if (old) SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return old ? CallWindowProcA(old, hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}

HWND SetBuddy(HWND hwnd, UpDown& u, HWND buddy) {
  HWND old = u.buddy;
  // The old buddy is released first so it stops forwarding keys.
  Unsubclass(hwnd, old);
  // An invalid handle means no buddy. The previous buddy is returned in every case.
  u.buddy = (buddy && IsWindow(buddy)) ? buddy : 0;
  if (!u.buddy) return old;
  // The buddy is subclassed only with UDS_ARROWKEYS. Align then resizes both windows.
  if (StyleOf(hwnd) & UDS_ARROWKEYS) Subclass(hwnd, u.buddy);
  Align(hwnd, u);
  return old;
}

RECT ArrowRect(HWND hwnd, int direction) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (StyleOf(hwnd) & UDS_HORZ) {
    // The up arrow is the right half with UDS_HORZ and the top half otherwise. The midpoint rounds
    // down for odd sizes.
    int mid = (rc.left + rc.right) / 2;
    if (direction > 0) rc.left = mid; else rc.right = mid;
  } else {
    int mid = (rc.top + rc.bottom) / 2;
    if (direction > 0) rc.bottom = mid; else rc.top = mid;
  }
  return rc;
}

void Paint(HWND hwnd, const UpDown& u) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  bool horz = (StyleOf(hwnd) & UDS_HORZ) != 0;
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  for (int direction : {1, -1}) {
    RECT rc = ArrowRect(hwnd, direction);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = rc;
    DrawEdge(hdc, &edge, u.pressed == direction ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int arrow = horz ? (direction > 0 ? 3 : 2) : (direction > 0 ? 0 : 1);
    // The held arrow is drawn one pixel down and right so it looks pushed in.
    if (u.pressed == direction) OffsetRect(&rc, 1, 1);
    DrawArrow(hdc, rc, arrow, enabled);
  }
  EndPaint(hwnd, &ps);
}

void EndPress(HWND hwnd, UpDown& u) {
  // Returns early when nothing is held, so SB_ENDSCROLL goes out once per press.
  if (u.pressed == 0) return;
  u.pressed = 0;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, FALSE);
  SendScroll(hwnd, u, SB_ENDSCROLL);
}

LRESULT UpDownMessage(HWND hwnd, UpDown* u, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // UDS_AUTOBUDDY takes the previous sibling in z-order as the buddy.
      if (StyleOf(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, *u, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      // The low word is upper and the high word is lower, each a signed 16-bit value. UDM_GETRANGE
      // packs them the same way.
      u->upper = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp)));
      u->lower = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp)));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case UDM_GETRANGE:
      return MAKELRESULT(static_cast<WORD>(u->upper), static_cast<WORD>(u->lower));
    case UDM_SETRANGE32:
      u->lower = static_cast<int>(wp);
      u->upper = static_cast<int>(lp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case UDM_GETRANGE32:
      // Null pointers are skipped.
      if (wp) *reinterpret_cast<int*>(wp) = u->lower;
      if (lp) *reinterpret_cast<int*>(lp) = u->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = u->pos;
      // UDM_SETPOS takes a signed 16-bit value from the low word, while UDM_SETPOS32 takes a full
      // int. The old pos comes back in the same width.
      long wanted = msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp)))
                                      : static_cast<long>(static_cast<int>(lp));
      u->pos = ClampPos(*u, wanted);
      ShowPos(hwnd, *u);
      return msg == UDM_SETPOS ? static_cast<LRESULT>(static_cast<WORD>(old)) : old;
    }
    case UDM_GETPOS: {
      bool ok = ReadBuddy(hwnd, *u);
      // The low word is pos. The high word is 1 when the buddy's text is not a number within the
      // range.
      return MAKELRESULT(static_cast<WORD>(u->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      bool ok = ReadBuddy(hwnd, *u);
      // The error flag is TRUE when the read failed.
      if (lp) *reinterpret_cast<BOOL*>(lp) = ok ? FALSE : TRUE;
      return u->pos;
    }
    case UDM_SETBUDDY:
      return static_cast<LRESULT>(SetBuddy(hwnd, *u, static_cast<HWND>(wp)));
    case UDM_GETBUDDY:
      return static_cast<LRESULT>(u->buddy);
    case UDM_SETBASE: {
      if (wp != 10 && wp != 16) return 0;
      int old = u->base;
      // The buddy is read in the old base before switching, so the same value is rewritten in the
      // new one. For example, "255" becomes "0x00FF".
      ReadBuddy(hwnd, *u);
      u->base = static_cast<int>(wp);
      ShowPos(hwnd, *u);
      return old;
    }
    case UDM_GETBASE:
      return u->base;
    case UDM_SETACCEL: {
      // A zero count or null table returns FALSE and leaves the table as it was. Otherwise wp
      // entries are copied.
      if (wp == 0 || !lp) return FALSE;
      auto* acc = reinterpret_cast<const UDACCEL*>(lp);
      u->accel.assign(acc, acc + wp);
      return TRUE;
    }
    case UDM_GETACCEL: {
      if (wp && lp) {
        auto* count = reinterpret_cast<UINT*>(wp);
        auto* out = reinterpret_cast<UDACCEL*>(lp);
        // Copies at most *count entries and writes back how many were copied. The return value is
        // always the full table size.
        UINT n = std::min<UINT>(*count, static_cast<UINT>(u->accel.size()));
        std::copy_n(u->accel.begin(), n, out);
        *count = n;
      }
      return static_cast<LRESULT>(u->accel.size());
    }
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(hwnd)) return 0;
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT up = ArrowRect(hwnd, 1);
      // Any point outside the up half counts as the down arrow.
      int direction = PtInRect(&up, pt) ? 1 : -1;
      if (u->buddy && IsWindow(u->buddy)) SetFocus(u->buddy);
      // State is fetched again because SetFocus sends focus messages whose handlers may destroy
      // the control.
      u = g_updown.Get(hwnd);
      if (!u) return 0;
      u->pressed = direction;
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      Step(hwnd, direction);
      // The repeat starts only if the press survived Step, meaning the control still exists and
      // still holds capture.
      if ((u = g_updown.Get(hwnd)) != nullptr && u->pressed)
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // A double click counts as one more press, so quick clicks each step.
      return UpDownMessage(hwnd, u, WM_LBUTTONDOWN, wp, lp);
    case WM_LBUTTONUP:
      EndPress(hwnd, *u);
      return 0;
    case WM_CAPTURECHANGED:
      // Losing capture stops the repeat without SB_ENDSCROLL.
      if (u->pressed) {
        u->pressed = 0;
        KillTimer(hwnd, kRepeatTimer);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_TIMER:
      if (wp == kRepeatTimer) {
        if (u->pressed) {
          // Resetting the same timer id replaces the first 500 ms delay with the 100 ms repeat.
          SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
          Step(hwnd, u->pressed);
        } else {
          KillTimer(hwnd, kRepeatTimer);
        }
        return 0;
      }
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (HandleKey(hwnd, msg, wp)) return 0;
      break;
    case WM_GETDLGCODE:
      return (StyleOf(hwnd) & UDS_ARROWKEYS) ? static_cast<LRESULT>(DLGC_WANTARROWS) : 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_DESTROY:
      // Runs while the state still exists, so the buddy gets its procedure back.
      KillTimer(hwnd, kRepeatTimer);
      Unsubclass(hwnd, u->buddy);
      u->buddy = 0;
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterUpDownClass() {
  RegisterStateClass<UpDown, &g_updown, UpDownMessage, Paint>(UPDOWN_CLASS);
}

}  // namespace user::cc

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                         HINSTANCE instance, HWND buddy, int upper, int lower, int pos) {
  HWND hwnd = CreateWindowExA(0, UPDOWN_CLASS, nullptr, style, x, y, cx, cy, parent,
                              static_cast<HMENU>(id), instance, nullptr);
  if (!hwnd) return 0;
  // The buddy is set and aligned first. The range and position follow through the 16-bit messages,
  // so only their low 16 bits arrive.
  if (buddy) SendMessageA(hwnd, UDM_SETBUDDY, static_cast<WPARAM>(buddy), 0);
  // UDM_SETRANGE packing: upper in the low word, lower in the high word.
  SendMessageA(hwnd, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
  SendMessageA(hwnd, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0));
  return hwnd;
}

// Raw input entries: a display's mouse and keyboard events, decided on the
// owning thread as Windows decides them (capture, hit test, activation,
// cursor, double clicks) and posted there as input messages.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/kernel/system.h"
#include "platform/user/ctl_controls.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/present.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace {

// Two presses make a double click within 500 ms and 4 pixels on each axis.
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

// What the raw entries have seen go down: the MK_ flags of mouse messages
// and the Alt decision are taken from the events in their order, not from
// what the owning thread has taken yet.
struct RawState {
  // Locks every field; the entries update it on their own threads while owner-thread work reads
  // it.
  std::mutex mu;
  // Held state per virtual-key code, as set by Ui_RawKey.
  bool keys[256] = {};
  // MK_ flags of the mouse buttons held now, set by Ui_RawMouseButton.
  WPARAM buttons = 0;
  // The last press, for double clicks.
  HWND lastTarget = 0;
  int lastButton = -1;
  int lastHit = 0;
  POINT lastPt{};
  DWORD lastTime = 0;
  bool lastWasDouble = false;
};
RawState& Raw() {
  static auto* state = new RawState();
  return *state;
}

// The wParam of mouse messages comes from the raw events seen so far, not from GetKeyState.
WPARAM KeysAndButtons() {
  RawState& r = Raw();
  std::lock_guard<std::mutex> lock(r.mu);
  WPARAM flags = r.buttons;
  if (r.keys[VK_SHIFT]) flags |= MK_SHIFT;
  if (r.keys[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

const char* MessageName(UINT msg) {
  switch (msg) {
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP: return "WM_MBUTTONUP";
    case WM_MBUTTONDBLCLK: return "WM_MBUTTONDBLCLK";
    case WM_NCMOUSEMOVE: return "WM_NCMOUSEMOVE";
    case WM_NCLBUTTONDOWN: return "WM_NCLBUTTONDOWN";
    case WM_NCLBUTTONUP: return "WM_NCLBUTTONUP";
    case WM_NCLBUTTONDBLCLK: return "WM_NCLBUTTONDBLCLK";
    case WM_NCRBUTTONDOWN: return "WM_NCRBUTTONDOWN";
    case WM_NCRBUTTONUP: return "WM_NCRBUTTONUP";
    case WM_NCRBUTTONDBLCLK: return "WM_NCRBUTTONDBLCLK";
    case WM_NCMBUTTONDOWN: return "WM_NCMBUTTONDOWN";
    case WM_NCMBUTTONUP: return "WM_NCMBUTTONUP";
    case WM_NCMBUTTONDBLCLK: return "WM_NCMBUTTONDBLCLK";
    case WM_MOUSEWHEEL: return "WM_MOUSEWHEEL";
    case WM_MOUSEHWHEEL: return "WM_MOUSEHWHEEL";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_CHAR: return "WM_CHAR";
    default: return "WM_?";
  }
}

void Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  PostMessageA(hwnd, msg, wp, lp);
  // The message is posted first; the log line is only built when logging is on.
  if (!Ui_LogEnabled()) return;
  char line[160];
  std::snprintf(line, sizeof line, "input %s hwnd=0x%08X wp=0x%llX lp=0x%llX", MessageName(msg),
                static_cast<unsigned>(hwnd), static_cast<unsigned long long>(wp),
                static_cast<unsigned long long>(static_cast<ULONG_PTR>(lp)));
  Ui_Log(line);
}

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The window the pointer is over: the layer's answer when it lies in via's
// tree, else via itself (the display shows via on top there).
HWND UnderPoint(HWND via, POINT pt) {
  HWND h = WindowFromPoint(pt);
  if (via == 0) return h;
  // A window in another root's tree does not count; via is returned instead.
  if (h != 0 && GetAncestor(h, GA_ROOT) == via) return h;
  return via;
}

HWND TopOf(HWND via, POINT pt) {
  // Without via, the root of whatever window is under the point, or 0 when there is none.
  if (via) return via;
  HWND h = WindowFromPoint(pt);
  return h ? GetAncestor(h, GA_ROOT) : 0;
}

struct ButtonMessages {
  UINT down, up, dbl, ncDown, ncUp, ncDbl;
  WPARAM flag;
};
bool ButtonOf(int button, ButtonMessages* out) {
  switch (button) {
    case UI_LEFT:
      *out = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK,
              MK_LBUTTON};
      return true;
    case UI_RIGHT:
      *out = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK,
              MK_RBUTTON};
      return true;
    case UI_MIDDLE:
      *out = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK,
              MK_MBUTTON};
      return true;
    default:
      return false;
  }
}

// Whether this press completes a double click (and remembers it).
bool IsDoubleClick(HWND target, int button, int hit, POINT pt, DWORD time) {
  RawState& r = Raw();
  std::lock_guard<std::mutex> lock(r.mu);
  // All must match the last press. Example: presses at (100,100) at 1000 ms and (103,98) at 1400
  // ms on one target, button and hit code form a double; a third at 1600 ms does not, since
  // lastWasDouble is set. The DWORD subtraction keeps a wrapped tick count small, while an earlier
  // time gives a huge gap.
  bool dbl = !r.lastWasDouble && r.lastTarget == target && r.lastButton == button && r.lastHit == hit &&
             std::abs(pt.x - r.lastPt.x) <= kDoubleClickSlop && std::abs(pt.y - r.lastPt.y) <= kDoubleClickSlop &&
             time - r.lastTime <= kDoubleClickMs;
  r.lastTarget = target;
  r.lastButton = button;
  r.lastHit = hit;
  r.lastPt = pt;
  r.lastTime = time;
  r.lastWasDouble = dbl;  // a third press starts again
  return dbl;
}

// On the owning thread: the target and its hit-test code. Held capture
// takes everything as client input.
HWND TargetOnOwner(HWND via, POINT pt, int* hit) {
  HWND capture = GetCapture();
  if (capture) {
    *hit = HTCLIENT;
    return capture;
  }
  HWND target = UnderPoint(via, pt);
  if (!target) return 0;
  *hit = static_cast<int>(SendMessageA(target, WM_NCHITTEST, 0, PointParam(pt.x, pt.y)));
  return target;
}

void ButtonOnOwner(HWND via, POINT pt, int button, bool down, DWORD time) {
  ButtonMessages m;
  if (!ButtonOf(button, &m)) return;
  int hit = HTCLIENT;
  // Capture is read before the target so that the activation and cursor steps follow the state at
  // entry.
  bool captured = GetCapture() != 0;
  HWND target = TargetOnOwner(via, pt, &hit);
  if (!target || !ctl::VisibleAndEnabled(target)) return;
  // These hit codes get no message at all.
  if (hit == HTERROR || hit == HTNOWHERE || hit == HTTRANSPARENT) return;
  HWND top = GetAncestor(target, GA_ROOT);
  // Only a press without capture on a window whose root is not active asks WM_MOUSEACTIVATE; both
  // activate answers bring the root forward.
  if (down && !captured && GetActiveWindow() != top) {
    LRESULT how = SendMessageA(target, WM_MOUSEACTIVATE, static_cast<WPARAM>(top), MAKELPARAM(hit, m.down));
    if (how != MA_NOACTIVATE && how != MA_NOACTIVATEANDEAT) SetForegroundWindow(top);
    // The eat answers swallow the press entirely.
    if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) return;
    // Activation may destroy the target, so it is checked again before any message.
    if (!IsWindow(target)) return;
  }
  if (!captured) SendMessageA(target, WM_SETCURSOR, static_cast<WPARAM>(target), MAKELPARAM(hit, down ? m.down : m.up));
  WPARAM keys = KeysAndButtons();
  if (hit == HTCLIENT) {
    UINT msg = down ? m.down : m.up;
    // IsDoubleClick runs before the class test, so the press is remembered either way; a class
    // without CS_DBLCLKS gets a plain down.
    if (down && IsDoubleClick(target, button, hit, pt, time) && (GetClassLongPtrA(target, GCL_STYLE) & CS_DBLCLKS))
      msg = m.dbl;
    POINT client = pt;
    ScreenToClient(target, &client);
    Post(target, msg, keys, PointParam(client.x, client.y));
  } else {
    UINT msg = down ? m.ncDown : m.ncUp;
    // Non-client presses become double clicks with no class-style test, and carry the hit code in
    // wParam and screen coordinates in lParam.
    if (down && IsDoubleClick(target, button, hit, pt, time)) msg = m.ncDbl;
    Post(target, msg, static_cast<WPARAM>(hit), PointParam(pt.x, pt.y));
  }
}

void MoveOnOwner(HWND via, POINT pt) {
  int hit = HTCLIENT;
  bool captured = GetCapture() != 0;
  HWND target = TargetOnOwner(via, pt, &hit);
  if (!target || !ctl::VisibleAndEnabled(target)) return;
  if (hit == HTERROR || hit == HTNOWHERE || hit == HTTRANSPARENT) return;
  // The cursor is set for every move while no window holds capture.
  if (!captured) SendMessageA(target, WM_SETCURSOR, static_cast<WPARAM>(target), MAKELPARAM(hit, WM_MOUSEMOVE));
  if (hit == HTCLIENT) {
    POINT client = pt;
    ScreenToClient(target, &client);
    Post(target, WM_MOUSEMOVE, KeysAndButtons(), PointParam(client.x, client.y));
  } else {
    Post(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), PointParam(pt.x, pt.y));
  }
}

// Keys and characters go to the focus window of the thread, else its
// active window, else the window they arrived on.
HWND KeyTarget(HWND via) {
  HWND focus = GetFocus();
  if (focus) return focus;
  HWND active = GetActiveWindow();
  return active ? active : via;
}

// The entry's target must be there and take input now.
bool Accepts(HWND top) { return top != 0 && ctl::VisibleAndEnabled(top); }

}  // namespace

bool Ui_RawMouseButton(HWND via, POINT screen, int button, bool down, DWORD time) {
  ButtonMessages m;
  if (!ButtonOf(button, &m)) return false;
  HWND top = TopOf(via, screen);
  if (!Accepts(top)) return false;
  {
    RawState& r = Raw();
    std::lock_guard<std::mutex> lock(r.mu);
    // The flag changes here, before the owner thread runs, so a press's message carries its own
    // button and a release's does not.
    if (down) r.buttons |= m.flag;
    else r.buttons &= ~m.flag;
  }
  // A time of 0 takes the current tick count, which double-click timing needs.
  if (time == 0) time = GetTickCount();
  SetCursorPos(screen.x, screen.y);
  // Returns whether the work was posted to the owner's thread, not whether a message followed.
  return user::PostToWindowThread(top, [=] { ButtonOnOwner(top, screen, button, down, time); });
}

bool Ui_RawMouseMove(HWND via, POINT screen) {
  HWND top = TopOf(via, screen);
  if (!Accepts(top)) return false;
  SetCursorPos(screen.x, screen.y);
  return user::PostToWindowThread(top, [=] { MoveOnOwner(top, screen); });
}

bool Ui_RawWheel(HWND via, POINT screen, int steps, bool horizontal) {
  HWND top = TopOf(via, screen);
  if (!Accepts(top) || steps == 0) return false;
  // Unlike buttons, the wheel's modifier flags are taken on the calling thread when the entry is
  // made.
  WPARAM keys = KeysAndButtons();
  return user::PostToWindowThread(top, [=] {
    // The wheel goes to the focus window, like keys, not to the window under the pointer.
    HWND target = KeyTarget(top);
    // The high word is steps times WHEEL_DELTA as a signed 16-bit value: steps -2 gives -240.
    WPARAM wp = MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<short>(steps * WHEEL_DELTA)));
    Post(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, wp, PointParam(screen.x, screen.y));
  });
}

bool Ui_RawKey(HWND via, int vk, bool down, int repeat, int scan, bool wasDown) {
  // The via window itself must accept input; no root is looked up for keys.
  if (vk <= 0 || vk > 0xFF || !Accepts(via)) return false;
  bool alt, ctrl;
  {
    RawState& r = Raw();
    std::lock_guard<std::mutex> lock(r.mu);
    // The key is recorded before Alt and Ctrl are read, so pressing Alt counts as held with Alt.
    r.keys[vk] = down;
    alt = r.keys[VK_MENU];
    ctrl = r.keys[VK_CONTROL];
  }
  // As on Windows: keys pressed with Alt (and F10) are system keys, unless
  // Ctrl makes Alt part of a character.
  bool sys = ((alt && !ctrl) || vk == VK_F10 || vk == VK_MENU);
  // Example: Alt held and F pressed gives WM_SYSKEYDOWN; with Ctrl and Alt both held, E gives
  // WM_KEYDOWN.
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count clamped to 1..65535 in the low word, scan code's low byte in bits 16-23.
  uint32_t bits = static_cast<uint32_t>(std::max(1, std::min(repeat, 0xFFFF))) | (static_cast<uint32_t>(scan & 0xFF) << 16);
  if (alt) bits |= 1u << 29;
  // Bit 29 marks Alt held, bit 30 a key already down or released, bit 31 a release.
  if (wasDown || !down) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  LPARAM lp = static_cast<LPARAM>(bits);
  // The focus window is chosen on the owner thread when the work runs, not when the entry is made.
  return user::PostToWindowThread(via, [=] { Post(KeyTarget(via), msg, static_cast<WPARAM>(vk), lp); });
}

bool Ui_RawChar(HWND via, const char* cp932, size_t length) {
  // Only one or two bytes, one CP932 character, are accepted.
  if (cp932 == nullptr || length == 0 || length > 2 || !Accepts(via)) return false;
  unsigned char lead = static_cast<unsigned char>(cp932[0]);
  unsigned char trail = length == 2 ? static_cast<unsigned char>(cp932[1]) : 0;
  return user::PostToWindowThread(via, [=] {
    HWND target = KeyTarget(via);
    Post(target, WM_CHAR, lead, 1);
    // A two-byte character is posted as two WM_CHAR messages, lead byte then trail byte.
    if (length == 2) Post(target, WM_CHAR, trail, 1);
  });
}

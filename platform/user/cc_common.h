// Shared pieces of the common controls: per-window state kept beside the
// window (the window core knows nothing of it), notifications to the
// parent, the control font and a few classic drawing helpers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"

namespace user::cc {

// State of one control class, keyed by window. Created on WM_NCCREATE,
// dropped on WM_NCDESTROY (and by the destroy listener when a window goes
// without its messages). A control's state is only touched on its own
// thread; the lock guards the map itself.
template <class T>
class StateMap {
 public:
  T* Get(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(hwnd);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* Create(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = map_[hwnd];
    slot = std::make_unique<T>();
    return slot.get();
  }
  void Erase(HWND hwnd) {
    std::unique_ptr<T> gone;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = map_.find(hwnd);
      if (it == map_.end()) return;
      gone = std::move(it->second);
      map_.erase(it);
    }
  }

 private:
  std::mutex mutex_;
  std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

DWORD StyleOf(HWND hwnd);  // GWL_STYLE

// Sends WM_NOTIFY to the control's parent after filling the header.
LRESULT Notify(HWND control, UINT code, NMHDR* hdr);

// The font a control draws with: the one set by WM_SETFONT, else the
// default GUI font.
HFONT ControlFont(HFONT set);
// Cell height of the font in pixels (tmHeight).
int FontHeight(HFONT font);
// Width of a CP932 text in the font.
int TextWidth(HFONT font, const std::string& text);

// Copies text into out (size bytes with the zero), never splitting a
// double-byte character; the bytes copied.
int CopyTextOut(const std::string& text, char* out, int size);

// Classic drawing (a plain fill is ctl::FillColour).
void DrawRaised(HDC hdc, const RECT& rc);   // button face with a raised edge
void DrawSunken(HDC hdc, const RECT& rc);   // a thin sunken frame
void DrawArrow(HDC hdc, const RECT& rc, int direction, bool enabled);  // 0 up, 1 down, 2 left, 3 right

// The rectangle of a window in its parent's client coordinates.
RECT RectInParent(HWND hwnd);

// Registers a control class of the process (global, double clicks).
void RegisterControlClass(const char* name, WNDPROC proc);
// The same for a control that keeps a state per window: `forget` drops a
// window's state when the window goes (the listener is added once).
void RegisterControlClass(const char* name, WNDPROC proc, void (*forget)(HWND hwnd));

// The window procedure of a control whose state lives in `states`: the state
// made on WM_NCCREATE and dropped after WM_NCDESTROY, WM_PAINT to Paint and
// no background erase of its own (Paint draws the whole face). Handle
// answers every other message, WM_NCCREATE included.
template <class T, StateMap<T>* states, LRESULT (*Handle)(HWND, T*, UINT, WPARAM, LPARAM),
          void (*Paint)(HWND, const T&)>
LRESULT StateProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) states->Create(hwnd);
  T* state = states->Get(hwnd);
  if (!state) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      states->Erase(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    default:
      return Handle(hwnd, state, msg, wp, lp);
  }
}
// Registers such a control's class with StateProc and the listener that
// drops a window's state when it goes without its messages.
template <class T, StateMap<T>* states, LRESULT (*Handle)(HWND, T*, UINT, WPARAM, LPARAM),
          void (*Paint)(HWND, const T&)>
void RegisterStateClass(const char* name) {
  RegisterControlClass(name, &StateProc<T, states, Handle, Paint>, [](HWND hwnd) { states->Erase(hwnd); });
}

// Registered once; each control's file registers its class through it.
void RegisterUpDownClass();
void RegisterProgressClass();
void RegisterStatusBarClass();
void RegisterTrackbarClass();
void RegisterListViewClass();

}  // namespace user::cc

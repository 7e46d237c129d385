// Pieces every standard control shares: per-window state behind the first
// extra bytes, notifications to the parent, colours asked of the parent,
// the font, and CP932 walking on std::string.
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace ctl {

// Every control keeps a pointer to its state at extra-byte offset 0.
constexpr int kStateBytes = static_cast<int>(sizeof(LONG_PTR));

struct ControlBase {
  HFONT font = 0;  // WM_SETFONT; 0 means the default GUI font
  virtual ~ControlBase() = default;
  // WM_SETFONT reaches the state before the font is kept: measures taken
  // with the old font are dropped here.
  virtual void FontChanging(HWND /*hwnd*/, WPARAM /*wp*/, LPARAM /*lp*/) {}
};

template <class T>
T* Find(HWND hwnd) {
  return static_cast<T*>(reinterpret_cast<ControlBase*>(GetWindowLongPtrA(hwnd, 0)));
}
template <class T>
T* Attach(HWND hwnd) {
  T* state = new T();
  SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<ControlBase*>(state)));
  return state;
}
void Detach(HWND hwnd);  // deletes the state (WM_NCDESTROY)

// Registers one control class (global, extra bytes for the state).
void RegisterControlClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, int background);

DWORD Style(HWND hwnd);
// WM_COMMAND (id, code) with the control as lParam, sent to the parent.
void Notify(HWND hwnd, UINT code);
// The UI log's line for a WM_COMMAND or WM_NOTIFY a control sends (VEK_UI_LOG).
void LogNotify(HWND control, UINT message, int id, int code);
// Sets the default colours, asks the parent (WM_CTLCOLOR*), and returns the
// brush to fill with (a system brush when the parent gives none).
HBRUSH AskColours(HWND hwnd, HDC hdc, UINT ctlColorMessage);
HFONT FontOf(HWND hwnd, const ControlBase* base);
// Handles WM_SETFONT / WM_GETFONT for any control; true when handled.
bool HandleFont(HWND hwnd, ControlBase* base, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
// The window procedure of every standard control: the state made at
// WM_NCCREATE and deleted after WM_NCDESTROY, the font messages, and no
// background erase of its own (each control paints its whole face). Handle
// answers every other message, WM_NCCREATE included.
template <class T, LRESULT (*Handle)(HWND, T*, UINT, WPARAM, LPARAM)>
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) Attach<T>(hwnd);
  T* state = Find<T>(hwnd);
  if (state == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
  LRESULT result = 0;
  if (HandleFont(hwnd, state, msg, wp, lp, &result)) return result;
  switch (msg) {
    case WM_NCDESTROY:
      Detach(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_ERASEBKGND:
      return 1;
    default:
      return Handle(hwnd, state, msg, wp, lp);
  }
}
// The parent's view of "this window may act on input": visible and enabled
// up the chain.
bool VisibleAndEnabled(HWND hwnd);

// CP932 on byte strings: boundaries never split a double-byte character.
size_t CharLenAt(std::string_view text, size_t pos);      // 1 or 2 (0 at the end)
size_t PrevCharStart(std::string_view text, size_t pos);  // start of the character before pos
size_t FloorToChar(std::string_view text, size_t pos);    // greatest boundary <= pos
// The length without a lead byte left alone at the end.
size_t CompleteLength(std::string_view text);
// Byte order with ASCII letters folded to upper case (trail bytes untouched).
int CompareAsciiNoCase(std::string_view a, std::string_view b);
bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix);

// Copies text into a caller's buffer of size bytes (WM_GETTEXT rules: cut
// on a character, always terminated); returns the bytes copied.
int CopyOut(std::string_view text, char* out, size_t size);
// The text a creation call handed over (CREATESTRUCT), "" for a resource id.
std::string CreationText(LPARAM createStruct);

}  // namespace ctl

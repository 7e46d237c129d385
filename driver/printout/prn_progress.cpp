/*
 * Shows a progress window with an optional bar and Cancel button, run in a thread of its own so it
 * paints and answers Cancel while the caller works. Create starts that thread, which makes, places
 * and shows the window and then pumps its messages; the caller waits until the window exists or
 * has failed. The window's ProgressState hangs on it as a property, so Set, SetText and Cancelled
 * reach it through the handle alone. Destroy closes the window, whose WM_DESTROY frees the
 * controls and fonts and ends the loop, then joins the thread and frees the state.
 */
#include "driver/printout/prn_progress.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "driver/printout/prn_controls.h"
#include "driver/printout/prn_gdi.h"
#include "driver/printout/prn_util.h"
#include "platform/kernel/threads.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "toolframe/wnd_place.h"

namespace {

constexpr const char* kStateProp = "__zez_ProgressWndProp";
constexpr int kTextId = kDrvProgressTextId, kBarId = kDrvProgressBarId;

struct ProgressState {
  HWND window = 0, text = 0, bar = 0, button = 0;
  HFONT textFont = 0, buttonFont = 0;
  // Atomic because the window thread sets it while the caller's thread reads it.
  std::atomic<int> cancelled{0};
  // The thread moves out by an exchange, so the window's own clean-up and
  // Destroy never both take it.
  std::atomic<std::thread*> thread{nullptr};
};

// Null for a window without the property, so after WM_DESTROY removes it every call below does
// nothing.
ProgressState* StateOf(HWND window) { return reinterpret_cast<ProgressState*>(GetPropA(window, kStateProp)); }

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kDrvProgressCancelId) {
        if (ProgressState* s = StateOf(hwnd)) {
          s->cancelled = 1;
          // The button is disabled, so Cancel is taken only once.
          EnableWindow(s->button, FALSE);
        }
        return 0;
      }
      break;
    case WM_NCHITTEST: {
      LRESULT hit = DefWindowProcA(hwnd, msg, wp, lp);
      // Any point of the client area is reported as caption, so the captionless window can still
      // be dragged from anywhere.
      return hit == HTCLIENT ? LRESULT(HTCAPTION) : hit;
    }
    case WM_GETMINMAXINFO:
      return 0;  // no limits: the window is exactly as large as its layout
    case WM_DESTROY:
      if (ProgressState* s = StateOf(hwnd)) {
        for (HWND* control : {&s->text, &s->bar, &s->button}) {
          if (*control) DestroyWindow(*control);
          *control = 0;
        }
        for (HFONT* font : {&s->textFont, &s->buttonFont}) {
          if (*font) DeleteObject(*font);
          *font = 0;
        }
      }
      // Removed last, after the controls and fonts are freed; the state itself is freed by
      // DrvProgress_Destroy.
      RemovePropA(hwnd, kStateProp);
      // Ends the GetMessageA loop of the window's thread, which lets Destroy's join return.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

constexpr const char* kCancelText = "ｷｬﾝｾﾙ";
// Pixels between the work area's top and the window.
constexpr int kTopGap = 40;
constexpr int kFontPoints = 11;

// The system's message font at the layout's point size, or 0 (the
// controls then keep their default font).
HFONT MessageFont() {
  LOGFONTA lf{};
  if (DrvGdi_MessageFont(5, &lf) != 0) return 0;
  HDC screen = GetDC(0);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(0, screen);
  // At 96 dpi this is -(11 * 96 / 72) = -14, a character height of 14 pixels.
  lf.lfHeight = -(kFontPoints * (dpi > 0 ? dpi : 96) / 72);
  lf.lfWidth = 0;
  return CreateFontIndirectA(&lf);
}

SIZE Extent(HFONT font, const char* text) {
  SIZE size{};
  // Without a font or a measured size, 8 pixels per byte by 16 high are assumed: a 10-byte text
  // gives 80 x 16.
  if (!font || DrvGdi_TextExtent(font, text, &size) != 0) size = {int(std::string(text).size()) * 8, 16};
  return size;
}

// Text, bar and button stacked and centred; the window is sized to hold
// them inside its outer margins.
void Layout(ProgressState* s, const std::string& text) {
  constexpr int kOuterX = 12, kOuterY = 10;
  const SIZE t = Extent(s->textFont, text.c_str());
  const SIZE b = Extent(s->buttonFont, kCancelText);
  const int textW = t.cx, textH = t.cy;                  // margins 40, 5, 40, 5
  const int barW = 300, barH = 15;                         // margins 0, 5, 0, 5
  const int buttonW = b.cx + 50, buttonH = b.cy + 10;      // margins 40, 5, 40, 0
  int inner = 40 + textW + 40;
  // The inner width is the widest of the rows. Text 120 wide gives 200, the bar raises it to 300,
  // and the client is 12 + 300 + 12 = 324.
  if (s->bar && barW > inner) inner = barW;
  if (s->button && 40 + buttonW + 40 > inner) inner = 40 + buttonW + 40;
  const int clientW = kOuterX + inner + kOuterX;
  // With text 16 high and button 26 high: text at 15, bar at 41, button at 66, and the client is
  // 92 + 10 = 102 high.
  int y = kOuterY + 5;
  MoveWindow(s->text, (clientW - textW) / 2, y, textW, textH, FALSE);
  y += textH + 5;
  if (s->bar) {
    y += 5;
    MoveWindow(s->bar, (clientW - barW) / 2, y, barW, barH, FALSE);
    y += barH + 5;
  }
  if (s->button) {
    y += 5;
    MoveWindow(s->button, (clientW - buttonW) / 2, y, buttonW, buttonH, FALSE);
    y += buttonH;
  }
  RECT frame{0, 0, clientW, y + kOuterY};
  // Turns the client size into the outer size with the window's current styles, so it must follow
  // MakeWindow's restyle.
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongA(s->window, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongA(s->window, GWL_EXSTYLE)));
  // Only the size changes: the position is set afterwards by the placement in the window's thread.
  SetWindowPos(s->window, 0, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window made in its thread: restyled as a dialog frame without the
// overlapped window's caption and borders, a tool window, then its
// controls, fonts and layout.
HWND MakeWindow(ProgressState* s, HWND owner, int x, int y, const std::string& text, int with_bar, int with_button) {
  HWND w = CreateWindowExA(0, kDrvProgressClass, "", WS_OVERLAPPEDWINDOW, x, y, 100, 100, owner, 0, 0, nullptr);
  if (!w) return 0;
  // Set before any control exists, so messages the controls cause already find the state.
  SetPropA(w, kStateProp, reinterpret_cast<uintptr_t>(s));
  s->window = w;
  VekWnd_RemoveStyle(w, 0x00CF0000, 0);
  VekWnd_AddStyle(w, WS_DLGFRAME, 0);
  VekWnd_RemoveExStyle(w, 0x210, 0);
  VekWnd_AddExStyle(w, WS_EX_TOOLWINDOW, 0);
  VekWnd_ApplyFrameChange(w);
  s->textFont = MessageFont();
  // Two separate fonts, each deleted once in WM_DESTROY.
  s->buttonFont = MessageFont();
  s->text = DrvWnd_CreateStatic(w, kTextId, text.c_str(), 2, 0, 0, 1, 1);
  if (with_bar) s->bar = DrvWnd_CreateProgressBar(w, kBarId, 1, 0, 0, 1, 1);
  if (with_button) s->button = DrvWnd_CreateButton(w, kDrvProgressCancelId, kCancelText, 1, 0, 0, 1, 1);
  if (s->textFont && s->text) SendMessageA(s->text, WM_SETFONT, static_cast<WPARAM>(s->textFont), 0);
  if (s->buttonFont && s->button) SendMessageA(s->button, WM_SETFONT, static_cast<WPARAM>(s->buttonFont), 0);
  Layout(s, text);
  return w;
}

void RegisterOnce() {
  static std::once_flag once;
  // call_once registers the class once per process, even when windows are created from several
  // threads.
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ProgressProc;
    wc.lpszClassName = kDrvProgressClass;
    RegisterClassA(&wc);
  });
}

}  // namespace

HWND DrvProgress_Create(HWND owner, int x, int y, const char* text, int with_bar, int with_button) {
  RegisterOnce();
  auto* state = new ProgressState;
  std::mutex lock;
  std::condition_variable made;
  bool ready = false;
  std::string caption = text ? text : "";
  // The window is created in this thread, so its messages are dispatched here and the caller need
  // not pump any.
  auto* thread = new std::thread([&, state] {
    HWND w = MakeWindow(state, owner, x, y, caption, with_bar, with_button);
    if (w) {
      ShowWindow(w, SW_SHOWNORMAL);
      // Top centre (8 in keypad order), a little below the edge: message
      // boxes, the spooler's stop confirmation among them, open in the
      // middle of the work area and would cover a centred bar.
      Wnd_PlaceInWorkArea(w, 0, 0, 8, 0, kTopGap);
      VekWnd_SetTopmost(w, 0);
    }
    {
      std::lock_guard<std::mutex> hold(lock);
      ready = true;
    }
    made.notify_one();
    if (!w) return;
    MSG m;
    while (GetMessageA(&m, 0, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    // The ready flag guards against a spurious wake-up, and once it is set, state->window tells
    // whether the window was made.
    made.wait(hold, [&] { return ready; });
  }
  // The thread has already returned without a loop, so the join ends at once.
  if (!state->window) {
    thread->join();
    delete thread;
    delete state;
    return 0;
  }
  state->thread = thread;
  return state->window;
}

void DrvProgress_Set(HWND window, int position, int maximum) {
  ProgressState* s = window ? StateOf(window) : nullptr;
  if (!s || !s->bar) return;
  // The range is set before the position, so the position is taken against the new maximum.
  DrvWnd_SetProgressRange(s->bar, maximum);
  DrvWnd_SetProgressPos(s->bar, position);
}

void DrvProgress_SetText(HWND window, const char* text) {
  ProgressState* s = window ? StateOf(window) : nullptr;
  if (s && s->text) SetWindowTextA(s->text, text ? text : "");
}

int DrvProgress_Cancelled(HWND window) {
  ProgressState* s = window ? StateOf(window) : nullptr;
  // A 0 handle, or one whose state is gone, reads as not cancelled.
  return s ? s->cancelled.load() : 0;
}

void DrvProgress_Destroy(HWND window) {
  ProgressState* s = window ? StateOf(window) : nullptr;
  if (!s) return;
  std::thread* thread = s->thread.exchange(nullptr);
  // Taken before the close, while the handle is still valid.
  DWORD thread_id = GetWindowThreadProcessId(window, nullptr);
  // Blocks until the window thread has handled the close and the destruction it causes.
  SendMessageA(window, WM_CLOSE, 0, 0);
  // Ends the loop even when it did not see WM_DESTROY's quit.
  if (thread_id) PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
  if (thread) {
    thread->join();
    delete thread;
  }
  // Freed only after the thread has ended, so nothing in the window thread still uses it.
  delete s;
}

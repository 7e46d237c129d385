#include "driver/printout/prn_progress.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "driver/printout/prn_util.h"
#include "platform/kernel/threads.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/wnd_place.h"

namespace {

constexpr const char* kStateProp = "__zez_ProgressWndProp";
constexpr int kTextId = 1, kBarId = 3;

struct ProgressState {
  HWND window = 0, text = 0, bar = 0, button = 0;
  std::atomic<int> cancelled{0};
  // The thread moves out by an exchange, so the window's own clean-up and
  // Destroy never both take it.
  std::atomic<std::thread*> thread{nullptr};
};

ProgressState* StateOf(HWND window) { return reinterpret_cast<ProgressState*>(GetPropA(window, kStateProp)); }

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kDrvProgressCancelId) {
        if (ProgressState* s = StateOf(hwnd)) {
          s->cancelled = 1;
          EnableWindow(s->button, FALSE);
        }
        return 0;
      }
      break;
    case WM_NCHITTEST: {
      LRESULT hit = DefWindowProcA(hwnd, msg, wp, lp);
      return hit == HTCLIENT ? LRESULT(HTCAPTION) : hit;
    }
    case WM_DESTROY:
      RemovePropA(hwnd, kStateProp);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void RegisterOnce() {
  static std::once_flag once;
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
  auto* thread = new std::thread([&, state] {
    // Text, bar and button stacked and centred: 300-pixel bar, margins as
    // the layout of the message font wants them.
    const int width = 12 + 40 + 300 + 40 + 12, height = 10 + 30 + 25 + 40 + 10;
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, kDrvProgressClass, "", WS_POPUP | WS_DLGFRAME, x, y, width, height,
                             owner, 0, 0, nullptr);
    if (w) {
      SetPropA(w, kStateProp, reinterpret_cast<uintptr_t>(state));
      state->window = w;
      state->text = CreateWindowExA(0, "STATIC", caption.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 12, 10,
                                    width - 24, 25, w, static_cast<HMENU>(kTextId), 0, nullptr);
      if (with_bar)
        state->bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 52, 40, 300, 15, w,
                                     static_cast<HMENU>(kBarId), 0, nullptr);
      if (with_button)
        state->button = CreateWindowExA(0, "BUTTON", "ｷｬﾝｾﾙ", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                                        (width - 100) / 2, 62, 100, 28, w,
                                        static_cast<HMENU>(kDrvProgressCancelId), 0, nullptr);
      ShowWindow(w, SW_SHOWNORMAL);
      Wnd_PlaceInWorkArea(w, 0, 0, 1, 0, 0);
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
    made.wait(hold, [&] { return ready; });
  }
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
  SendMessageA(s->bar, PBM_SETRANGE32, 0, maximum < 0 ? 0 : maximum);
  SendMessageA(s->bar, PBM_SETPOS, position, 0);
}

int DrvProgress_Cancelled(HWND window) {
  ProgressState* s = window ? StateOf(window) : nullptr;
  return s ? s->cancelled.load() : 0;
}

void DrvProgress_Destroy(HWND window) {
  ProgressState* s = window ? StateOf(window) : nullptr;
  if (!s) return;
  std::thread* thread = s->thread.exchange(nullptr);
  DWORD thread_id = GetWindowThreadProcessId(window, nullptr);
  SendMessageA(window, WM_CLOSE, 0, 0);
  if (thread_id) PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
  if (thread) {
    thread->join();
    delete thread;
  }
  delete s;
}

/*
 * Takes commands on a hidden window and converts them one at a time on a worker thread, answering
 * each sender when its conversion is done. The window procedure parses each WM_COPYDATA payload
 * while the message is being handled and queues the job. The worker waits on the queue and handles
 * jobs in arrival order. The queue's lock also guards closing, which Distill_Serve sets after its
 * message loop ends.
 */
#include "outside/distiller/distill_window.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "outside/distiller/distill_convert.h"
#include "platform/kernel/process.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

constexpr const char* kClass = "Distiller";

struct Command {
  DistillJob job;
  HWND sender = 0;
};

struct Queue {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<Command> commands;
  bool closing = false;
};

Queue g_queue;

bool g_dieOnCommand = false;

// SendMessageA is synchronous, so the local result stays valid while the receiver reads it; a
// sender window that no longer exists is skipped.
void Answer(HWND sender, int32_t result) {
  if (!sender || !IsWindow(sender)) return;
  COPYDATASTRUCT copy{};
  copy.dwData = kDistillAnswer;
  copy.cbData = sizeof result;
  copy.lpData = &result;
  SendMessageA(sender, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

void Worker() {
  for (;;) {
    Command command;
    {
      std::unique_lock<std::mutex> lock(g_queue.lock);
      g_queue.ready.wait(lock, [] { return g_queue.closing || !g_queue.commands.empty(); });
      // Closing is checked first, so commands still queued at close are dropped.
      if (g_queue.closing) return;
      command = g_queue.commands.front();
      g_queue.commands.pop_front();
    }
    // The command has already left the queue, so the process ends with no answer sent.
    if (g_dieOnCommand) ExitProcess(0);
    int result = Distill_Convert(command.job);
    {
      std::lock_guard<std::mutex> lock(g_queue.lock);
      if (g_queue.closing) return;  // closed meanwhile: no answer
    }
    Answer(command.sender, result);
  }
}

LRESULT DistillerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COPYDATA: {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      if (!copy || !copy->lpData) return FALSE;
      Command command;
      // The sending window's handle arrives in wParam, and the answer goes back to it.
      command.sender = static_cast<HWND>(wp);
      bool ok = false;
      if (copy->dwData == kDistillCommandText)
        ok = Distill_ParseCommandText(static_cast<const char*>(copy->lpData), copy->cbData, &command.job);
      else if (copy->dwData == kDistillCommandBlock)
        ok = Distill_ParseBlock(copy->lpData, copy->cbData, &command.job);
      if (!ok) return FALSE;
      {
        std::lock_guard<std::mutex> lock(g_queue.lock);
        g_queue.commands.push_back(std::move(command));
      }
      g_queue.ready.notify_one();
      // TRUE only says the command was queued; the conversion's result comes later through Answer.
      return TRUE;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace

void Distill_SetDieOnCommand(bool die) { g_dieOnCommand = die; }

int Distill_Serve() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DistillerProc;
  wc.lpszClassName = kClass;
  if (!RegisterClassA(&wc)) return 1;
  HWND window = CreateWindowExA(0, kClass, "Acrobat Distiller", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0,
                                nullptr);
  if (!window) return 1;
  std::thread worker(Worker);
  MSG msg{};
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  {
    std::lock_guard<std::mutex> lock(g_queue.lock);
    g_queue.closing = true;
  }
  g_queue.ready.notify_all();
  // Ends any conversion in progress, so join does not wait for it to finish.
  Distill_AbortRunning();
  worker.join();
  return 0;
}

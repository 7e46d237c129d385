// The watch thread of the status pipe and its unlink.
#include <cstdio>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/pipe_error_box.h"
#include "platform/kernel/named_objects.h"
#include "toolframe/nmp/nmp.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/devlink_internal.h"

namespace {

void Report(const char* format, int value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  VekPipe_ErrorBox(0, text);
}

// The link's owner closes the pipe under the watch at its end: an answer
// that fails then has nobody left to tell.
bool Closed(HANDLE pipe) {
  DevLinkState& s = DevLink_State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.pipe != pipe;
}

DWORD WatchThread(void* parameter) {
  DevLinkState& s = DevLink_State();
  HWND start = static_cast<HWND>(reinterpret_cast<uintptr_t>(parameter));
  HANDLE pipe, mutex;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    pipe = s.pipe;
    mutex = s.mutex;
  }
  // Owned until the thread ends, so it is left abandoned: other programs see
  // a listener of this machine and kind while it is held.
  if (mutex) WaitForSingleObject(mutex, INFINITE);
  DevStatusMsg message{};
  for (;;) {
    DWORD count = 0;
    if (!Nmp_Connect(pipe) || !Nmp_Read(pipe, &message, sizeof message, &count) || count != sizeof message) {
      message = DevStatusMsg{};
      message.kind = kDevStatusKind;
      message.state = kDevStateWatchEnd;
      DevStatus_Post(start, message);
      break;
    }
    // Posted before the answer: a sender that has its answer (a device
    // program that then ends) knows its report is already in the queue.
    if (message.kind == kDevStatusKind) {
      HWND target = s.target;
      // The end of a job also reaches the window that started the watch,
      // which owns the job, when another window is the target meanwhile.
      DevStatus_Post(target, message, message.state == kDevStateJobEnd ? start : 0);
    }
    DWORD written = 0;
    if ((!Nmp_Write(pipe, &message, sizeof message, &written) || written != sizeof message) && !Closed(pipe))
      Report("Dev_to_MainWatch  Nmp_Write src=646 dst=%d", int(written));
    if (message.kind != kDevStatusKind) Report("Dev_to_MainWatch  jobkind Error =%d", message.kind);
    if (message.state == kDevStateWatchEnd) break;
    Nmp_DisConnect(pipe);
  }
  s.alive = false;
  return 0;
}

}  // namespace

void Dev_to_MainWatchRelease() {
  DevLinkState& s = DevLink_State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.mutex) ReleaseMutex(s.mutex);
}

void Dev_to_MainWatchStart(HWND window) {
  DevLinkState& s = DevLink_State();
  s.target = window;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.pipe == INVALID_HANDLE_VALUE || s.thread) return;
    s.alive = true;
    s.thread = CreateThread(nullptr, 0, WatchThread, reinterpret_cast<void*>(uintptr_t(window)), 0, nullptr);
    if (!s.thread) {
      s.alive = false;
      DbgPrt_Printf("Dev_to_MainWatchStart  !CreateThread\n");
      return;
    }
  }
  // The thread waits for the mutex this thread made owned; once released
  // the thread holds it for its whole life.
  Dev_to_MainWatchRelease();
  s.running = true;
}

void Dev_to_MainWatchAttach(HWND window) {
  if (DevLink_State().running) Dev_to_MainWatchRetarget(window);
  else Dev_to_MainWatchStart(window);
}

void Dev_to_MainWatchRetarget(HWND window) { DevLink_State().target = window; }

void Dev_to_MainPostEnd(HWND window) { DevStatus_PostJobEnd(window, 5); }

void Dev_to_MainWatchUnLink(int machine_id, int kind) {
  (void)machine_id;
  (void)kind;
  DevLinkState& s = DevLink_State();
  if (!s.alive) return;  // nobody would read the message
  char name[kDevPipeNameSize];
  {
    std::lock_guard<std::mutex> hold(s.lock);
    std::memcpy(name, s.pipe_name, sizeof name);
  }
  HANDLE pipe = Nmp_OpenTimeout(name, kDevUnlinkTimeoutMs);
  if (pipe == INVALID_HANDLE_VALUE) {
    DbgPrt_Printf("Dev_to_MainWatchUnLink  !Nmp_Open\n");
    return;
  }
  Nmp_SetTimeout(pipe, kDevUnlinkTimeoutMs);
  DevStatusMsg message{};
  message.kind = kDevStatusKind;
  message.state = kDevStateWatchEnd;
  message.code = -1;
  DWORD count = 0;
  if (!Nmp_Write(pipe, &message, sizeof message, &count) || count != sizeof message) {
    DbgPrt_Printf("Dev_to_MainWatchUnLink  count=%u\n", unsigned(count));
  } else if (!Nmp_Read(pipe, &message, sizeof message, &count) || count != sizeof message) {
    DbgPrt_Printf("Dev_to_MainWatchUnLink cnt=%u\n", unsigned(count));
  }
  Nmp_Close(pipe);
}

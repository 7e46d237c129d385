/*
 * Runs the external utility on a worker thread, one request at a time. R3Util_Start creates the
 * single pending request under the lock, attaches the print condition, marks it running and starts
 * a thread on Run. Run builds the argument strings and spawns the utility, writing the condition
 * to a temporary file when one is attached, then frees the request and posts WM_USER_WORKEND to
 * the notify window. Each failure path in R3Util_Start also posts that message, so the notify
 * window hears back either way. R3Util_Join waits for the last worker.
 */
#include "tools/frame/r3util_launcher.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/programs.h"
#include "platform/kernel/files.h"
#include "platform/user/message.h"
#include "toolframe/temp_names.h"
#include "tools/frame/frame_messages.h"

namespace {

// The four numbers become the first four arguments. The sheet and name are passed only when
// attached is 1.
struct R3UtilRequest {
  int16_t first = 0, second = 0, third = 0;
  uint32_t fourth = 0;
  int32_t attached = 0;
  VekPrintCondition sheet{};
  char name[260] = {};
};

struct Launcher {
  std::mutex lock;
  std::unique_ptr<R3UtilRequest> pending;  // from NewRequest until the worker has run the utility
  // Set by R3Util_Start just before the worker starts. From then on R3Util_SetPrintCondition
  // refuses to touch the request.
  bool running = false;                     // the worker owns the pending request
  HWND notify = 0, window = 0;
  UINT number = 0;
  std::thread worker;
  // A worker still running at process end is waited for.
  ~Launcher() {
    if (worker.joinable()) worker.join();
  }
};

// A function-local static, built on first use; its destructor joins any worker still running at
// process end.
Launcher& State() {
  static Launcher launcher;
  return launcher;
}

// The 2048 bytes into a new temporary file of machine 0: its path, or empty.
std::string WriteSheet(const VekPrintCondition& sheet) {
  char path[MAX_PATH] = "";
  // An empty string is the failure result; Run then skips the spawn.
  if (!TmpFile_UniqueName(0, path) || !path[0]) return {};
  HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return {};
  DWORD written = 0;
  // Both the write and the close are checked; a partial file is deleted rather than passed on.
  bool ok = WriteFile(file, &sheet, sizeof sheet, &written, nullptr) && written == sizeof sheet;
  ok = CloseHandle(file) && ok;
  if (!ok) {
    DeleteFile(path);
    return {};
  }
  return path;
}

// The worker: the request stays pending (and untouched by anyone else)
// until the utility has ended.
void Run(const R3UtilRequest* request, HWND notify, HWND window, UINT number) {
  char a[16], b[16], c[16], d[16], hp[24], ho[24];
  std::snprintf(a, sizeof a, "%d", request->first);
  std::snprintf(b, sizeof b, "%d", request->second);
  std::snprintf(c, sizeof c, "%d", request->third);
  std::snprintf(d, sizeof d, "%ld", static_cast<long>(request->fourth));
  // The window handle and the number go to the utility as the /Hp: and /Ho: switches, in decimal.
  std::snprintf(hp, sizeof hp, "/Hp:%u", static_cast<unsigned>(window));
  std::snprintf(ho, sizeof ho, "/Ho:%u", number);
  const char* program = "VEKR3UTL.EXE";
  if (request->attached) {
    const std::string sheet = WriteSheet(request->sheet);
    if (sheet.empty()) {
      // Without its file the utility could only register nothing.
      DbgPrt_Printf("R3Util_Thread: the print condition cannot be written to a temporary file\n");
    } else {
      const std::string p = "/P:" + sheet, np = std::string("/NP:") + request->name;
      // /NP: is added only when a name was set; an empty name leaves the switch out.
      const intptr_t code = request->name[0]
                                ? Exe_Spawn(0, program, program, a, b, c, d, hp, ho, p.c_str(), np.c_str(), nullptr)
                                : Exe_Spawn(0, program, program, a, b, c, d, hp, ho, p.c_str(), nullptr);
      if (code == -1) DbgPrt_Printf("R3Util_Thread: VEKR3UTL.EXE cannot be started\n");
      // The temporary file is deleted once Exe_Spawn returns, whether or not the start succeeded.
      DeleteFile(sheet.c_str());
    }
  } else if (Exe_Spawn(0, program, program, a, b, c, d, hp, ho, nullptr) == -1) {
    DbgPrt_Printf("R3Util_Thread: VEKR3UTL.EXE cannot be started\n");
  }
  {
    // The request is freed and running cleared under the lock before the end message is posted.
    // That way a new R3Util_NewRequest made in answer to the message can succeed.
    std::lock_guard<std::mutex> hold(State().lock);
    State().pending.reset();
    State().running = false;
  }
  R3Util_PostEnd(notify);
}

}  // namespace

int R3Util_NewRequest(int16_t first, int16_t second, int16_t third, uint32_t fourth) {
  Launcher& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  // One request at a time: a call made while one is pending returns 0 and leaves that request as
  // it is.
  if (s.pending) return 0;
  s.pending.reset(new (std::nothrow) R3UtilRequest);
  if (!s.pending) return 0;
  s.pending->first = first, s.pending->second = second, s.pending->third = third, s.pending->fourth = fourth;
  return 1;
}

int R3Util_SetPrintCondition(const VekPrintCondition* sheet, const char* name) {
  Launcher& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  // Refuses after the worker owns the request or when there is no sheet. A name longer than 259
  // characters is cut by snprintf.
  if (!s.pending || s.running || !sheet) return 0;
  std::memcpy(&s.pending->sheet, sheet, sizeof *sheet);
  if (name) std::snprintf(s.pending->name, sizeof s.pending->name, "%s", name);
  s.pending->attached = 1;
  return 1;
}

void R3Util_PostEnd(HWND window) { PostMessageA(window, WM_USER_WORKEND, 0, kR3UtilWorkEnd); }

void R3Util_Start(HWND notify, HWND window_for_hp, UINT number_for_ho, int16_t first, int16_t second,
                  int16_t third, uint32_t fourth, const VekPrintCondition* sheet, const char* name) {
  // A busy launcher still posts the end message, so the caller's wait for WM_USER_WORKEND ends.
  if (!R3Util_NewRequest(first, second, third, fourth)) {
    R3Util_PostEnd(notify);
    return;
  }
  Launcher& s = State();
  // A null sheet makes SetPrintCondition fail; the new request is then discarded so the next Start
  // is not refused.
  if (!R3Util_SetPrintCondition(sheet, name)) {
    std::lock_guard<std::mutex> hold(s.lock);
    s.pending.reset();
    R3Util_PostEnd(notify);
    return;
  }
  const R3UtilRequest* request = nullptr;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    request = s.pending.get();
    s.running = true;
  }
  // A joinable std::thread must be joined before it is assigned a new thread, or std::terminate is
  // called.
  if (s.worker.joinable()) s.worker.join();  // the previous one has ended: it freed its request
  // The raw pointer is handed over outside the lock; only the worker uses it until Run resets
  // pending.
  s.worker = std::thread(Run, request, notify, window_for_hp, number_for_ho);
}

// Waits for the most recently started worker, if there is one; otherwise it returns at once.
void R3Util_Join() {
  Launcher& s = State();
  if (s.worker.joinable()) s.worker.join();
}

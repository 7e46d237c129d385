// The event log of the user interface, beeps and flashing windows.
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/errors.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"
#include "platform/user/box_internal.h"
#include "platform/user/msgbox.h"
#include "platform/user/present.h"
#include "platform/user/window.h"

namespace {

// A long-running program keeps only the newest lines.
constexpr size_t kMaxLines = 4096;

// The one lock guards both the lines and the flash states. flashed holds only windows currently
// shown inverted, because FlashWindow erases an entry as soon as its state turns false.
struct EventLog {
  std::mutex lock;
  std::deque<std::string> lines;
  std::unordered_map<HWND, bool> flashed;
};

EventLog& eventLog() {
  // Made on first use and never deleted, so it is never destroyed while other static objects can
  // still log.
  static EventLog* log = new EventLog;
  return *log;
}

const char* beepName(UINT type) {
  switch (type) {
    case MB_SIMPLEBEEP: return "simple";
    case MB_OK: return "ok";
    case MB_ICONHAND: return "hand";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "exclamation";
    case MB_ICONASTERISK: return "asterisk";
    default: return "other";
  }
}

}  // namespace

namespace user::boxes {

// Walks whole characters from the start, counting a lead byte as a two-byte step. It stops before
// any step that would pass limit or run past the text, so a lone lead byte at the end is dropped.
// Example: limit 3 on two double-byte characters returns 2.
size_t CutOnCharacter(std::string_view text, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t step = Kernel_IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    if (at + step > limit || at + step > text.size()) break;
    at += step;
  }
  return at;
}

size_t CopyOnCharacter(std::string_view text, char* out, size_t size) {
  // With no room even for the terminator nothing is written. Otherwise one byte is kept for the
  // zero, so size 1 yields an empty string and returns 0.
  if (!out || size == 0) return 0;
  const size_t length = CutOnCharacter(text, size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = 0;
  return length;
}

void LogEvent(const std::string& line) {
  Ui_EventLogAdd(line);
  // Cut to kTraceMax-1 bytes on a character boundary, which leaves room for the newline so the
  // whole trace line fits in kTraceMax bytes.
  std::string trace = line.substr(0, CutOnCharacter(line, kTraceMax - 1));
  trace.push_back('\n');
  Kernel_TraceSend(trace.data(), trace.size());
}

}  // namespace user::boxes

void Ui_EventLogAdd(const std::string& line) {
  std::lock_guard<std::mutex> guard(eventLog().lock);
  // The oldest lines are dropped after the push, so the deque never holds more than kMaxLines.
  eventLog().lines.push_back(line);
  while (eventLog().lines.size() > kMaxLines) eventLog().lines.pop_front();
}

std::vector<std::string> Ui_EventLogLines() {
  std::lock_guard<std::mutex> guard(eventLog().lock);
  // Copied under the lock, so the caller gets a snapshot that later additions do not change.
  return std::vector<std::string>(eventLog().lines.begin(), eventLog().lines.end());
}

void Ui_EventLogClear() {
  std::lock_guard<std::mutex> guard(eventLog().lock);
  eventLog().lines.clear();
}

namespace {
// Installed as the kernel's Beep hook; the frequency and duration are written as unsigned numbers.
void logBeep(DWORD frequency, DWORD duration) {
  char line[64];
  std::snprintf(line, sizeof line, "Beep %u %u", static_cast<unsigned>(frequency), static_cast<unsigned>(duration));
  user::boxes::LogEvent(line);
}
// Also set as this file loads: a program that beeps before its first
// window still has its beeps logged.
const bool g_beep_log_installed = (user::boxes::InstallBeepLog(), true);
}  // namespace

void user::boxes::InstallBeepLog() { Beep_SetLogHook(logBeep); }

BOOL MessageBeep(UINT type) {
  char line[64];
  std::snprintf(line, sizeof line, "beep %s (0x%X)", beepName(type), type);
  user::boxes::LogEvent(line);
  // On a display the operator hears it.
  if (UiPresenter* presenter = Ui_Presenter()) presenter->Bell();
  return TRUE;
}

BOOL FlashWindow(HWND hwnd, BOOL invert) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool previous = false;
  {
    std::lock_guard<std::mutex> guard(eventLog().lock);
    // operator[] creates a false entry for a window not flashed before. invert toggles the state,
    // a false invert resets it, and a false state is erased again.
    bool& state = eventLog().flashed[hwnd];
    previous = state;
    state = invert ? !state : false;
    if (!state) eventLog().flashed.erase(hwnd);
  }
  char line[64];
  std::snprintf(line, sizeof line, "flash window=%08X invert=%d", hwnd, invert ? 1 : 0);
  user::boxes::LogEvent(line);
  if (UiPresenter* presenter = Ui_Presenter()) presenter->Flash(GetAncestor(hwnd, GA_ROOT), invert != FALSE);
  // Returns the state from before this call: TRUE only if the window was inverted.
  return previous ? TRUE : FALSE;
}

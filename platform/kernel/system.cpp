/*
 * Maps Windows system calls onto POSIX. Clocks feed Sleep, GetTickCount and the SYSTEMTIME
 * getters, and host and user names go out through copyName, which keeps the Windows size protocol.
 * The error mode and beep hooks are atomics, so any thread may set or read them. Version queries
 * report fixed figures.
 */
#include "platform/kernel/system.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

namespace {

// GetComputerName reports a short buffer with this code, GetUserName with
// ERROR_INSUFFICIENT_BUFFER.
constexpr DWORD kErrorBufferOverflow = 111;
constexpr size_t kMaxComputerName = 15;

std::atomic<UINT> g_error_mode{0};

void fillSystemTime(SYSTEMTIME* out, const struct tm& tm, long nanoseconds) {
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // no leap second
  out->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

void getTime(SYSTEMTIME* out, bool local) {
  if (!out) return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm tm {};
  if (local)
    localtime_r(&now.tv_sec, &tm);
  else
    gmtime_r(&now.tv_sec, &tm);
  fillSystemTime(out, tm, now.tv_nsec);
}

// Copies a name into a Windows buffer: size in is the buffer, out the count
// with (with_zero) or without the zero; too small gives the needed size.
BOOL copyName(const std::string& name, LPSTR buffer, DWORD* size, bool with_zero, DWORD too_small) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // needed counts the zero: "HOST" needs 5, and on success GetComputerName reports 4 and
  // GetUserName 5.
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  // A null buffer is treated like a short one, which is how a caller asks for the size.
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(too_small);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = with_zero ? needed : needed - 1;
  return TRUE;
}

}  // namespace

void Sleep(DWORD milliseconds) {
  // Zero only yields the thread, and INFINITE below never returns.
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast keeps the low 32 bits of the milliseconds.
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

void GetLocalTime(SYSTEMTIME* time) { getTime(time, true); }
void GetSystemTime(SYSTEMTIME* time) { getTime(time, false); }

BOOL GetComputerName(LPSTR buffer, DWORD* size) {
  char host[256] = {};
  // One byte is held back and the array starts zeroed, so a truncated name still ends in a zero.
  if (gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "LOCALHOST");
  std::string name(host, strnlen(host, sizeof host));
  // With no dot, find gives npos and the whole name stays: "build-01.example" becomes "build-01",
  // then "BUILD-01".
  name = name.substr(0, name.find('.'));
  if (name.size() > kMaxComputerName) name.resize(kMaxComputerName);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return copyName(name, buffer, size, false, kErrorBufferOverflow);
}

BOOL GetUserName(LPSTR buffer, DWORD* size) {
  std::string name;
  struct passwd pw;
  struct passwd* found = nullptr;
  char scratch[4096];
  // Falls back to USER, then to the numeric user id.
  if (getpwuid_r(geteuid(), &pw, scratch, sizeof scratch, &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  else if (const char* user = std::getenv("USER"))
    name = user;
  else
    name = std::to_string(geteuid());
  // The system's names are UTF-8; the suite's texts are CP932.
  if (auto cp932 = Kernel_Utf8ToCp932(name)) name = *cp932;
  return copyName(name, buffer, size, true, ERROR_INSUFFICIENT_BUFFER);
}

UINT SetErrorMode(UINT mode) { return g_error_mode.exchange(mode); }

namespace {
std::atomic<BeepSink> g_beep_sink{nullptr};
std::atomic<BeepSink> g_beep_log{nullptr};
}  // namespace

void Beep_SetSink(BeepSink sink) { g_beep_sink.store(sink); }
void Beep_SetLogHook(BeepSink hook) { g_beep_log.store(hook); }

BOOL Beep(DWORD frequency, DWORD duration) {
  // The log hook runs before the sink, and each runs only when set.
  if (BeepSink log = g_beep_log.load()) log(frequency, duration);
  if (BeepSink sink = g_beep_sink.load()) sink(frequency, duration);
  return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = '\0';
  return TRUE;
}

// 5 | 1 << 8 | 2600 << 16 is 0x0A280105.
DWORD GetVersion() { return 5u | (1u << 8) | (2600u << 16); }

// vekwin's work: reads the shared window table like any program of the user
// and asks the owners for pictures through the layer's messages.
#include "platform/user/vekwin.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/error_text.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

constexpr const char* kName = "vekwin";

std::string Utf8(const std::string& cp932) {
  auto t = Kernel_Cp932ToUtf8(cp932);
  return t ? *t : cp932;
}

// A row keeps to one line whatever a title holds.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string HandleText(HWND hwnd) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(hwnd));
  return buf;
}

BOOL CollectTop(HWND hwnd, LPARAM lp) {
  auto* rows = reinterpret_cast<std::vector<VekWinTop>*>(lp);
  VekWinTop row;
  row.hwnd = hwnd;
  GetWindowThreadProcessId(hwnd, &row.pid);
  char text[512];
  if (GetClassNameA(hwnd, text, sizeof text) > 0) row.cls = text;
  text[0] = 0;
  GetWindowTextA(hwnd, text, sizeof text);
  row.title = text;
  // A window that went between the listing and these reads is left out.
  if (!GetWindowRect(hwnd, &row.rect) || !IsWindow(hwnd)) return TRUE;
  row.visible = IsWindowVisible(hwnd) != FALSE;
  row.minimised = IsIconic(hwnd) != FALSE;
  rows->push_back(std::move(row));
  return TRUE;
}

// Whether part occurs in text starting on a character of text (a trail
// byte may look like an ASCII letter or "\").
bool HoldsOnCharacter(const std::string& text, const std::string& part) {
  if (part.empty()) return false;
  for (size_t i = 0; i + part.size() <= text.size();) {
    if (text.compare(i, part.size(), part) == 0) return true;
    i += Kernel_IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return false;
}

// The absolute native form of the path the user named (the owner runs in a
// folder of its own).
std::optional<std::string> AbsoluteOutput(const char* file) {
  auto native = Kernel_OutputPath(kName, file);
  if (!native) return std::nullopt;
  if (!native->empty() && (*native)[0] == '/') return native;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) {
    Kernel_PrintWriteError(kName, file, errno);
    return std::nullopt;
  }
  return std::string(cwd) + "/" + *native;
}

}  // namespace

std::vector<VekWinTop> VekWin_TopWindows() {
  std::vector<VekWinTop> rows;
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&rows));
  return rows;
}

int VekWin_List(FILE* out) {
  for (const VekWinTop& w : VekWin_TopWindows()) {
    std::fprintf(out, "%s\t%lu\t%s\t%s\t%ld,%ld %ldx%ld\t%s\n", HandleText(w.hwnd).c_str(),
                 static_cast<unsigned long>(w.pid), OneLine(w.cls).c_str(), OneLine(w.title).c_str(),
                 static_cast<long>(w.rect.left), static_cast<long>(w.rect.top),
                 static_cast<long>(w.rect.right - w.rect.left), static_cast<long>(w.rect.bottom - w.rect.top),
                 !w.visible ? "hidden" : w.minimised ? "minimised" : "shown");
  }
  std::fflush(out);
  return 0;
}

std::optional<HWND> VekWin_ParseHandle(const char* text) {
  if (!text) return std::nullopt;
  const char* digits = text;
  bool prefixed = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'));
  if (prefixed) digits += 2;
  size_t n = std::strlen(digits);
  if (n == 0 || n > 8 || (!prefixed && n != 8)) return std::nullopt;
  for (size_t i = 0; i < n; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(digits[i]))) return std::nullopt;
  return static_cast<HWND>(std::strtoul(digits, nullptr, 16));
}

std::vector<VekWinTop> VekWin_FindByTitle(const char* part) {
  std::vector<VekWinTop> found;
  for (VekWinTop& w : VekWin_TopWindows())
    if (HoldsOnCharacter(w.title, part)) found.push_back(std::move(w));
  return found;
}

namespace {

// The window the user named by its handle or a part of its title: 0 with
// *hwnd set, else the exit code after the words on stderr.
int NamedWindow(const char* which, HWND* hwnd) {
  if (auto handle = VekWin_ParseHandle(which)) {
    *hwnd = *handle;
    if (!IsWindow(*hwnd))
      return Kernel_PrintError(kName, "no window " + HandleText(*hwnd) + ": it was closed or its process has ended");
    return 0;
  }
  auto found = VekWin_FindByTitle(which);
  const std::string part = Utf8(which);
  if (found.empty()) return Kernel_PrintError(kName, "no top-level window's title holds '" + part + "'");
  if (found.size() > 1)
    return Kernel_PrintError(kName, std::to_string(found.size()) + " windows' titles hold '" + part +
                                        "': name one by its handle (vekwin list)");
  *hwnd = found[0].hwnd;
  return 0;
}

}  // namespace

int VekWin_Command(const char* which, int id) {
  HWND hwnd = 0;
  if (int code = NamedWindow(which, &hwnd)) return code;
  if (!PostMessageA(hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0))
    return Kernel_PrintError(kName, "command " + std::to_string(id) + " could not be posted to window " +
                                        HandleText(hwnd));
  return 0;
}

int VekWin_Snapshot(const char* which, const char* file, unsigned timeoutMs) {
  HWND hwnd = 0;
  if (int code = NamedWindow(which, &hwnd)) return code;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  const std::string who = "window " + HandleText(hwnd) + " (process " + std::to_string(pid) + ")";
  auto target = AbsoluteOutput(file);
  if (!target) return kExitFailed;
  // The owner writes beside the target; the rename makes the picture appear whole.
  const std::string temporary = *target + ".vekwin-" + std::to_string(::getpid()) + ".tmp";
  UiSnapshotResult result = Ui_SnapshotOf(hwnd, temporary, timeoutMs);
  if (result == UiSnapshotResult::kWritten) {
    if (::rename(temporary.c_str(), target->c_str()) == 0) return 0;
    int err = errno;
    ::unlink(temporary.c_str());
    return Kernel_PrintWriteError(kName, file, err);
  }
  ::unlink(temporary.c_str());
  switch (result) {
    case UiSnapshotResult::kNoWindow:
      return Kernel_PrintError(kName, who + " went away before its picture was written");
    case UiSnapshotResult::kTimeout:
      return Kernel_PrintError(kName, who + " did not answer within " + std::to_string((timeoutMs + 999) / 1000) +
                                          " s; no picture written");
    default:
      return Kernel_PrintError(kName, who + " could not write its picture to " + Kernel_UserPath(file));
  }
}

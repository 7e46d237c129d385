// GetTempFileName and GetTempPath.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace {

constexpr unsigned kNumbers = 0xFFFF;  // 1..FFFF

// Every call starts at a random number: two processes (or threads) taking
// many names then rarely try the same ones, where counting up from one
// start would make the later one walk over every name the other took.
// O_EXCL decides in any case. A forked child draws its own numbers.
unsigned nextStart() {
  thread_local std::mt19937 rng;
  thread_local pid_t seeded_for = 0;
  pid_t pid = ::getpid();
  if (seeded_for != pid) {
    std::random_device rd;
    rng.seed(rd() ^ static_cast<unsigned>(pid) ^ static_cast<unsigned>(std::time(nullptr)));
    seeded_for = pid;
  }
  return static_cast<unsigned>(rng() % kNumbers);
}

bool endsWithSeparator(const std::string& text) {
  if (text.empty()) return false;
  char last = text.back();
  if (last != '\\' && last != '/') return false;
  // A 0x5C that is the trail of a double-byte character is no separator.
  size_t i = 0;
  while (i + 1 < text.size()) {
    size_t len = Kernel_CharLen(text.c_str() + i);
    if (len == 0) return false;
    i += len;
  }
  return i == text.size() - 1;
}

}  // namespace

UINT GetTempFileName(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out_name) {
  if (!folder || !out_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string pre;
  if (prefix) {
    for (size_t i = 0; prefix[i];) {
      size_t len = Kernel_CharLen(prefix + i);
      if (len == 0 || pre.size() + len > 3) break;
      pre.append(prefix + i, len);
      i += len;
    }
  }
  auto native_folder = Kernel_MapPath(folder, PathMust::Exist);
  if (!native_folder) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  std::string win_folder = folder;
  if (!win_folder.empty() && !endsWithSeparator(win_folder)) win_folder += '\\';
  std::string pre_utf8;
  if (!Kernel_NameToUtf8(pre, pre_utf8)) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  auto names = [&](unsigned number, std::string& win, std::string& native) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "%04X.TMP", number & 0xFFFFu);
    win = win_folder + pre + tail;
    native = *native_folder + (native_folder->back() == '/' ? "" : "/") + pre_utf8 + tail;
  };
  std::string win, native;
  names(1, win, native);
  if (win.size() > static_cast<size_t>(MAX_PATH - 1)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  if (unique != 0) {
    names(unique, win, native);
    std::memcpy(out_name, win.c_str(), win.size() + 1);
    return unique;
  }
  unsigned start = nextStart();
  for (unsigned k = 0; k < kNumbers; ++k) {
    unsigned number = (start + k) % kNumbers + 1;
    names(number, win, native);
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Kernel_NewFileMode(native, 0666));
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(out_name, win.c_str(), win.size() + 1);
      return number;
    }
    if (errno != EEXIST) {
      Kernel_SetLastErrno(errno, errno == ENOENT);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetTempPath(DWORD size, LPSTR buffer) {
  std::string native;
  std::string root = Kernel_RootDir();
  if (!root.empty()) {
    std::string tmp = root + "/tmp";
    ::mkdir(tmp.c_str(), 0700);  // the suite's work files are its owner's
    native = tmp + "/system";
    ::mkdir(native.c_str(), 0777);
  } else if (const char* t = std::getenv("TMPDIR"); t && *t) {
    native = t;
  } else {
    native = "/tmp";
  }
  auto win = Kernel_NativeToWindows(native);
  if (!win) return 0;
  if (!endsWithSeparator(*win)) *win += '\\';
  return Kernel_CopyOut(*win, buffer, size);
}

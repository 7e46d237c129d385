// crt_fopen: a standard FILE* over a mapped path. Text mode turns "\n" into
// CR LF on the way out and CR LF into "\n" on the way in, with positions
// (ftell/fseek) counted in file bytes, as the Windows run-time does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/crt.h"
#include "platform/kernel/crt_internal.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"

namespace {

// The translating layer under a text-mode FILE. Where stdio keeps a buffer
// above it, the layer reports file positions by looking at how much of that
// buffer is still unread (or unwritten) and how many line ends it holds.
struct TextStream {
  int fd = -1;
  FILE* file = nullptr;
  // Read-ahead of raw file bytes: raw[raw_pos..raw_len) is not yet
  // delivered; raw_start is the file offset of raw[0].
  std::vector<char> raw = std::vector<char>(16384);
  size_t raw_pos = 0;
  size_t raw_len = 0;
  off_t raw_start = 0;
  bool reading = false;
  // Per byte of the last chunk handed to stdio: 1 when it was a CR LF.
  std::vector<unsigned char> crlf;
};

bool readMore(TextStream* ts) {
  if (ts->raw_pos > 0) {
    std::memmove(ts->raw.data(), ts->raw.data() + ts->raw_pos, ts->raw_len - ts->raw_pos);
    ts->raw_start += static_cast<off_t>(ts->raw_pos);
    ts->raw_len -= ts->raw_pos;
    ts->raw_pos = 0;
  }
  for (;;) {
    ssize_t n = ::read(ts->fd, ts->raw.data() + ts->raw_len, ts->raw.size() - ts->raw_len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    ts->raw_len += static_cast<size_t>(n);
    return true;
  }
}

void startReading(TextStream* ts) {
  if (ts->reading) return;
  off_t pos = ::lseek(ts->fd, 0, SEEK_CUR);
  ts->raw_start = pos < 0 ? 0 : pos;
  ts->raw_pos = ts->raw_len = 0;
  ts->reading = true;
}

// Gives up the read-ahead: the descriptor goes back to the position of the
// next undelivered byte.
void stopReading(TextStream* ts) {
  if (!ts->reading) return;
  ::lseek(ts->fd, ts->raw_start + static_cast<off_t>(ts->raw_pos), SEEK_SET);
  ts->raw_pos = ts->raw_len = 0;
  ts->reading = false;
}

ssize_t textRead(void* cookie, char* buf, size_t size) {
  auto* ts = static_cast<TextStream*>(cookie);
  startReading(ts);
  ts->crlf.clear();
  size_t out = 0;
  while (out < size) {
    if (ts->raw_pos >= ts->raw_len && !readMore(ts)) break;
    char c = ts->raw[ts->raw_pos];
    if (c == '\x1A') break;  // Ctrl-Z ends a text file
    if (c == '\r') {
      if (ts->raw_pos + 1 >= ts->raw_len) readMore(ts);
      if (ts->raw_pos + 1 < ts->raw_len && ts->raw[ts->raw_pos + 1] == '\n') {
        buf[out++] = '\n';
        ts->crlf.push_back(1);
        ts->raw_pos += 2;
        continue;
      }
    }
    buf[out++] = c;
    ts->crlf.push_back(0);
    ts->raw_pos += 1;
  }
  return static_cast<ssize_t>(out);
}

ssize_t textWrite(void* cookie, const char* buf, size_t size) {
  auto* ts = static_cast<TextStream*>(cookie);
  stopReading(ts);
  ts->crlf.clear();
  std::string out;
  out.reserve(size + size / 16 + 2);
  for (size_t i = 0; i < size; ++i) {
    if (buf[i] == '\n') out.push_back('\r');
    out.push_back(buf[i]);
  }
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::write(ts->fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (done == out.size()) return static_cast<ssize_t>(size);
  // Count the caller's bytes that reached the file whole.
  size_t src = 0, raw = 0;
  while (src < size) {
    size_t need = buf[src] == '\n' ? 2 : 1;
    if (raw + need > done) break;
    raw += need;
    ++src;
  }
  return static_cast<ssize_t>(src);
}

// Bytes stdio holds above this layer, in file bytes minus stdio's own count:
// unread chunk bytes that were CR LF (subtract), unwritten "\n" (add).
off64_t stdioCorrection(TextStream* ts) {
  FILE* f = ts->file;
  if (!f) return 0;
  if (f->_IO_write_ptr > f->_IO_write_base) {
    off64_t newlines = 0;
    for (char* p = f->_IO_write_base; p < f->_IO_write_ptr; ++p)
      if (*p == '\n') ++newlines;
    return newlines;
  }
  if (f->_IO_read_end > f->_IO_read_ptr) {
    size_t unread = static_cast<size_t>(f->_IO_read_end - f->_IO_read_ptr);
    if (unread > ts->crlf.size()) unread = ts->crlf.size();
    off64_t pairs = 0;
    for (size_t i = ts->crlf.size() - unread; i < ts->crlf.size(); ++i) pairs += ts->crlf[i];
    return -pairs;
  }
  return 0;
}

int textSeek(void* cookie, off64_t* offset, int whence) {
  auto* ts = static_cast<TextStream*>(cookie);
  off64_t current = ts->reading ? ts->raw_start + static_cast<off64_t>(ts->raw_pos)
                                : ::lseek(ts->fd, 0, SEEK_CUR);
  if (current < 0) return -1;
  off64_t target;
  switch (whence) {
    case SEEK_SET: target = *offset; break;
    case SEEK_CUR: target = current + stdioCorrection(ts) + *offset; break;
    case SEEK_END: {
      struct stat st {};
      if (::fstat(ts->fd, &st) != 0) return -1;
      target = st.st_size + *offset;
      if (ts->file && ts->file->_IO_write_ptr > ts->file->_IO_write_base) target += stdioCorrection(ts);
      break;
    }
    default: errno = EINVAL; return -1;
  }
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  if (whence == SEEK_CUR && *offset == 0) {
    // ftell: report without giving up the read-ahead.
    *offset = target;
    return 0;
  }
  ts->reading = false;
  ts->raw_pos = ts->raw_len = 0;
  ts->crlf.clear();
  if (::lseek(ts->fd, target, SEEK_SET) < 0) return -1;
  *offset = target;
  return 0;
}

int textClose(void* cookie) {
  auto* ts = static_cast<TextStream*>(cookie);
  int r = ::close(ts->fd);
  delete ts;
  return r;
}

struct Mode {
  char kind = 0;
  bool plus = false;
  bool binary = false;
  bool exclusive = false;
};

bool parseMode(const char* text, Mode& m) {
  if (!text || (text[0] != 'r' && text[0] != 'w' && text[0] != 'a')) return false;
  m.kind = text[0];
  for (const char* p = text + 1; *p && *p != ','; ++p) {
    if (*p == '+') m.plus = true;
    else if (*p == 'b') m.binary = true;
    else if (*p == 't') m.binary = false;
    else if (*p == 'x') m.exclusive = true;
    // Windows' other letters (c, n, N, S, R, T, D) only tune caching.
  }
  return true;
}

FILE* fopenFail(int err) {
  errno = err;
  return nullptr;
}

}  // namespace

FILE* crt_fopen(const char* path, const char* mode_text) {
  Mode mode;
  if (!path || !parseMode(mode_text, mode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return fopenFail(EINVAL);
  }
  const bool writes = mode.kind != 'r' || mode.plus;
  std::string native;
  KernelPathSeen seen;
  if (!Kernel_MapPathSeen(path, mode.kind == 'r' ? PathMust::Exist : PathMust::MayCreate, native, seen))
    return fopenFail(Kernel_ErrorToErrno(GetLastError()));

  int flags = O_CLOEXEC | (mode.plus ? O_RDWR : (mode.kind == 'r' ? O_RDONLY : O_WRONLY));
  if (mode.kind == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode.kind == 'a') flags |= O_CREAT | O_APPEND;
  if (mode.exclusive && mode.kind == 'w') flags |= O_EXCL;

  struct stat st {};
  if (Kernel_StatSeen(native, seen, st) == 0) {
    // Folders are no files; read-only files are not written (root would be
    // let through by the system).
    if (S_ISDIR(st.st_mode) || (writes && Kernel_ModeIsReadOnly(st.st_mode))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return fopenFail(EACCES);
    }
  }
  int fd = ::open(native.c_str(), flags, (flags & O_CREAT) ? Kernel_NewFileMode(native, 0666) : 0);
  if (fd < 0) {
    int e = errno;
    Kernel_SetLastErrno(e, e == ENOENT && mode.kind != 'r');
    return fopenFail(e);
  }
  const char* libc_mode = mode.kind == 'r' ? (mode.plus ? "r+" : "r")
                          : mode.kind == 'w' ? (mode.plus ? "w+" : "w")
                                             : (mode.plus ? "a+" : "a");
  if (mode.binary) {
    FILE* f = ::fdopen(fd, libc_mode);
    if (!f) {
      int e = errno;
      ::close(fd);
      return fopenFail(e);
    }
    return f;
  }
  auto* ts = new TextStream;
  ts->fd = fd;
  cookie_io_functions_t io{};
  io.read = textRead;
  io.write = textWrite;
  io.seek = textSeek;
  io.close = textClose;
  FILE* f = ::fopencookie(ts, libc_mode, io);
  if (!f) {
    int e = errno;
    ::close(fd);
    delete ts;
    return fopenFail(e);
  }
  ts->file = f;
  // stdio seeks a readable stream to a block boundary and skips forward by
  // counting the bytes it got, which are not file bytes once CR LF became
  // "\n". Without a stdio buffer it seeks straight to the target (this
  // layer still reads ahead); write-only streams keep stdio's buffer, whose
  // unwritten line ends the position report counts.
  if (mode.kind == 'r' || mode.plus) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

#include "platform/kernel/text.h"

#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kernel/path_internal.h"
#include "platform/kernel/process.h"

namespace {

bool inRange(unsigned c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

}  // namespace

// The converters live in name_convert.cpp (one per thread). glibc's "CP932"
// keeps 0x5C a backslash; "SHIFT_JIS" would make it a yen sign.
std::optional<std::string> Kernel_Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  if (!Kernel_NameToUtf8(cp932, out)) return std::nullopt;
  return out;
}

std::optional<std::string> Kernel_Utf8ToCp932(std::string_view utf8) {
  std::string out;
  if (!Kernel_NameToCp932(utf8, out)) return std::nullopt;
  return out;
}

unsigned Kernel_CharUpper(unsigned c) {
  if (inRange(c, 'a', 'z')) return c - 0x20;
  if (inRange(c, 0x8281, 0x829A)) return c - 0x21;  // ａ..ｚ → Ａ..Ｚ
  if (inRange(c, 0x83BF, 0x83D6)) return c - 0x20;  // α..ω → Α..Ω
  if (inRange(c, 0x8470, 0x847E)) return c - 0x30;  // а..н → А..Н
  if (inRange(c, 0x8480, 0x8491)) return c - 0x31;  // о..я (0x847F is unused)
  return c;
}

unsigned Kernel_CharLower(unsigned c) {
  if (inRange(c, 'A', 'Z')) return c + 0x20;
  if (inRange(c, 0x8260, 0x8279)) return c + 0x21;
  if (inRange(c, 0x839F, 0x83B6)) return c + 0x20;
  if (inRange(c, 0x8440, 0x844E)) return c + 0x30;
  if (inRange(c, 0x844F, 0x8460)) return c + 0x31;
  return c;
}

namespace {

template <class Fold>
void foldInPlace(char* text, Fold fold) {
  if (!text) return;
  unsigned char* p = reinterpret_cast<unsigned char*>(text);
  while (*p) {
    if (Kernel_IsLeadByte(*p)) {
      if (p[1] == 0) break;  // a dangling lead byte ends the text
      unsigned c = fold((unsigned(p[0]) << 8) | p[1]);
      p[0] = static_cast<unsigned char>(c >> 8);
      p[1] = static_cast<unsigned char>(c & 0xFF);
      p += 2;
    } else {
      *p = static_cast<unsigned char>(fold(*p));
      ++p;
    }
  }
}

// Next character of a view as its code; advances i. Returns false at the end.
bool nextChar(std::string_view s, size_t& i, unsigned& code) {
  if (i >= s.size()) return false;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (Kernel_IsLeadByte(c) && i + 1 < s.size()) {
    code = (unsigned(c) << 8) | static_cast<unsigned char>(s[i + 1]);
    i += 2;
  } else {
    code = c;
    i += 1;
  }
  return true;
}

}  // namespace

void Kernel_StrUpper(char* text) { foldInPlace(text, Kernel_CharUpper); }
void Kernel_StrLower(char* text) { foldInPlace(text, Kernel_CharLower); }

std::string Kernel_ToUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  unsigned code;
  while (nextChar(text, i, code)) {
    code = Kernel_CharUpper(code);
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  }
  return out;
}

int Kernel_CompareNoCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  for (;;) {
    unsigned ca, cb;
    bool ha = nextChar(a, i, ca);
    bool hb = nextChar(b, j, cb);
    if (!ha || !hb) return ha ? 1 : (hb ? -1 : 0);
    ca = Kernel_CharUpper(ca);
    cb = Kernel_CharUpper(cb);
    if (ca != cb) {
      // Order by the upper-cased bytes, as a byte compare of the folded texts.
      unsigned char fa = static_cast<unsigned char>(ca > 0xFF ? ca >> 8 : ca);
      unsigned char fb = static_cast<unsigned char>(cb > 0xFF ? cb >> 8 : cb);
      if (fa != fb) return fa < fb ? -1 : 1;
      return ca < cb ? -1 : 1;
    }
  }
}

// ---- process start -------------------------------------------------------

namespace {

// A stdio stream that turns CP932 into UTF-8 on its way to a terminal.
// Bytes are collected until a character is whole, so a double-byte
// character split across two writes is still converted.
struct TerminalStream {
  int fd;
  std::string pending;
};

ssize_t terminalWrite(void* cookie, const char* buf, size_t size) {
  auto* ts = static_cast<TerminalStream*>(cookie);
  ts->pending.append(buf, size);
  size_t whole = 0;
  while (whole < ts->pending.size()) {
    unsigned char c = static_cast<unsigned char>(ts->pending[whole]);
    if (Kernel_IsLeadByte(c)) {
      if (whole + 1 >= ts->pending.size()) break;
      whole += 2;
    } else {
      whole += 1;
    }
  }
  std::string_view chunk(ts->pending.data(), whole);
  std::string out;
  if (auto u = Kernel_Cp932ToUtf8(chunk)) {
    out = std::move(*u);
  } else {
    // Not valid CP932 (raw UTF-8 from u8 literals, binary): pass it through.
    out.assign(chunk);
  }
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::write(ts->fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  ts->pending.erase(0, whole);
  return static_cast<ssize_t>(size);
}

FILE* openTerminalStream(int fd, bool line_buffered) {
  auto* ts = new TerminalStream{fd, {}};
  cookie_io_functions_t io{};
  io.write = terminalWrite;
  FILE* f = fopencookie(ts, "w", io);
  if (f && line_buffered) setvbuf(f, nullptr, _IOLBF, 4096);
  if (f && !line_buffered) setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// Converted argument storage lives for the whole process.
std::vector<std::string>& argStore() {
  static std::vector<std::string>* v = new std::vector<std::string>;
  return *v;
}

}  // namespace

void Kernel_InitProcess(int& argc, char**& argv) {
  std::setlocale(LC_ALL, "C");
  bool already_cp932 = std::getenv(kKernelCp932ArgsMark) != nullptr;
  if (already_cp932) {
    unsetenv(kKernelCp932ArgsMark);
  } else {
    auto& store = argStore();
    store.clear();
    store.reserve(static_cast<size_t>(argc));
    static std::vector<char*>* ptrs = new std::vector<char*>;
    ptrs->clear();
    for (int i = 0; i < argc; ++i) {
      auto c = Kernel_Utf8ToCp932(argv[i]);
      // The program's own path is only its name; any other argument must
      // reach the suite exactly as typed or not at all.
      if (!c && i > 0) Kernel_RefuseArgument(argv[0], argv[i]);
      store.push_back(c ? *c : std::string(argv[i]));
    }
    for (auto& s : store) ptrs->push_back(s.data());
    ptrs->push_back(nullptr);
    argv = ptrs->data();
  }
  if (isatty(STDOUT_FILENO)) {
    fflush(stdout);
    if (FILE* f = openTerminalStream(STDOUT_FILENO, true)) stdout = f;
  }
  if (isatty(STDERR_FILENO)) {
    fflush(stderr);
    if (FILE* f = openTerminalStream(STDERR_FILENO, false)) stderr = f;
  }
}

namespace {

// Made once, never freed: threads may still hold it while the process ends.
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

void Kernel_InitLibrary() {
  // Everything else of the kernel starts on first use; the locale object is
  // made here so that no entry point can fail to make it later.
  (void)cLocale();
}

KernelCLocale::KernelCLocale() : previous_(nullptr) {
  if (locale_t c = cLocale()) previous_ = uselocale(c);
}

KernelCLocale::~KernelCLocale() {
  if (previous_) uselocale(static_cast<locale_t>(previous_));
}

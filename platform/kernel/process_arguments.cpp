// Shell arguments that cannot become suite text.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/process.h"

namespace {

// Length of the well-formed UTF-8 sequence at p, or 0.
size_t utf8Length(const unsigned char* p) {
  size_t length = p[0] < 0x80 ? 1 : (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : (p[0] & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 2 && p[0] < 0xC2) return 0;  // over-long
  for (size_t i = 1; i < length; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

void Kernel_RefuseArgument(const char* program_path, const char* argument) {
  // The argument as typed, with bytes that are not UTF-8 shown as "\xNN" so
  // the message stays readable.
  std::string shown;
  bool utf8 = true;
  for (auto* p = reinterpret_cast<const unsigned char*>(argument); *p;) {
    if (size_t n = utf8Length(p)) {
      shown.append(reinterpret_cast<const char*>(p), n);
      p += n;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", *p++);
      shown += hex;
      utf8 = false;
    }
  }
  const char* slash = std::strrchr(program_path, '/');
  std::string message = std::string(slash ? slash + 1 : program_path) + ": the argument '" + shown + "' " +
                        (utf8 ? "has a character with no Shift_JIS (CP932) form" : "is not UTF-8 text") +
                        "; the suite cannot use it as written\n";
  // Standard error is not set up yet; the message is UTF-8, as the terminal
  // that typed the argument.
  for (size_t done = 0; done < message.size();) {
    ssize_t n = ::write(STDERR_FILENO, message.data() + done, message.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::_exit(2);
}

#include <string>
#include <vector>

#include "platform/kernel/process.h"
#include "platform/kernel/text.h"

// The Microsoft C run-time split. The program name (first word) takes
// quotes as toggles and backslashes literally; every later argument follows
// the backslash rules:
//   2n backslashes + quote   → n backslashes, the quote toggles quoting
//   2n+1 backslashes + quote → n backslashes and a literal quote
//   backslashes elsewhere    → kept as they are
//   "" inside quotes         → a literal quote, still quoted
// Double-byte characters are copied whole: a trail byte 0x5C is no
// backslash.
std::vector<std::string> Kernel_SplitCommandLine(const char* command_line) {
  std::vector<std::string> args;
  if (!command_line) return args;
  const char* p = command_line;
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  auto copyChar = [](const char*& from, std::string& to) {
    size_t len = Kernel_CharLen(from);
    if (len == 0) len = 1;  // a dangling lead byte is taken as it stands
    to.append(from, len);
    from += len;
  };

  // Program name.
  {
    std::string word;
    bool quoted = false;
    while (*p && (quoted || !isBlank(*p))) {
      if (*p == '"') {
        quoted = !quoted;
        ++p;
        continue;
      }
      copyChar(p, word);
    }
    args.push_back(std::move(word));
  }

  for (;;) {
    while (isBlank(*p)) ++p;
    if (!*p) break;
    std::string word;
    bool quoted = false;
    while (*p && (quoted || !isBlank(*p))) {
      if (*p == '\\') {
        size_t n = 0;
        while (p[n] == '\\') ++n;
        if (p[n] == '"') {
          word.append(n / 2, '\\');
          p += n;
          if (n % 2 == 1) {
            word.push_back('"');
            ++p;
          }
        } else {
          word.append(n, '\\');
          p += n;
        }
        continue;
      }
      if (*p == '"') {
        if (quoted && p[1] == '"') {
          word.push_back('"');
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
        continue;
      }
      copyChar(p, word);
    }
    args.push_back(std::move(word));
  }
  return args;
}

/*
 * Reads a job-options file as a stream of PostScript tokens, keeps the key and value pairs of each
 * dictionary given to setdistillerparams or setpagedevice, and prints them for "/E". Tokens walks
 * the text once with a cursor. Distill_ReadJobOptions switches it into nested mode between a
 * dictionary's "<<" and ">>", so a "<<" inside comes back as one whole value.
 * Distill_ShowJobOptions reads the file, hands its bytes to the reader and prints either the
 * settings or one error line.
 */
#include "outside/distiller/distill_joboptions.h"

#include <cstdio>

#include "platform/kernel/codepage.h"
#include "platform/kernel/crt.h"

namespace {

// Large enough for any real job-options file; a larger file is no such file.
constexpr size_t kMaxOptionsBytes = 1u << 20;

// Whitespace, NUL and every PostScript delimiter, the comment sign included; a name or number runs
// until one of these.
bool IsDelimiter(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0' || c == '(' || c == ')' ||
         c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
}

// PostScript's tokens, as far as job options use them: a composite value
// (string, array, procedure, dictionary) comes back as one token.
class Tokens {
 public:
  explicit Tokens(const std::string& text) : text_(text) {}

  // The next token; empty at the end. *bad is set for an unclosed composite.
  std::string Next(bool* bad) {
    SkipSpace();
    if (at_ >= text_.size()) return {};
    const size_t start = at_;
    const char c = text_[at_];
    if (c == '(') {
      if (!SkipString()) *bad = true;
    } else if (c == '[' || c == '{' || (c == '<' && Peek(1) == '<' && nested_)) {
      if (!SkipComposite()) *bad = true;
    } else if ((c == '<' && Peek(1) == '<') || (c == '>' && Peek(1) == '>')) {
      at_ += 2;
    } else if (c == '<') {
      // A hex string ends at the first '>'; with none, the rest of the text is taken and the token
      // is marked bad.
      const size_t end = text_.find('>', at_);
      if (end == std::string::npos) *bad = true;
      at_ = end == std::string::npos ? text_.size() : end + 1;
    } else {
      ++at_;  // a "/" or a lone delimiter starts the token
      while (at_ < text_.size() && !IsDelimiter(text_[at_])) ++at_;
    }
    // Strings are collapsed as well; for example "[ /Courier\r\n /Symbol ]" comes back as "[
    // /Courier /Symbol ]".
    return Collapsed(text_.substr(start, at_ - start));
  }
  // Within a dictionary a "<<" is a value: read whole.
  void SetNested(bool nested) { nested_ = nested; }

 private:
  char Peek(size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
  void SkipSpace() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '%') {
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') {
        ++at_;
      } else {
        return;
      }
    }
  }
  // Called at '(' and counts nesting, so "(a (b) c)" is one string; a backslash skips the next
  // character, so "\)" does not close it. False when the text ends first.
  bool SkipString() {
    int depth = 0;
    for (; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (c == '\\') ++at_;
      else if (c == '(') ++depth;
      else if (c == ')' && --depth == 0) return ++at_, true;
    }
    return false;
  }
  // Brackets, braces and "<< >>" nest; strings and comments inside are skipped.
  bool SkipComposite() {
    int depth = 0;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '(') {
        if (!SkipString()) return false;
        continue;
      }
      if (c == '%') {
        // SkipSpace passes the comment and any blanks after it, so a ')' or ']' inside a comment
        // is not counted.
        SkipSpace();
        continue;
      }
      // Any closer counts the depth down, whichever opener it follows; the composite ends when the
      // depth first falls back to zero.
      if (c == '<' && Peek(1) == '<') ++depth, at_ += 2;
      else if (c == '>' && Peek(1) == '>') --depth, at_ += 2;
      else if (c == '[' || c == '{') ++depth, ++at_;
      else if (c == ']' || c == '}') --depth, ++at_;
      else ++at_;
      if (depth == 0) return true;
    }
    return false;
  }
  // Line ends and runs of blanks inside a composite become one blank.
  static std::string Collapsed(const std::string& token) {
    std::string out;
    for (char c : token) {
      const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
      if (space && (out.empty() || out.back() == ' ')) continue;
      out += space ? ' ' : c;
    }
    // Leading blanks are already dropped by the check above, so only a trailing blank can remain.
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  // A reference: the text given to the constructor must outlive the Tokens.
  const std::string& text_;
  size_t at_ = 0;
  bool nested_ = false;
};

}  // namespace

// On false, options may already hold the settings of dictionaries read before the failure.
bool Distill_ReadJobOptions(const std::string& text, std::vector<DistillOption>* options) {
  options->clear();
  Tokens tokens(text);
  bool bad = false, distiller_params = false;
  for (std::string token = tokens.Next(&bad); !token.empty() && !bad; token = tokens.Next(&bad)) {
    // Anything before or between dictionaries, such as a "%!" comment or an operator, is skipped.
    if (token != "<<") continue;
    std::vector<DistillOption> read;
    tokens.SetNested(true);
    bool closed = false;
    for (std::string key = tokens.Next(&bad); !key.empty() && !bad; key = tokens.Next(&bad)) {
      if (key == ">>") {
        closed = true;
        break;
      }
      const std::string value = tokens.Next(&bad);
      // A key must be a slash and at least one more character, and a value must be present;
      // "/CompatibilityLevel >>" fails here because the value read is ">>".
      if (key[0] != '/' || key.size() < 2 || value.empty() || value == ">>") return false;
      read.emplace_back(key.substr(1), value);
    }
    tokens.SetNested(false);
    // A dictionary that runs to the end of the text, or holds a broken composite, fails the whole
    // read.
    if (!closed || bad) return false;
    const std::string op = tokens.Next(&bad);
    // The operator after ">>" decides: a dictionary given to anything else is dropped and reading
    // goes on.
    if (op != "setdistillerparams" && op != "setpagedevice") continue;
    distiller_params = distiller_params || op == "setdistillerparams";
    options->insert(options->end(), read.begin(), read.end());
  }
  // Dictionaries given only to setpagedevice are not enough; at least one must be given to
  // setdistillerparams.
  return distiller_params && !bad;
}

int Distill_ShowJobOptions(const std::string& path) {
  // Messages show the path converted from code page 932 to UTF-8, or unchanged when that
  // conversion fails.
  const std::string shown = Kernel_CodePageToUtf8(932, path, nullptr).value_or(path);
  std::string text;
  bool read = false;
  if (FILE* in = crt_fopen(path.c_str(), "rb")) {
    char buffer[8192];
    // Reading stops once the text exceeds the limit, so up to one buffer past it is read; read
    // then stays false.
    for (size_t n; text.size() <= kMaxOptionsBytes && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      text.append(buffer, n);
    read = !std::ferror(in) && text.size() <= kMaxOptionsBytes;
    std::fclose(in);
  }
  std::vector<DistillOption> options;
  // An empty file reads fine and then fails below as holding no job options.
  if (!read) {
    std::fprintf(stderr, "vekdistill: cannot read the job options %s\n", shown.c_str());
    return 1;
  }
  if (!Distill_ReadJobOptions(text, &options)) {
    std::fprintf(stderr, "vekdistill: %s holds no job options (no dictionary for setdistillerparams)\n",
                 shown.c_str());
    return 1;
  }
  for (const auto& [name, value] : options) std::printf("%s %s\n", name.c_str(), value.c_str());
  return 0;
}

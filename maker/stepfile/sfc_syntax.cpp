/*
 * Finds each feature comment in an exchange file and parses the instances it holds, passing them
 * one at a time to a caller's visitor. Sfc_ForEachInstance checks the file size and the opening
 * marker. For each comment it then copies the body without CR and LF into one reused buffer,
 * counts the lines before the comment, and runs a CommentParser over the buffer. The parser moves
 * a single position through the text: Instance reads the number, name and parameter list, and
 * Param reads one parameter. The first fault stops everything, while a visitor that returns false
 * ends the walk with success.
 */
#include "maker/stepfile/sfc_syntax.h"

#include <algorithm>
#include <cctype>

#include "platform/kernel/text.h"

namespace {

constexpr std::string_view kMagic = "ISO-10303-21;";
constexpr std::string_view kOpen = "/*SXF";
constexpr std::string_view kClose = "SXF*/";

// Only blanks within a line count here: CR and LF never reach the parser, and the skip before the
// marker tests for them itself.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// Parses the instances of one comment's text (line breaks already dropped).
class CommentParser {
 public:
  CommentParser(std::string_view text, int line) : text_(text), line_(line) {}

  // Every instance of one comment gets the comment's starting line. When the visitor returns
  // false, this reports success with *stopped set, so the caller can end the whole file without an
  // error.
  bool Run(const std::function<bool(const SfcInstance&)>& visit, bool* stopped, std::string* error) {
    SkipSpace();
    while (pos_ < text_.size()) {
      SfcInstance instance;
      instance.line = line_;
      if (!Instance(&instance)) {
        *error = "line " + std::to_string(line_) + ": " + fault_;
        return false;
      }
      if (!visit(instance)) {
        *stopped = true;
        return true;
      }
      SkipSpace();
    }
    return true;
  }

 private:
  // Keeps the reason so Run can put the line number in front of it; it always returns false so a
  // caller can return its result directly.
  bool Fail(const char* what) {
    fault_ = what;
    return false;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool PeekPair(char a, char b) const {
    return pos_ + 1 < text_.size() && text_[pos_] == a && text_[pos_ + 1] == b;
  }
  // One character of CP932 text: a lead byte takes the next byte only when
  // that can be a trail byte, so a stray lead byte never swallows a quote,
  // comma or parenthesis that closes what it stands in.
  size_t CharLength(size_t at) const {
    const auto c = static_cast<unsigned char>(text_[at]);
    // A lead byte at the very end of the text stands alone.
    if (!Kernel_IsLeadByte(c) || at + 1 >= text_.size()) return 1;
    const auto t = static_cast<unsigned char>(text_[at + 1]);
    // Example: a lead byte followed by 0x5C makes one two-byte character, so that backslash cannot
    // start a closing \'. A lead byte followed by a quote, comma or parenthesis (all below 0x40)
    // stays one byte.
    return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC) ? 2 : 1;
  }

  bool Instance(SfcInstance* out) {
    if (!Peek('#')) return Fail("a feature instance must begin with '#'");
    ++pos_;
    const size_t digits = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // The instance number must have 1 to 18 digits, but it is not stored in the instance.
    if (pos_ == digits || pos_ - digits > 18) return Fail("an instance number is missing or too long");
    SkipSpace();
    if (!Peek('=')) return Fail("'=' missing after the instance number");
    ++pos_;
    SkipSpace();
    const size_t name = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
      ++pos_;
    // Names are letters, digits and underscores; a name longer than kSfcMaxNameBytes fails rather
    // than being cut.
    if (pos_ == name || pos_ - name > kSfcMaxNameBytes) return Fail("a feature name is missing or too long");
    out->name.assign(text_.substr(name, pos_ - name));
    // Folded byte by byte, so "LINE_FEATURE" and "line_feature" reach the visitor alike.
    std::transform(out->name.begin(), out->name.end(), out->name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    SkipSpace();
    if (!Peek('(')) return Fail("'(' missing after the feature name");
    ++pos_;
    SkipSpace();
    // An empty list "()" gives an instance with no parameters.
    if (Peek(')')) {
      ++pos_;
    } else {
      for (;;) {
        // Checked before each parameter, so the 65th fails before it is parsed.
        if (out->params.size() == kSfcMaxParams) return Fail("too many parameters");
        SfcParam param;
        if (!Param(&param)) return false;
        out->params.push_back(std::move(param));
        SkipSpace();
        if (Peek(',')) {
          ++pos_;
          continue;
        }
        if (Peek(')')) {
          ++pos_;
          break;
        }
        return Fail("',' or ')' expected between parameters");
      }
    }
    SkipSpace();
    // The ';' after an instance is optional, so instances may also be separated by blanks alone.
    if (Peek(';')) ++pos_;
    return true;
  }

  bool Param(SfcParam* out) {
    SkipSpace();
    if (PeekPair('\\', '\'')) {
      // \'...\' : ends at the next backslash-quote that is not the trail
      // byte of a double-byte character.
      pos_ += 2;
      const size_t start = pos_;
      while (pos_ < text_.size() && !PeekPair('\\', '\'')) pos_ += CharLength(pos_);
      if (pos_ >= text_.size()) return Fail("a string is not closed");
      out->text.assign(text_.substr(start, pos_ - start));
      out->quoted = true;
      pos_ += 2;
      return true;
    }
    if (Peek('\'')) {
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size()) return Fail("a string is not closed");
        if (text_[pos_] == '\'') {
          // Example: 'it''s' yields it's.
          if (PeekPair('\'', '\'')) {
            out->text.push_back('\'');
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        const size_t n = CharLength(pos_);
        out->text.append(text_.substr(pos_, n));
        pos_ += n;
      }
      out->quoted = true;
      return true;
    }
    // A list is kept as raw text with its parentheses and ends at the first ')'; a second '('
    // inside it fails.
    if (Peek('(')) {
      const size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != ')') {
        if (pos_ > start && text_[pos_] == '(') return Fail("lists do not nest");
        pos_ += CharLength(pos_);
      }
      if (pos_ >= text_.size()) return Fail("a list is not closed");
      ++pos_;
      out->text.assign(text_.substr(start, pos_ - start));
      return true;
    }
    // A bare token runs to the next ',' or ')' and loses its trailing blanks; leading ones were
    // skipped above.
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ')') pos_ += CharLength(pos_);
    size_t end = pos_;
    while (end > start && IsSpace(text_[end - 1])) --end;
    if (end == start) return Fail("a parameter is empty");
    out->text.assign(text_.substr(start, end - start));
    return true;
  }

  std::string_view text_;
  int line_;
  // The one cursor shared by all the reading methods; each method leaves it just past what it
  // consumed.
  size_t pos_ = 0;
  std::string fault_;
};

}  // namespace

bool Sfc_ForEachInstance(std::string_view bytes, const std::function<bool(const SfcInstance&)>& visit,
                         std::string* error) {
  // Refused before any scanning, so the copying and line counting below stay bounded.
  if (bytes.size() > kSfcMaxFileBytes) {
    *error = "the file is larger than a drawing can be";
    return false;
  }
  size_t pos = 0;
  // A UTF-8 byte order mark and leading blank lines may come before the marker.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < bytes.size() && (IsSpace(bytes[pos]) || bytes[pos] == '\r' || bytes[pos] == '\n')) ++pos;
  if (bytes.substr(pos, kMagic.size()) != kMagic) {
    *error = "not an ISO 10303-21 exchange file";
    return false;
  }
  int line = 1;
  size_t counted = 0;  // lines are counted up to here
  std::string comment;
  for (;;) {
    const size_t open = bytes.find(kOpen, pos);
    if (open == std::string_view::npos) return true;
    line += static_cast<int>(std::count(bytes.begin() + counted, bytes.begin() + open, '\n'));
    counted = open;
    const size_t body = open + kOpen.size();
    const size_t close = bytes.find(kClose, body);
    if (close == std::string_view::npos) {
      *error = "line " + std::to_string(line) + ": a feature comment is not closed";
      return false;
    }
    // One buffer serves every comment; the parser only views it, so it must stay unchanged while
    // the parser runs.
    comment.clear();
    for (size_t i = body; i < close; ++i)
      if (bytes[i] != '\r' && bytes[i] != '\n') comment.push_back(bytes[i]);
    CommentParser parser(comment, line);
    bool stopped = false;
    if (!parser.Run(visit, &stopped, error)) return false;
    if (stopped) return true;
    pos = close + kClose.size();
  }
}

/*
 * Splits an ini file's bytes into a table of line spans and answers section and entry queries
 * through views into those bytes. Every edit splices bytes_ directly and then parses again, so the
 * line table matches the bytes after each edit, while indexes and views taken before it may be
 * stale. Names are trimmed of blanks and matched without case. Section headers are walked
 * character by character, so double-byte text stays whole.
 */
#include "platform/kernel/ini_document.h"

#include "platform/kernel/text.h"

namespace kernel_ini {

namespace {

// CR counts as a blank, so a stray CR that parse leaves inside a line is trimmed away too.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string_view Trim(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && isBlank(text[b])) ++b;
  size_t e = text.size();
  while (e > b && isBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

Document::Document(std::string bytes) : bytes_(std::move(bytes)) { parse(); }

void Document::parse() {
  lines_.clear();
  size_t pos = 0;
  const size_t n = bytes_.size();
  while (pos < n) {
    // For example "a\r\nb" gives {0,1,2} and {3,1,0}. Empty bytes give no lines, and a final "\n"
    // adds no empty last line.
    size_t lf = bytes_.find('\n', pos);
    if (lf == std::string::npos) {
      lines_.push_back({pos, n - pos, 0});
      break;
    }
    bool cr = lf > pos && bytes_[lf - 1] == '\r';
    lines_.push_back({pos, lf - pos - (cr ? 1 : 0), cr ? 2u : 1u});
    pos = lf + 1;
  }
}

bool Document::sectionName(size_t i, std::string_view* name) const {
  std::string_view text = Trim(line(i));
  if (text.empty() || text[0] != '[') return false;
  // Walk by characters: "]" (0x5D) can be the trail byte of a double-byte
  // character and must not end the name there.
  size_t p = 1;
  while (p < text.size() && text[p] != ']') {
    if (Kernel_IsLeadByte(static_cast<unsigned char>(text[p])) && p + 1 < text.size())
      p += 2;
    else
      p += 1;
  }
  if (p > text.size()) p = text.size();
  // Without a ']' the walk stops at the end of the text, so the name is the rest of the line.
  if (name) *name = Trim(text.substr(1, p - 1));
  return true;
}

size_t Document::findSection(std::string_view name) const {
  std::string_view wanted = Trim(name);
  std::string_view have;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (sectionName(i, &have) && Kernel_EqualNoCase(have, wanted)) return i;
  return npos;
}

size_t Document::sectionEnd(size_t header) const {
  for (size_t i = header + 1; i < lines_.size(); ++i)
    if (sectionName(i, nullptr)) return i;
  return lines_.size();
}

size_t Document::sectionInsertPoint(size_t header) const {
  size_t end = sectionEnd(header);
  while (end > header + 1 && Trim(line(end - 1)).empty()) --end;
  return end;
}

std::string Document::lineEnd() const {
  for (const Line& l : lines_) {
    // The first line that has an ending decides; a file whose only line is unterminated falls back
    // to CR LF.
    if (l.end_length == 2) return "\r\n";
    if (l.end_length == 1) return "\n";
  }
  return "\r\n";
}

void Document::replaceLine(size_t i, std::string_view content) {
  // Only the content span is replaced; the line end after it stays.
  bytes_.replace(lines_[i].start, lines_[i].length, content);
  parse();
}

void Document::eraseLines(size_t from, size_t to) {
  if (from >= to || from >= lines_.size()) return;
  if (to > lines_.size()) to = lines_.size();
  size_t start = lines_[from].start;
  const Line& last = lines_[to - 1];
  // The range includes the last line's ending, so no empty line is left behind.
  size_t end = last.start + last.length + last.end_length;
  bytes_.erase(start, end - start);
  parse();
}

void Document::insertLines(size_t i, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string eol = lineEnd();
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += eol;
  }
  size_t at;
  if (i < lines_.size()) {
    at = lines_[i].start;
  } else {
    at = bytes_.size();
    // For example, bytes "a=1" with no ending plus "b=2" become "a=1\r\nb=2\r\n".
    if (!lines_.empty() && lines_.back().end_length == 0) text.insert(0, eol);
  }
  bytes_.insert(at, text);
  parse();
}

bool IniEntry(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view text = Trim(line);
  if (text.empty() || text[0] == ';') return false;
  // "=" (0x3D) is never a trail byte, so a byte search is exact.
  size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view k = Trim(text.substr(0, eq));
  if (k.empty()) return false;
  std::string_view v = Trim(text.substr(eq + 1));
  // Quotes are removed only when both ends match: "'x'" gives x, a value opening with " and
  // closing with ' stays as it is, and a lone quote character is kept.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (key) *key = k;
  if (value) *value = v;
  return true;
}

}  // namespace kernel_ini

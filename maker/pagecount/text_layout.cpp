/*
 * Splits CP932 text into pages of at most 60 lines, each at most 80 columns wide. Conv_LayoutText
 * walks the bytes and drives a Layout, which holds the line being built and its column and appends
 * finished lines to the caller's pages. Conv_LayoutTextFile reads the whole file first. A refused
 * byte ends the walk with false and leaves the pages partly filled.
 */
#include "maker/pagecount/text_layout.h"

#include <cstdio>

#include "platform/kernel/crt.h"
#include "platform/kernel/text.h"

namespace {

constexpr int kTabStop = 8;

// A trail byte lies in 0x40..0xFC, without 0x7F. A single byte is printable ASCII or half-width
// kana 0xA1..0xDF, and it takes one column.
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool IsSingle(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF); }

class Layout {
 public:
  // The pages are reset to one empty page, so empty input lays out as one page.
  explicit Layout(std::vector<std::vector<std::string>>* pages) : pages_(pages) { pages_->assign(1, {}); }
  void Put(const std::string& character, int columns) {
    // A character that would pass column 80 wraps first, and a double-byte character never splits.
    // One starting at column 79 needs 81 columns, so it moves whole to the next line.
    if (column_ + columns > kConvTextColumns) EndLine();
    line_ += character;
    column_ += columns;
  }
  void Tab() {
    // The next stop is a multiple of 8: from column 2, (2/8 + 1) * 8 = 8. A stop at 80 ends the
    // line instead of padding it.
    const int to = (column_ / kTabStop + 1) * kTabStop;
    if (to >= kConvTextColumns) return EndLine();
    line_.append(static_cast<size_t>(to - column_), ' ');
    column_ = to;
  }
  void EndLine() {
    // A page is opened only when a line arrives for a full one, so exactly 60 lines leave no
    // trailing empty page.
    if (pages_->back().size() == kConvTextLinesPerPage) pages_->push_back({});
    pages_->back().push_back(line_);
    line_.clear();
    column_ = 0;
  }
  void EndPage() {
    if (!line_.empty()) EndLine();
    // A new page is pushed on every form feed, so consecutive form feeds give blank pages.
    pages_->push_back({});
  }
  // A form feed that ends the document starts no blank page.
  void Finish(bool ended_by_form_feed) {
    if (!line_.empty()) EndLine();
    // Only the empty page a final form feed opened is dropped, and never the only page.
    if (ended_by_form_feed && pages_->size() > 1 && pages_->back().empty()) pages_->pop_back();
  }

 private:
  std::vector<std::vector<std::string>>* pages_;
  std::string line_;
  int column_ = 0;
};

}  // namespace

bool Conv_LayoutText(const std::string& bytes, std::vector<std::vector<std::string>>* pages) {
  Layout layout(pages);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // A CR directly before an LF is skipped, so CR LF ends one line. A lone CR falls through to
    // the final else and is refused.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c == '\n') layout.EndLine();
    else if (c == '\f') layout.EndPage();
    else if (c == '\t') layout.Tab();
    else if (IsSingle(c)) layout.Put(std::string(1, static_cast<char>(c)), 1);
    else if (Kernel_IsLeadByte(c) && i + 1 < bytes.size() && IsTrail(static_cast<unsigned char>(bytes[i + 1]))) {
      layout.Put(bytes.substr(i, 2), 2);
      ++i;
    } else {
      return false;
    }
  }
  layout.Finish(!bytes.empty() && bytes.back() == '\f');
  return true;
}

bool Conv_LayoutTextFile(const char* path, std::vector<std::vector<std::string>>* pages) {
  FILE* file = crt_fopen(path, "rb");
  if (!file) return false;
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  const bool read = !std::ferror(file);
  std::fclose(file);
  return read && Conv_LayoutText(bytes, pages);
}

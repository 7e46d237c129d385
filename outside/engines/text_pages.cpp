// Text laid out on pages, apart from any printer: the measure says how wide
// a character is, so the same layout serves the printer and the tests.
#include <string>
#include <vector>

#include "outside/engines/engines.h"
#include "platform/kernel/text.h"

namespace {

constexpr char kUndecodable[] = "・";
constexpr int kTabColumns = 8;

// The next character at text[i]: its length, and whether it is one of
// CP932. A byte that starts none is taken alone; a pair in the double-byte
// ranges that CP932 leaves unassigned is taken whole. Either prints as "・".
size_t CharAt(const std::string& text, size_t i, bool* valid) {
  *valid = false;
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return 1;
  size_t len = Kernel_IsLeadByte(c) ? 2 : 1;
  if (i + len > text.size()) return 1;
  // A trail byte out of range belongs to what follows (a line end, say).
  if (len == 2) {
    unsigned char t = static_cast<unsigned char>(text[i + 1]);
    if (t < 0x40 || t == 0x7F || t > 0xFC) return 1;
  }
  *valid = Kernel_Cp932ToUtf8(std::string_view(text.data() + i, len)).has_value();
  return len;
}

class Pager {
 public:
  Pager(const TextPageSize& size, const TextMeasure& measure) : size_(size), measure_(measure) {
    tab_ = kTabColumns * measure_("0", 1);
    if (tab_ < 1) tab_ = 1;
    if (size_.lines_per_page < 1) size_.lines_per_page = 1;
    pages_.emplace_back(1);
  }

  // Line and page ends wait for what follows, so a text that ends with
  // them leaves no blank line or page behind.
  void EndLine() { ++pending_lines_; }
  void EndPage() {
    ++pending_pages_;
    pending_lines_ = 0;
  }

  void Tab() {
    Flush();
    int stop = (x_ / tab_ + 1) * tab_;
    if (stop >= size_.width) {
      NewLine();
    } else {
      x_ = stop;
      new_run_ = true;
    }
  }

  void Put(const char* ch, size_t len) {
    Flush();
    int w = measure_(ch, len);
    if (x_ > 0 && x_ + w > size_.width) NewLine();
    TextLine& line = pages_.back().back();
    if (new_run_ || line.empty()) line.push_back(TextRun{x_, ""});
    new_run_ = false;
    line.back().text.append(ch, len);
    x_ += w;
  }

  std::vector<TextPage> Take() { return std::move(pages_); }

 private:
  void Flush() {
    for (; pending_pages_ > 0; --pending_pages_) NewPage();
    for (; pending_lines_ > 0; --pending_lines_) NewLine();
  }
  void NewPage() {
    pages_.emplace_back(1);
    x_ = 0;
    new_run_ = true;
  }
  void NewLine() {
    if (static_cast<int>(pages_.back().size()) >= size_.lines_per_page) {
      NewPage();
      return;
    }
    pages_.back().emplace_back();
    x_ = 0;
    new_run_ = true;
  }

  TextPageSize size_;
  const TextMeasure& measure_;
  int tab_ = 1;
  std::vector<TextPage> pages_;
  int x_ = 0;
  bool new_run_ = true;
  int pending_lines_ = 0;
  int pending_pages_ = 0;
};

}  // namespace

std::vector<TextPage> Engine_LayoutText(const std::string& text, const TextPageSize& size,
                                        const TextMeasure& measure) {
  Pager pager(size, measure);
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      pager.EndLine();
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else if (c == '\f') {
      pager.EndPage();
      ++i;
    } else if (c == '\t') {
      pager.Tab();
      ++i;
    } else {
      bool valid = false;
      const size_t len = CharAt(text, i, &valid);
      if (valid) pager.Put(text.data() + i, len);
      else pager.Put(kUndecodable, sizeof kUndecodable - 1);
      i += len;
    }
  }
  return pager.Take();
}

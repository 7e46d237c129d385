/*
 * Reads a page script line by line and reports it to one callback, stopping as soon as the
 * callback answers 0. Reader skips everything before the exact line DRVVKPRN_START, then
 * dispatches each line by the key code of its first word. Framing words become calls at once.
 * INITIALIZE and IMAGE sections fill a zeroed packed record that is handed over at their GO_ line,
 * and PAINT and DRAFT sections pass on each raw line between their GO_ and FINISH_ words. Split
 * keeps the last key and value in members that every section reader shares, so a value can carry
 * over from one line to the next.
 */
#include "driver/printout/prn_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/crt.h"
#include "platform/print/devmode.h"

namespace {

struct Keyword {
  const char* word;
  int code;
};
// DrvPrn_KeyCode scans this table; the framing and section words carry the same numbers as the
// kPmp codes, e.g. IMAGE_SECTION_START gives 300, which Run's switch then matches.
constexpr Keyword kKeywords[] = {
    {"DRVVKPRN_START", 1},           {"DRVVKPRN_PAGE_CHANGE", 991},  {"DRVVKPRN_OUTPUT", 992},
    {"DRVVKPRN_PAGE_SIZE_CHG", 993}, {"DRVVKPRN_END", 999},          {"INITIALIZE_SECTION_START", 100},
    {"VEK_ID", 101},                 {"COPIES", 102},                {"TITLE", 103},
    {"PAPER_X", 104},                {"PAPER_Y", 105},               {"SCALE_X", 106},
    {"SCALE_Y", 107},                {"DOUBLEFACE", 108},            {"BIND_POS", 109},
    {"BIND_SIZE", 110},              {"PROPERTY_FILE", 114},         {"BOOK", 128},
    {"FREE_SIZE", 129},              {"MONOCHROME", 130},            {"GO_INITIALIZE", 190},
    {"INITIALIZE_SECTION_END", 199}, {"PAINT_SECTION_START", 200},   {"GO_PAINT", 290},
    {"FINISH_PAINT", 291},           {"PAINT_SECTION_END", 299},     {"IMAGE_SECTION_START", 300},
    {"FILENAME", 301},               {"RGB_RED", 302},               {"RGB_GREEN", 303},
    {"RGB_BLUE", 304},               {"OFFSET_SX", 305},             {"OFFSET_SY", 306},
    {"OFFSET_EX", 307},              {"OFFSET_EY", 308},             {"CLIP_SX", 309},
    {"CLIP_SY", 310},                {"CLIP_EX", 311},               {"CLIP_EY", 312},
    {"KAKUDO_ID", 313},              {"CLR_2_FLG", 314},             {"CLR_2_METHOD", 315},
    {"SEETHROUGH_RANGE", 322},       {"PAGE_NO", 323},               {"GO_IMAGE", 390},
    {"IMAGE_SECTION_END", 399},      {"DRAFT_SECTION_START", 400},   {"GO_DRAFT", 490},
    {"FINISH_DRAFT", 491},           {"DRAFT_SECTION_END", 499},
};

// Lines are read 499 bytes at most, as the stage always did: a longer line
// arrives as several.
constexpr int kLineLimit = 500;

// Integers as the stage's atol, but a value beyond 32 bits saturates
// instead of overflowing.
int32_t ToInt(const std::string& value) {
  // strtoll gives 0 for text with no leading number and saturates at the long long range; the
  // checks then pull the value into 32 bits, so "5000000000" gives INT32_MAX.
  long long v = std::strtoll(value.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A string value loses its first and last character (its brackets); a
// value shorter than two characters becomes empty.
std::string Unbracket(const std::string& value) {
  if (value.size() < 2) return {};
  return value.substr(1, value.size() - 2);
}

class Reader {
 public:
  // The file is not closed here; context goes back unchanged on every call.
  Reader(FILE* file, PmpReadCallback callback, void* context)
      : file_(file), callback_(callback), context_(context) {}

  void Run() {
    // Lines before the start word are read and dropped; a file without that word gets no callback
    // at all.
    bool started = false;
    while (NextLine()) {
      if (std::strcmp(line_, "DRVVKPRN_START") == 0) {
        started = true;
        break;
      }
    }
    if (!started) return;
    // If the start is refused, the loop never runs, so no line is read and no END is sent.
    int answer = Call(kPmpStart, nullptr, nullptr);
    bool running = true;
    while (running && answer == 1 && NextLine()) {
      Split();
      switch (DrvPrn_KeyCode(key_.c_str())) {
        case 991: {
          // A size line such as "DRVVKPRN_PAGE_SIZE_CHG = 210,297" gives {210, 297} here. A zero
          // or negative side, or a nonzero FREE_SIZE from the last INITIALIZE section, sends null
          // instead.
          int32_t size[2] = {pendingW_, pendingH_};
          bool pass = pendingW_ >= 1 && pendingH_ >= 1 && freeSize_ == 0;
          answer = Call(kPmpPageChange, pass ? size : nullptr, nullptr);
          // A pending size serves one page change only; the next page gets null unless a new size
          // line comes first.
          pendingW_ = pendingH_ = 0;
          break;
        }
        case 992:
          answer = Call(kPmpOutput, nullptr, nullptr);
          break;
        case 993:
          // The size line only stores its numbers for the next page change; the callback is not
          // called for it.
          PendingSize();
          break;
        case 999:
          Call(kPmpEnd, nullptr, nullptr);
          running = false;
          break;
        case 100:
          answer = InitSection();
          break;
        case 300:
          answer = ImageSection();
          break;
        case 200:
          answer = LineSection(kPmpPaint, "GO_PAINT", "FINISH_PAINT", "PAINT_SECTION_END");
          break;
        case 400:
          answer = LineSection(kPmpDraft, "GO_DRAFT", "FINISH_DRAFT", "DRAFT_SECTION_END");
          break;
        // Unknown words are skipped, and so are section words met outside their section, such as a
        // stray GO_PAINT.
        default:
          break;
      }
      // An END always reaches the callback, also after a refusal.
      if (running && answer == 0) Call(kPmpEnd, nullptr, nullptr);
    }
  }

 private:
  int Call(int code, const void* record, const char* line) { return callback_(code, record, line, context_); }

  bool NextLine() {
    // fgets stops after kLineLimit - 1 bytes, so the rest of a longer line is read as the next
    // line and split on its own.
    if (!std::fgets(line_, kLineLimit, file_)) return false;
    size_t n = std::strcspn(line_, "\n");
    line_[n] = '\0';
    // A CRLF line loses its carriage return too, so "COPIES = 2\r\n" compares and splits as
    // "COPIES = 2".
    if (n > 0 && line_[n - 1] == '\r') line_[n - 1] = '\0';
    return true;
  }

  // " %s = %[^\n]": the first word is the key; the value is what follows
  // " = " and stays from the line before when the line has none.
  void Split() {
    const char* p = line_;
    while (*p == ' ' || *p == '\t') ++p;
    const char* word_end = p;
    while (*word_end && *word_end != ' ' && *word_end != '\t') ++word_end;
    key_.assign(p, word_end);
    const char* q = word_end;
    while (*q == ' ' || *q == '\t') ++q;
    // An '=' followed only by blanks also keeps the old value.
    if (*q != '=') return;
    ++q;
    while (*q == ' ' || *q == '\t') ++q;
    if (*q) value_ = q;
  }

  void PendingSize() {
    // Only the first two comma fields count: "210, 297, 5" gives 210 and 297. With no comma, the
    // height comes from an empty string as 0.
    std::string v = value_;
    size_t comma = v.find(',');
    std::string first = v.substr(0, comma);
    std::string second = comma == std::string::npos ? std::string() : v.substr(comma + 1);
    second = second.substr(0, second.find(','));
    pendingW_ = ToInt(Trim(first));
    pendingH_ = ToInt(Trim(second));
  }

  // Blanks, tabs and full-width spaces (0x81 0x40) off both ends.
  static std::string Trim(std::string s) {
    auto blank_at = [&](size_t i) {
      return s[i] == ' ' || s[i] == '\t';
    };
    // Each end is stripped in one loop that tries both kinds of blank in turn, so a mixed run of
    // them goes in full.
    for (;;) {
      if (!s.empty() && blank_at(0)) s.erase(0, 1);
      else if (s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0x81 && s[1] == 0x40) s.erase(0, 2);
      else break;
    }
    for (;;) {
      if (!s.empty() && blank_at(s.size() - 1)) s.pop_back();
      else if (s.size() >= 2 && static_cast<unsigned char>(s[s.size() - 2]) == 0x81 && s.back() == 0x40)
        s.resize(s.size() - 2);
      else break;
    }
    return s;
  }

  int InitSection() {
    // The record starts zeroed in every section, so fields the section never names, bindSize2
    // among them, reach the callback as 0. freeSize_ is reset with it, so FREE_SIZE lasts only
    // until the next INITIALIZE section.
    PmpInitRecord rec{};
    freeSize_ = 0;
    int answer = 1;
    while (answer == 1 && NextLine()) {
      Split();
      int code = DrvPrn_KeyCode(key_.c_str());
      if (code == 199) break;
      switch (code) {
        case 101: rec.vekId = ToInt(value_); break;
        // The 32-bit value is narrowed into the record's 16-bit field; BOOK is narrowed to 8 bits
        // the same way.
        case 102: rec.copies = static_cast<int16_t>(ToInt(value_)); break;
        case 103: Prn_CopyText(rec.title, sizeof rec.title, Unbracket(value_)); break;
        case 104: rec.paperX = ToInt(value_); break;
        case 105: rec.paperY = ToInt(value_); break;
        case 106: rec.scaleX = std::atof(value_.c_str()); break;
        case 107: rec.scaleY = std::atof(value_.c_str()); break;
        case 108: rec.doubleFace = ToInt(value_); break;
        case 109: rec.bindPos = ToInt(value_); break;
        case 110: rec.bindSize = ToInt(value_); break;
        case 114: Prn_CopyText(rec.propertyFile, sizeof rec.propertyFile, Unbracket(value_)); break;
        case 128: rec.book = static_cast<uint8_t>(ToInt(value_)); break;
        case 129: rec.freeSize = ToInt(value_); freeSize_ = rec.freeSize; break;
        case 130: rec.monochrome = ToInt(value_); break;
        // The record is not cleared after the call, so a second GO_INITIALIZE in the same section
        // sends the earlier values together with any new ones.
        case 190: answer = Call(kPmpInitialize, &rec, nullptr); break;
        default: break;
      }
    }
    return answer;
  }

  int ImageSection() {
    // As with INITIALIZE, there is one zeroed record per section and not one per GO_IMAGE.
    PmpImageRecord rec{};
    int answer = 1;
    while (answer == 1 && NextLine()) {
      Split();
      int code = DrvPrn_KeyCode(key_.c_str());
      if (code == 399) break;
      switch (code) {
        case 301: Prn_CopyText(rec.fileName, sizeof rec.fileName, Unbracket(value_)); break;
        case 302: rec.colour.red = static_cast<uint8_t>(ToInt(value_)); break;
        case 303: rec.colour.green = static_cast<uint8_t>(ToInt(value_)); break;
        case 304: rec.colour.blue = static_cast<uint8_t>(ToInt(value_)); break;
        case 305: rec.offsetSX = ToInt(value_); break;
        case 306: rec.offsetSY = ToInt(value_); break;
        case 307: rec.offsetEX = ToInt(value_); break;
        case 308: rec.offsetEY = ToInt(value_); break;
        case 309: rec.clipSX = ToInt(value_); break;
        case 310: rec.clipSY = ToInt(value_); break;
        case 311: rec.clipEX = ToInt(value_); break;
        case 312: rec.clipEY = ToInt(value_); break;
        case 313: rec.kakudoId = static_cast<int16_t>(ToInt(value_)); break;
        case 314: rec.clr2Flag = ToInt(value_); break;
        case 315: rec.clr2Method = static_cast<int16_t>(ToInt(value_)); break;
        case 322: rec.seeThroughRange = static_cast<uint8_t>(ToInt(value_)); break;
        case 323: rec.pageNo = ToInt(value_); break;
        case 390: answer = Call(kPmpImage, &rec, nullptr); break;
        default: break;
      }
    }
    return answer;
  }

  int LineSection(int code, const char* go, const char* finish, const char* end) {
    int answer = 1;
    bool inRun = false;
    while (answer == 1 && NextLine()) {
      // Inside a run, every line goes to the callback raw, whatever its key, until the finish
      // word; the section end word is recognised only outside a run.
      if (inRun) {
        if (FirstWordIs(finish)) inRun = false;
        else answer = Call(code, nullptr, line_);
        continue;
      }
      // Outside a run, lines other than the go and end words are dropped.
      if (FirstWordIs(go)) inRun = true;
      else if (FirstWordIs(end)) break;
    }
    return answer;
  }

  bool FirstWordIs(const char* word) {
    // Split also rewrites value_ for a primitive line that holds an '=', and a later valueless
    // line in another section inherits that value.
    Split();
    return key_ == word;
  }

  FILE* file_;
  PmpReadCallback callback_;
  void* context_;
  // This leaves room beyond the kLineLimit bytes, terminator included, that fgets can fill.
  char line_[kLineLimit + 12] = {};
  std::string key_, value_;
  // The width and height from the last size line, kept until the next page change uses them.
  int32_t pendingW_ = 0, pendingH_ = 0;
  int32_t freeSize_ = 0;
};

}  // namespace

int DrvPrn_KeyCode(const char* key) {
  // A null key and a key missing from the table both give 0, which Run's switch ignores.
  if (!key) return 0;
  for (const Keyword& k : kKeywords)
    if (std::strcmp(k.word, key) == 0) return k.code;
  return 0;
}

int DrvPrn_ReadScript(const char* path, PmpReadCallback callback, void* context) {
  if (!path || !callback) return 0;
  // The file opens in text mode; if it fails to open, no callback is made.
  FILE* file = crt_fopen(path, "rt");
  if (!file) return 0;
  // Run's outcome is not looked at: even a read that a callback stopped returns 1 once the file is
  // closed.
  Reader(file, callback, context).Run();
  std::fclose(file);
  return 1;
}

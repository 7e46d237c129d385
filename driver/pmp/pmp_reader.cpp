#include "driver/pmp/pmp_reader.h"

#include <cstring>
#include <string>

#include "driver/pmp/pmp_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

namespace {

using std::string_view;

// Copies a text value the grammar has measured against its field.
template <size_t N>
void CopyText(char (&field)[N], string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n > 0) std::memcpy(field, text.data(), n);  // an empty value may have no bytes at all
  field[n] = '\0';
}

// The lines of a script, each checked and, with a callback, reported.
class Reading {
 public:
  Reading(PmpReadCallback callback, void* context, bool cancelled)
      : callback_(callback), context_(context), grammar_(cancelled) {}

  // One line without its CR LF. False when the read ends here (a problem
  // or a callback's stop).
  bool Line(string_view line) {
    ++line_no_;
    if (grammar_.Outside(line)) {
      // Not part of the script, whatever its bytes.
      grammar_.Line(line);
      Warn();
      return true;
    }
    if (line.find('\r') != string_view::npos) return Fail("CR inside the line");
    if (line.find('\0') != string_view::npos) return Fail("zero byte inside the line");
    const size_t broken = Pmp_FirstBrokenChar(line);
    if (broken != string_view::npos)
      return Fail("lead byte without its trail byte at column " + std::to_string(broken + 1));
    std::string problem = grammar_.Line(line);
    if (!problem.empty()) return Fail(problem);
    Warn();
    if (!callback_ || ended_) return true;
    line_ = line;
    const int answer = Report();
    if (answer == 0) {
      if (!ended_) Call(kPmpEnd, nullptr);
      outcome_.stopped = true;
      return false;
    }
    return true;
  }

  // The end of the script (a last line without its line feed was read as
  // a line).
  void Finish() {
    std::string problem = grammar_.End();
    // A script that never began is wrong from its first line.
    if (!problem.empty()) outcome_.problem = {line_no_ == 0 || !grammar_.started() ? 1 : line_no_, problem};
    if (outcome_.problem) outcome_.status = PmpReadStatus::kInvalid;
  }

  void SkipLine() { ++line_no_; }
  void Warn() {
    if (grammar_.warning().empty()) return;
    if (outcome_.warnings.size() < kPmpWarningsKept)
      outcome_.warnings.push_back({line_no_, grammar_.warning()});
    else
      ++outcome_.warnings_more;
  }
  bool Fail(const std::string& reason) {
    outcome_.status = PmpReadStatus::kInvalid;
    outcome_.problem = {line_no_, reason};
    return false;
  }
  size_t line_no() const { return line_no_; }
  PmpReadOutcome& outcome() { return outcome_; }

 private:
  int Call(int code, const void* record) {
    if (code == kPmpEnd) ended_ = true;
    return callback_(code, record, code == kPmpPaint || code == kPmpDraft ? line_text_.c_str() : nullptr, context_);
  }

  // What the accepted line means to the callback: 1 go on, 0 stop.
  int Report() {
    switch (grammar_.kind()) {
      case PmpLineKind::kStart: return Call(kPmpStart, nullptr);
      case PmpLineKind::kOutput: return Call(kPmpOutput, nullptr);
      case PmpLineKind::kEnd: return Call(kPmpEnd, nullptr);
      case PmpLineKind::kPageSize:
        pending_[0] = grammar_.page_width();
        pending_[1] = grammar_.page_height();
        return 1;
      case PmpLineKind::kPageChange: {
        const bool pass = pending_[0] >= 1 && pending_[1] >= 1 && free_size_ == 0;
        int32_t size[2] = {pending_[0], pending_[1]};
        pending_[0] = pending_[1] = 0;
        return Call(kPmpPageChange, pass ? size : nullptr);
      }
      case PmpLineKind::kSectionStart:
        if (grammar_.section()->kind == PmpSectionKind::kInitialize) {
          init_ = PmpInitRecord{};
          free_size_ = 0;
        } else if (grammar_.section()->kind == PmpSectionKind::kImage) {
          image_ = PmpImageRecord{};
        }
        return 1;
      case PmpLineKind::kKey: Key(); return 1;
      case PmpLineKind::kGoInitialize: return Call(kPmpInitialize, &init_);
      case PmpLineKind::kGoImage: {
        const int answer = Call(kPmpImage, &image_);
        image_ = PmpImageRecord{};
        return answer;
      }
      case PmpLineKind::kRecord:
        line_text_.assign(line_.data(), line_.size());
        return Call(grammar_.section()->kind == PmpSectionKind::kPaint ? kPmpPaint : kPmpDraft, &grammar_.fields());
      default: return 1;
    }
  }

  // A key of the initialise or image section into its record; keys the
  // printer output has no field for (the RIP engine's) are left.
  void Key() {
    const std::string_view name = grammar_.key()->name;
    const std::string_view value = grammar_.value();
    const double r = grammar_.real();
    const int32_t i = static_cast<int32_t>(grammar_.number());  // the table keeps integers to 32 bits
    if (grammar_.section()->kind == PmpSectionKind::kInitialize) {
      PmpInitRecord& rec = init_;
      if (name == "VEK_ID") rec.vekId = i;
      else if (name == "COPIES") rec.copies = static_cast<int16_t>(i);
      else if (name == "TITLE") CopyText(rec.title, value);
      else if (name == "PAPER_X") rec.paperX = i;
      else if (name == "PAPER_Y") rec.paperY = i;
      else if (name == "FREE_SIZE") rec.freeSize = i, free_size_ = i;
      else if (name == "SCALE_X") rec.scaleX = r;
      else if (name == "SCALE_Y") rec.scaleY = r;
      else if (name == "DOUBLEFACE") rec.doubleFace = i;
      else if (name == "BIND_POS") rec.bindPos = i;
      else if (name == "BIND_SIZE") rec.bindSize = i;
      else if (name == "PROPERTY_FILE") CopyText(rec.propertyFile, value);
      else if (name == "BOOK") rec.book = static_cast<uint8_t>(i & 7);  // the three book bits; others mean nothing
      else if (name == "MONOCHROME") rec.monochrome = i;
      return;
    }
    if (grammar_.section()->kind != PmpSectionKind::kImage) return;  // the colour-management keys of a run
    PmpImageRecord& rec = image_;
    if (name == "FILENAME") CopyText(rec.fileName, value);
    else if (name == "RGB_RED") rec.colour.red = static_cast<uint8_t>(i);
    else if (name == "RGB_GREEN") rec.colour.green = static_cast<uint8_t>(i);
    else if (name == "RGB_BLUE") rec.colour.blue = static_cast<uint8_t>(i);
    else if (name == "OFFSET_SX") rec.offsetSX = i;
    else if (name == "OFFSET_SY") rec.offsetSY = i;
    else if (name == "OFFSET_EX") rec.offsetEX = i;
    else if (name == "OFFSET_EY") rec.offsetEY = i;
    else if (name == "CLIP_SX") rec.clipSX = i;
    else if (name == "CLIP_SY") rec.clipSY = i;
    else if (name == "CLIP_EX") rec.clipEX = i;
    else if (name == "CLIP_EY") rec.clipEY = i;
    else if (name == "KAKUDO_ID") rec.kakudoId = static_cast<int16_t>(i);
    else if (name == "CLR_2_FLG") rec.clr2Flag = i;
    else if (name == "CLR_2_METHOD") rec.clr2Method = static_cast<int16_t>(i);
    else if (name == "SEETHROUGH_RANGE") rec.seeThroughRange = static_cast<uint8_t>(i);
    else if (name == "PAGE_NO") rec.pageNo = static_cast<int32_t>(i);
  }

  PmpReadCallback callback_;
  void* context_;
  PmpGrammar grammar_;
  PmpReadOutcome outcome_;
  size_t line_no_ = 0;
  bool ended_ = false;  // the callback had its 999: later lines are only checked
  string_view line_;
  std::string line_text_;  // the record line as a C string for the callback
  PmpInitRecord init_{};
  PmpImageRecord image_{};
  int32_t free_size_ = 0;
  int32_t pending_[2] = {0, 0};
};

// The next line of bytes[at..]: its length before the CR LF or LF in
// *length and the offset after its LF, or npos (no LF: the rest is a last
// line without one, or a line too long). Sets *problem for a line the split
// refuses.
size_t NextLine(string_view bytes, size_t at, size_t* length, std::string* problem) {
  const size_t window = bytes.size() - at < kPmpLineLimit + 2 ? bytes.size() - at : kPmpLineLimit + 2;
  const void* lf = std::memchr(bytes.data() + at, '\n', window);
  if (!lf) {
    if (window == kPmpLineLimit + 2) *problem = "line longer than " + std::to_string(kPmpLineLimit) + " bytes";
    return string_view::npos;
  }
  const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - bytes.data());
  *length = end > at && bytes[end - 1] == '\r' ? end - 1 - at : end - at;
  return end + 1;
}

// Reads the lines of bytes from at on; returns the offset of the first byte
// not taken (a part line left for more bytes), or npos when the read ended.
size_t ReadLines(Reading& reading, string_view bytes, size_t at, bool last) {
  while (at < bytes.size()) {
    size_t length = 0;
    std::string problem;
    const size_t next = NextLine(bytes, at, &length, &problem);
    if (next == string_view::npos && problem.empty() && !last) return at;  // wait for more bytes
    if (!problem.empty()) {
      reading.SkipLine();
      reading.Fail(problem);
      return string_view::npos;
    }
    if (next == string_view::npos) {
      // The last line, without its line feed (and a CR before where it would stand).
      string_view rest = bytes.substr(at);
      if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
      if (reading.Line(rest)) reading.Finish();
      return string_view::npos;
    }
    if (!reading.Line(bytes.substr(at, length))) return string_view::npos;
    at = next;
  }
  if (last) reading.Finish();
  return last ? string_view::npos : at;
}

}  // namespace

PmpReadOutcome Pmp_ReadBytes(string_view script, PmpReadCallback callback, void* context, bool cancelled) {
  Reading reading(callback, context, cancelled);
  ReadLines(reading, script, 0, true);
  return reading.outcome();
}

PmpReadOutcome Pmp_ReadScript(const char* path, PmpReadCallback callback, void* context, bool cancelled) {
  PmpReadOutcome unreadable;
  unreadable.status = PmpReadStatus::kUnreadable;
  if (!path) {
    unreadable.error = ERROR_INVALID_PARAMETER;
    return unreadable;
  }
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) {
    unreadable.error = GetLastError();
    return unreadable;
  }
  Reading reading(callback, context, cancelled);
  constexpr size_t kChunk = 1 << 16;
  std::string buffer;
  size_t at = 0;
  for (;;) {
    // Keep only the part line the last round left.
    if (at > 0) {
      buffer.erase(0, at);
      at = 0;
    }
    const size_t had = buffer.size();
    buffer.resize(had + kChunk);
    DWORD got = 0;
    if (!ReadFile(file, buffer.data() + had, kChunk, &got, nullptr)) {
      unreadable.error = GetLastError();
      CloseHandle(file);
      return unreadable;
    }
    buffer.resize(had + got);
    at = ReadLines(reading, buffer, 0, got == 0);
    if (at == string_view::npos) break;
  }
  CloseHandle(file);
  return reading.outcome();
}

// The page script's grammar, line by line, against the format table: what
// each line is and the problem with it. The checker and the reader both
// stand on it, so what one accepts the other reads and what one refuses the
// other refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "driver/pmp/pmp_format.h"

// A script's first problem, by the line it stands on.
struct PmpProblem {
  size_t line = 0;  // 1-based; 0 when the script is valid
  std::string reason;
  explicit operator bool() const { return line != 0; }
};

// One primitive record as the format table reads it: field n of the
// record's row is integer[n] and real[n] (an integer field in both, a real
// field in real[n] and truncated in integer[n], a literal as 0); the text
// field without its brackets in text.
struct PmpRecordFields {
  PmpRecord record = PmpRecord::kPen;
  int code = 0;
  int64_t integer[8] = {};
  double real[8] = {};
  std::string_view text;  // into the line: lives as long as the line
};

// The fields of one record line alone (no outline context), read as the
// stage scans them: numbers parted by runs of blanks and tabs, signs and
// leading zeros, any number where a number stands (a real's whole part in
// an integer field). Empty when the line is a record, else the problem (a
// field missing or no number, a colour outside 0..255). A line the printer
// output stage passes over (no record number, a code it does not draw) is
// no problem: *ignored is set and *warning says why. What the stage passes
// over or reads otherwise than the writer writes it (fields beyond the
// record's, a fraction dropped, a line type outside 0..4 as solid) is read
// so, and *warning says so.
std::string Pmp_ParseRecord(std::string_view line, PmpRecordFields* out, bool* ignored = nullptr,
                            std::string* warning = nullptr);

// What a line accepted by PmpGrammar::Line was.
enum class PmpLineKind {
  kStart,          // DRVVKPRN_START
  kOutput,         // DRVVKPRN_OUTPUT
  kPageChange,     // DRVVKPRN_PAGE_CHANGE
  kPageSize,       // DRVVKPRN_PAGE_SIZE_CHG = W, H: the next page's paper
  kEnd,            // DRVVKPRN_END
  kSectionStart,   // section(): the section opened
  kSectionEnd,     // section(): the section closed
  kKey,            // key(), value(): a key of the open section
  kGoInitialize,   // the header is complete
  kGoImage,        // one image's keys are complete
  kRunStart,       // GO_PAINT, GO_DRAFT
  kRunEnd,         // FINISH_PAINT, FINISH_DRAFT
  kRecord,         // fields(): a primitive record inside a run
  kIgnored,        // a line the printer output stage passes over; warning() says which
};

class PmpGrammar {
 public:
  explicit PmpGrammar(bool cancelled) : cancelled_(cancelled) {}

  // The problem with one line (without its line end), empty when none; then
  // blanks and tabs at either end are white space, and a line that opens
  // with a framing, section or run word is that word (the rest not read);
  // kind() and the accessors tell what the line was, and warning() what the
  // printer output stage passes over or reads otherwise than the writer
  // writes it (empty when nothing).
  std::string Line(std::string_view line);
  // Whether the line stands outside the script: before DRVVKPRN_START or
  // after DRVVKPRN_END. Such lines are passed over unread.
  bool Outside(std::string_view line) const;
  // The problem with the end of the script, empty when none.
  std::string End() const;

  PmpLineKind kind() const { return kind_; }
  const PmpSection* section() const { return section_ ? section_ : closed_; }
  const PmpKey* key() const { return last_key_; }
  // The key's value: a text less its brackets; a number also as the integer
  // (a real's whole part) and the real it reads as.
  std::string_view value() const { return value_; }
  int64_t number() const { return number_; }
  double real() const { return real_; }
  const PmpRecordFields& fields() const { return fields_; }
  const std::string& warning() const { return warning_; }
  int32_t page_width() const { return page_w_; }
  int32_t page_height() const { return page_h_; }
  bool started() const { return top_ != Top::kExpectStart; }

 private:
  enum class Top { kExpectStart, kExpectInitialize, kBody, kAfterPageChange, kEnded };

  std::string Normal(std::string_view line);
  std::string TopLevel(std::string_view line);
  std::string InInitialize(std::string_view line);
  std::string InPaintOrDraft(std::string_view line);
  std::string InImage(std::string_view line);
  std::string Record(std::string_view line);
  std::string Keys(std::string_view line, std::span<const PmpKey> known, std::span<const PmpKey> more,
                   const char* group);
  std::string KeyValue(std::string_view value, const PmpKey& key);
  std::string Missing(std::span<const PmpKey> known, const char* group);
  void Ignore(std::string reason);
  std::string PageSize(std::string_view line);
  std::string OpenSection(const PmpSection& section);

  bool cancelled_;
  Top top_ = Top::kExpectStart;
  const PmpSection* section_ = nullptr;
  const PmpSection* closed_ = nullptr;  // the section the last line closed
  size_t key_ = 0;         // keys of the group read so far
  uint64_t seen_ = 0;      // bit n: key n of the group's table was read (then its extra keys)
  bool after_end_told_ = false;
  bool in_body_ = false;   // between GO_ and FINISH_ (paint, draft) or past the keys (initialise)
  int outline_ = 0;        // 0 none, 1 inside ST .. ED, 2 inside HS .. HE
  bool paint_set_ = false; // a -3 was read: it holds for every outline after it

  PmpLineKind kind_ = PmpLineKind::kStart;
  const PmpKey* last_key_ = nullptr;
  std::string_view value_;
  int64_t number_ = 0;
  double real_ = 0;
  PmpRecordFields fields_;
  std::string warning_;
  int32_t page_w_ = 0, page_h_ = 0;
};

// The page script's grammar, line by line, against the format table: what
// each line is and the problem with it. The checker and the reader both
// stand on it, so what one accepts the other reads and what one refuses the
// other refuses.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The fields of one record line alone (no outline context). Empty when the
// line is a record, else the problem.
std::string Pmp_ParseRecord(std::string_view line, PmpRecordFields* out);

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
};

class PmpGrammar {
 public:
  explicit PmpGrammar(bool cancelled) : cancelled_(cancelled) {}

  // The problem with one line (without its CR LF), empty when none; then
  // kind() and the accessors tell what the line was.
  std::string Line(std::string_view line);
  // The problem with the end of the script, empty when none.
  std::string End() const;

  PmpLineKind kind() const { return kind_; }
  const PmpSection* section() const { return section_ ? section_ : closed_; }
  const PmpKey* key() const { return last_key_; }
  std::string_view value() const { return value_; }
  const PmpRecordFields& fields() const { return fields_; }
  int32_t page_width() const { return page_w_; }
  int32_t page_height() const { return page_h_; }

 private:
  enum class Top { kExpectStart, kExpectInitialize, kBody, kAfterPageChange, kEnded };

  std::string TopLevel(std::string_view line);
  std::string InInitialize(std::string_view line);
  std::string InPaintOrDraft(std::string_view line);
  std::string InImage(std::string_view line);
  std::string Record(std::string_view line);
  std::string Key(std::string_view line, const PmpKey& expected, const char* group);
  std::string PageSize(std::string_view line);
  std::string OpenSection(const PmpSection& section);

  bool cancelled_;
  Top top_ = Top::kExpectStart;
  const PmpSection* section_ = nullptr;
  const PmpSection* closed_ = nullptr;  // the section the last line closed
  size_t key_ = 0;         // next key of the group being read
  bool in_body_ = false;   // between GO_ and FINISH_ (paint, draft) or past the keys (initialise)
  int outline_ = 0;        // 0 none, 1 inside ST .. ED, 2 inside HS .. HE
  bool paint_set_ = false; // a -3 since the last outline ended

  PmpLineKind kind_ = PmpLineKind::kStart;
  const PmpKey* last_key_ = nullptr;
  std::string_view value_;
  PmpRecordFields fields_;
  int32_t page_w_ = 0, page_h_ = 0;
};

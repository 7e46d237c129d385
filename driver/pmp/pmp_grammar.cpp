#include "driver/pmp/pmp_grammar.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "driver/pmp/pmp_format.h"
#include "driver/pmp/pmp_text.h"
#include "platform/kernel/text.h"

namespace {

using std::string_view;

std::string Quote(string_view text) {
  // Reasons go to a terminal: keep them to one short line.
  std::string out(text.substr(0, 60));
  if (text.size() > 60) out += "...";
  return "\"" + out + "\"";
}

// "%ld" as printf writes it: no plus, no leading zero, no "-0".
std::optional<int64_t> ParseInt(string_view t) {
  if (t.empty() || t.size() > 20) return std::nullopt;
  const size_t digits = t[0] == '-' ? 1 : 0;
  if (digits == t.size()) return std::nullopt;
  if (t[digits] == '0' && (t.size() > digits + 1 || digits == 1)) return std::nullopt;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

// "%lf": digits, a point and exactly six decimals; "-" allowed (printf
// writes "-0.000000" for a tiny negative).
bool IsReal(string_view t) {
  const size_t start = !t.empty() && t[0] == '-' ? 1 : 0;
  const size_t point = t.find('.');
  if (point == string_view::npos || point == start || t.size() - point != 7) return false;
  if (t[start] == '0' && point != start + 1) return false;
  for (size_t i = start; i < t.size(); ++i)
    if (i != point && (t[i] < '0' || t[i] > '9')) return false;
  return true;
}

// A bracketed text to the end of the line: "[" first and a closing "]" that
// is a character of its own (not the trail byte of a double-byte one).
bool IsBracketed(string_view t) {
  if (t.size() < 2 || t[0] != '[') return false;
  size_t last = 0;
  for (size_t i = 0; i < t.size(); i += Kernel_IsLeadByte(static_cast<unsigned char>(t[i])) ? 2 : 1) last = i;
  return last == t.size() - 1 && t[last] == ']';
}

std::string IntRangeText(int64_t low, int64_t high) {
  return std::to_string(low) + ".." + std::to_string(high);
}

// The problem with an integer text for [low, high], empty when none.
std::string IntProblem(string_view t, int64_t low, int64_t high, const std::string& what) {
  auto v = ParseInt(t);
  if (!v) return what + " is not an integer: " + Quote(t);
  if (*v < low || *v > high) return what + " " + std::string(t) + " is outside " + IntRangeText(low, high);
  return {};
}

const PmpSection* SectionByStart(string_view line) {
  for (const PmpSection& s : Pmp_Sections())
    if (line == s.start_word) return &s;
  return nullptr;
}

const PmpSection* SectionByEnd(string_view line) {
  for (const PmpSection& s : Pmp_Sections())
    if (line == s.end_word) return &s;
  return nullptr;
}

bool IsFramingWord(string_view line) {
  for (PmpWord w : {PmpWord::kStart, PmpWord::kOutput, PmpWord::kPageChange, PmpWord::kEnd})
    if (line == Pmp_WordText(w)) return true;
  return false;
}

}  // namespace

std::string PmpGrammar::Line(string_view line) {
  closed_ = nullptr;
  if (top_ == Top::kEnded) return "line after DRVVKPRN_END";
  if (!section_) return TopLevel(line);
  if (IsFramingWord(line) || SectionByStart(line))
    return std::string(line) + " inside " + section_->start_word + " (no " + section_->end_word + ")";
  switch (section_->kind) {
    case PmpSectionKind::kInitialize: return InInitialize(line);
    case PmpSectionKind::kImage: return InImage(line);
    default: return InPaintOrDraft(line);
  }
}

std::string PmpGrammar::TopLevel(string_view line) {
  const char* start = Pmp_WordText(PmpWord::kStart);
  if (top_ == Top::kExpectStart) {
    if (line != start) return std::string("the script does not begin with ") + start;
    top_ = Top::kExpectInitialize;
    kind_ = PmpLineKind::kStart;
    return {};
  }
  const PmpSection* opened = SectionByStart(line);
  if (top_ == Top::kExpectInitialize) {
    if (!opened || opened->kind != PmpSectionKind::kInitialize)
      return "an initialise section must follow DRVVKPRN_START and DRVVKPRN_OUTPUT";
    return OpenSection(*opened);
  }
  if (opened) {
    if (opened->kind == PmpSectionKind::kInitialize)
      return top_ == Top::kAfterPageChange
                 ? "no initialise section follows DRVVKPRN_PAGE_CHANGE"
                 : "an initialise section only follows DRVVKPRN_START or DRVVKPRN_OUTPUT";
    top_ = Top::kBody;
    return OpenSection(*opened);
  }
  if (line == start) return "a second DRVVKPRN_START";
  if (line == Pmp_WordText(PmpWord::kOutput)) {
    top_ = Top::kExpectInitialize;
    kind_ = PmpLineKind::kOutput;
    return {};
  }
  if (line == Pmp_WordText(PmpWord::kPageChange)) {
    top_ = Top::kAfterPageChange;
    kind_ = PmpLineKind::kPageChange;
    return {};
  }
  if (line == Pmp_WordText(PmpWord::kEnd)) {
    top_ = Top::kEnded;
    kind_ = PmpLineKind::kEnd;
    return {};
  }
  if (line.substr(0, line.find(' ')) == kPmpPageSizeWord) return PageSize(line);
  if (const PmpSection* closed = SectionByEnd(line)) return std::string(closed->end_word) + " outside its section";
  return "outside any section: " + Quote(line);
}

// "DRVVKPRN_PAGE_SIZE_CHG = W, H".
std::string PmpGrammar::PageSize(string_view line) {
  const std::string head = kPmpPageSizeWord + std::string(" = ");
  if (line.substr(0, head.size()) != head) return std::string(kPmpPageSizeWord) + " without \" = \": " + Quote(line);
  const string_view value = line.substr(head.size());
  const size_t comma = value.find(", ");
  if (comma == string_view::npos) return std::string(kPmpPageSizeWord) + " is not \"W, H\": " + Quote(value);
  const string_view w = value.substr(0, comma), h = value.substr(comma + 2);
  std::string problem = IntProblem(w, 1, kPmpIntMax, std::string(kPmpPageSizeWord) + " width");
  if (problem.empty()) problem = IntProblem(h, 1, kPmpIntMax, std::string(kPmpPageSizeWord) + " height");
  if (!problem.empty()) return problem;
  page_w_ = static_cast<int32_t>(*ParseInt(w));
  page_h_ = static_cast<int32_t>(*ParseInt(h));
  kind_ = PmpLineKind::kPageSize;
  return {};
}

std::string PmpGrammar::OpenSection(const PmpSection& section) {
  section_ = &section;
  key_ = 0;
  in_body_ = false;
  outline_ = 0;
  paint_set_ = false;
  kind_ = PmpLineKind::kSectionStart;
  return {};
}

std::string PmpGrammar::Key(string_view line, const PmpKey& expected, const char* group) {
  const size_t eq = line.find(" = ");
  const string_view name = eq == string_view::npos ? line : line.substr(0, eq);
  if (name != expected.name) {
    if (eq == string_view::npos) return std::string(group) + " key " + expected.name + " expected, found " + Quote(line);
    return std::string(group) + " key " + expected.name + " expected, found " + std::string(name) +
           " (keys out of order or missing)";
  }
  const string_view value = line.substr(eq + 3);
  const std::string what = std::string(expected.name);
  kind_ = PmpLineKind::kKey;
  last_key_ = &expected;
  value_ = value;
  switch (expected.form) {
    case PmpKeyForm::kInteger:
    case PmpKeyForm::kSmall: return IntProblem(value, expected.low, expected.high, what);
    case PmpKeyForm::kReal:
      return IsReal(value) ? std::string() : what + " is not a six-decimal real: " + Quote(value);
    case PmpKeyForm::kText:
      if (!IsBracketed(value)) return what + " is not a bracketed text: " + Quote(value);
      if (expected.text_field > 0 && value.size() - 2 > static_cast<size_t>(expected.text_field - 1))
        return what + " is longer than its " + std::to_string(expected.text_field - 1) + " bytes";
      value_ = value.substr(1, value.size() - 2);
      return {};
  }
  return {};
}

std::string PmpGrammar::InInitialize(string_view line) {
  const auto keys = Pmp_HeaderKeys();
  if (line == section_->end_word) {
    if (!in_body_) return "INITIALIZE_SECTION_END before GO_INITIALIZE";
    closed_ = section_;
    section_ = nullptr;
    top_ = Top::kBody;
    kind_ = PmpLineKind::kSectionEnd;
    return {};
  }
  if (in_body_) return "only INITIALIZE_SECTION_END may follow GO_INITIALIZE: " + Quote(line);
  if (line == Pmp_WordText(PmpWord::kGoInitialize)) {
    if (key_ < keys.size()) return std::string("header key ") + keys[key_].name + " missing before GO_INITIALIZE";
    in_body_ = true;
    kind_ = PmpLineKind::kGoInitialize;
    return {};
  }
  if (key_ >= keys.size()) return "GO_INITIALIZE expected after the header keys, found " + Quote(line);
  std::string problem = Key(line, keys[key_], "header");
  ++key_;
  return problem;
}

std::string PmpGrammar::InImage(string_view line) {
  const auto keys = Pmp_ImageKeys();
  if (line == section_->end_word) {
    if (key_ != 0) return "image keys not ended by GO_IMAGE";
    closed_ = section_;
    section_ = nullptr;
    kind_ = PmpLineKind::kSectionEnd;
    return {};
  }
  if (line == Pmp_WordText(PmpWord::kGoImage)) {
    if (key_ < keys.size()) return std::string("image key ") + keys[key_].name + " missing before GO_IMAGE";
    key_ = 0;
    kind_ = PmpLineKind::kGoImage;
    return {};
  }
  if (key_ == keys.size() && line.substr(0, line.find(" = ")) == Pmp_ImagePageKey().name) {
    ++key_;  // only GO_IMAGE may follow
    return Key(line, Pmp_ImagePageKey(), "image");
  }
  if (key_ >= keys.size()) return "GO_IMAGE expected after the image keys, found " + Quote(line);
  std::string problem = Key(line, keys[key_], "image");
  ++key_;
  return problem;
}

std::string PmpGrammar::InPaintOrDraft(string_view line) {
  const char* go = Pmp_WordText(section_->go);
  const char* finish = Pmp_WordText(*section_->finish);
  if (in_body_) {
    if (line == finish) {
      if (outline_ != 0) return std::string(finish) + " inside a filled outline (no 16 0 0 0 ED)";
      in_body_ = false;
      key_ = 0;
      kind_ = PmpLineKind::kRunEnd;
      return {};
    }
    if (line == section_->end_word) return std::string(section_->end_word) + " before " + finish;
    return Record(line);
  }
  const auto cms = Pmp_CmsKeys();
  if (line == section_->end_word) {
    if (key_ != 0) return "colour-management keys not followed by " + std::string(go);
    closed_ = section_;
    section_ = nullptr;
    kind_ = PmpLineKind::kSectionEnd;
    return {};
  }
  if (line == go) {
    if (key_ != 0 && key_ < cms.size()) return std::string(cms[key_].name) + " missing before " + go;
    in_body_ = true;
    paint_set_ = false;
    kind_ = PmpLineKind::kRunStart;
    return {};
  }
  if (key_ >= cms.size()) return std::string(go) + " expected after the colour-management keys, found " + Quote(line);
  if (key_ == 0 && line.substr(0, line.find(" = ")) != cms[0].name)
    return std::string(go) + " expected, found " + Quote(line);
  std::string problem = Key(line, cms[key_], "colour-management");
  ++key_;
  return problem;
}

std::string Pmp_ParseRecord(string_view line, PmpRecordFields* out) {
  const size_t blank = line.find(' ');
  const string_view code_text = line.substr(0, blank);
  auto code = ParseInt(code_text);
  if (!code) return "not a record: " + Quote(line);
  const string_view rest = blank == string_view::npos ? string_view() : line.substr(blank + 1);

  const PmpRecordSpec* spec = nullptr;
  bool code_known = false;
  for (const PmpRecordSpec& s : Pmp_Records()) {
    if (s.code != *code) continue;
    code_known = true;
    const PmpField& last = s.fields.back();
    if (last.form == PmpFieldForm::kLiteral && rest.substr(rest.rfind(' ') + 1) != last.literal) continue;
    spec = &s;
    break;
  }
  const std::string what = "record " + std::string(code_text);
  if (!code_known) return "unknown record code " + std::string(code_text);
  if (!spec) return what + " needs ST, HS, HE or ED last";
  PmpRecordFields fields;
  fields.record = spec->record;
  fields.code = spec->code;

  // Fields part by single blanks; a text field takes the rest of the line.
  string_view left = rest;
  size_t n = 0;
  const size_t count = spec->fields.size();
  std::string missing;  // a count problem, told after the field's own form
  for (const PmpField& f : spec->fields) {
    ++n;
    if (left.empty() && blank == string_view::npos)
      return what + " has " + std::to_string(n - 1) + " fields, needs " + std::to_string(count);
    string_view token;
    if (f.form == PmpFieldForm::kText) {
      token = left;
      left = {};
    } else {
      const size_t end = left.find(' ');
      token = left.substr(0, end);
      left = end == string_view::npos ? string_view() : left.substr(end + 1);
      if (end == string_view::npos && n < count)
        missing = what + " has " + std::to_string(n) + " fields, needs " + std::to_string(count);
      if (end != string_view::npos && n == count)
        missing = what + " has more than its " + std::to_string(count) + " fields";
    }
    const std::string field_name = what + " field " + std::to_string(n);
    std::string problem;
    switch (f.form) {
      case PmpFieldForm::kInteger:
        problem = IntProblem(token, f.low, f.high, field_name);
        if (problem.empty()) fields.integer[n - 1] = *ParseInt(token), fields.real[n - 1] = double(fields.integer[n - 1]);
        break;
      case PmpFieldForm::kReal:
      case PmpFieldForm::kRealOrZero:
        if ((f.form == PmpFieldForm::kReal || token != "0") && !IsReal(token)) {
          problem = field_name + " is not a six-decimal real: " + Quote(token);
        } else {
          double v = 0;
          std::from_chars(token.data(), token.data() + token.size(), v);
          fields.real[n - 1] = v;
          // Far beyond any 64-bit integer: the real field keeps its value.
          fields.integer[n - 1] = std::fabs(v) < 9e18 ? static_cast<int64_t>(v) : 0;
        }
        break;
      case PmpFieldForm::kLiteral:
        if (token != f.literal) problem = field_name + " must be " + f.literal + ", found " + Quote(token);
        break;
      case PmpFieldForm::kText:
        if (!IsBracketed(token)) problem = field_name + " is not a bracketed text: " + Quote(token);
        else fields.text = token.substr(1, token.size() - 2);
        break;
    }
    if (!problem.empty()) return problem;
    if (!missing.empty()) return missing;
  }
  if (out) *out = fields;
  return {};
}

std::string PmpGrammar::Record(string_view line) {
  std::string problem = Pmp_ParseRecord(line, &fields_);
  if (!problem.empty()) return problem;
  kind_ = PmpLineKind::kRecord;
  const PmpRecordSpec& spec = Pmp_RecordSpec(fields_.record);
  const std::string what = "record " + std::to_string(spec.code);

  // Filled outlines.
  switch (spec.record) {
    case PmpRecord::kOutlineStart:
      if (outline_ != 0) return "16 ST inside a filled outline";
      if (!paint_set_) return "16 ST without a paint attribute (-3) before it";
      outline_ = 1;
      return {};
    case PmpRecord::kHoleStart:
      if (outline_ != 1) return outline_ == 0 ? "16 HS outside a filled outline" : "16 HS inside a hole";
      outline_ = 2;
      return {};
    case PmpRecord::kHoleEnd:
      if (outline_ != 2) return "16 HE outside a hole";
      outline_ = 1;
      return {};
    case PmpRecord::kOutlineEnd:
      if (outline_ != 1) return outline_ == 0 ? "16 ED outside a filled outline" : "16 ED inside a hole";
      outline_ = 0;
      paint_set_ = false;
      return {};
    default: break;
  }
  if (outline_ != 0 && !spec.drawing) return what + " inside a filled outline (only 1, 2, 3, 33 and 4 belong there)";
  if (spec.record == PmpRecord::kPaint) paint_set_ = true;
  return {};
}

std::string PmpGrammar::End() const {
  if (top_ == Top::kExpectStart) return "empty script (no DRVVKPRN_START)";
  if (top_ == Top::kEnded || cancelled_) return {};
  if (section_) return std::string("the script ends inside ") + section_->start_word + " (no DRVVKPRN_END)";
  return "the script ends without DRVVKPRN_END";
}

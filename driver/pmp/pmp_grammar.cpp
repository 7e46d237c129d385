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

// A text less its first and last characters, whatever they are (the
// brackets, when it has them); a double-byte character goes whole, so no
// lone trail byte is left at the front. Empty for fewer than two.
string_view LessFirstAndLast(string_view t) {
  if (t.empty()) return {};
  const size_t first = Kernel_IsLeadByte(static_cast<unsigned char>(t[0])) && t.size() > 1 ? 2 : 1;
  size_t last = t.size();
  for (size_t i = 0; i < t.size(); i += Kernel_IsLeadByte(static_cast<unsigned char>(t[i])) ? 2 : 1) last = i;
  return last < first ? string_view() : t.substr(first, last - first);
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

bool PmpGrammar::Outside(string_view line) const {
  return top_ == Top::kEnded || (top_ == Top::kExpectStart && line != Pmp_WordText(PmpWord::kStart));
}

void PmpGrammar::Ignore(std::string reason) {
  kind_ = PmpLineKind::kIgnored;
  warning_ = std::move(reason);
}

std::string PmpGrammar::Line(string_view line) {
  closed_ = nullptr;
  warning_.clear();
  if (top_ == Top::kEnded) {
    // Told once: a script may well end in blank lines.
    Ignore(after_end_told_ ? std::string() : "lines after DRVVKPRN_END are not read");
    after_end_told_ = true;
    return {};
  }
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
    if (line != start) {
      Ignore("before DRVVKPRN_START, not read: " + Quote(line));
      return {};
    }
    top_ = Top::kExpectInitialize;
    kind_ = PmpLineKind::kStart;
    return {};
  }
  const bool page_size = line.substr(0, line.find(' ')) == kPmpPageSizeWord;
  if (const PmpSection* opened = SectionByStart(line)) {
    const bool initialise = opened->kind == PmpSectionKind::kInitialize;
    if (top_ == Top::kExpectInitialize && !initialise)
      return "an initialise section must follow DRVVKPRN_START and DRVVKPRN_OUTPUT";
    if (top_ != Top::kExpectInitialize && initialise)
      return top_ == Top::kAfterPageChange
                 ? "no initialise section follows DRVVKPRN_PAGE_CHANGE"
                 : "an initialise section only follows DRVVKPRN_START or DRVVKPRN_OUTPUT";
    if (!initialise) top_ = Top::kBody;
    return OpenSection(*opened);
  }
  if (line == start) {
    Ignore("a second DRVVKPRN_START, not read");
    return {};
  }
  // A page job has its header before anything else of it.
  if (top_ == Top::kExpectInitialize && (IsFramingWord(line) || page_size))
    return "an initialise section must follow DRVVKPRN_START and DRVVKPRN_OUTPUT";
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
  if (page_size) return PageSize(line);
  if (const PmpSection* closed = SectionByEnd(line))
    Ignore(std::string(closed->end_word) + " outside its section, not read");
  else
    Ignore("outside any section, not read: " + Quote(line));
  return {};
}

namespace {

// The bytes of a value less its blanks, tabs and full-width blanks at
// either end.
string_view Trimmed(string_view t) {
  for (;;) {
    if (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    else if (t.substr(0, 2) == "\x81\x40") t.remove_prefix(2);
    else break;
  }
  for (;;) {
    if (!t.empty() && (t.back() == ' ' || t.back() == '\t')) {
      t.remove_suffix(1);
    } else if (t.size() >= 2 && t.substr(t.size() - 2) == "\x81\x40" &&
               Pmp_FirstBrokenChar(t.substr(0, t.size() - 2)) == string_view::npos) {
      t.remove_suffix(2);  // a full-width blank, not the trail of another character and a lead byte
    } else {
      break;
    }
  }
  return t;
}

// A decimal integer as it stands, sign and leading zeros allowed.
std::optional<int64_t> LooseInt(string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

// "DRVVKPRN_PAGE_SIZE_CHG = W, H": the next page's paper. A size that is no
// paper is passed over, as the printer output stage never hands it on.
std::string PmpGrammar::PageSize(string_view line) {
  const std::string word = kPmpPageSizeWord;
  const size_t eq = line.find(" = ");
  if (eq == string_view::npos || line.substr(0, eq) != word) {
    Ignore(word + " without \" = \", not read: " + Quote(line));
    return {};
  }
  const string_view value = line.substr(eq + 3);
  const size_t comma = value.find(',');
  const std::optional<int64_t> w = LooseInt(Trimmed(value.substr(0, comma)));
  const std::optional<int64_t> h =
      comma == string_view::npos ? std::nullopt : LooseInt(Trimmed(value.substr(comma + 1)));
  if (!w || !h || *w < 1 || *h < 1 || *w > kPmpIntMax || *h > kPmpIntMax) {
    Ignore(word + " is not \"W, H\" in millimetres of at least 1, not read: " + Quote(value));
    return {};
  }
  page_w_ = static_cast<int32_t>(*w);
  page_h_ = static_cast<int32_t>(*h);
  kind_ = PmpLineKind::kPageSize;
  return {};
}

std::string PmpGrammar::OpenSection(const PmpSection& section) {
  section_ = &section;
  key_ = 0;
  seen_ = 0;
  in_body_ = false;
  outline_ = 0;
  paint_set_ = false;
  kind_ = PmpLineKind::kSectionStart;
  return {};
}

// One "KEY = value" line of a group whose keys are `known` (and `more`, the
// keys read besides those written): in any order, a later value of a key in
// place of an earlier one; a key of neither list is passed over.
std::string PmpGrammar::Keys(string_view line, std::span<const PmpKey> known, std::span<const PmpKey> more,
                             const char* group) {
  const size_t eq = line.find(" = ");
  const string_view name = line.substr(0, std::min(line.find(' '), line.size()));
  const PmpKey* key = nullptr;
  size_t index = 0;
  for (const auto list : {known, more})
    for (const PmpKey& k : list) {
      if (!key && name == k.name) key = &k;
      if (!key) ++index;
    }
  if (!key) {
    Ignore(std::string(group) + " key the printer output stage does not read, not read: " + Quote(line));
    return {};
  }
  const std::string what = key->name;
  if (eq == string_view::npos) return what + " without \" = \": " + Quote(line);
  if (line.substr(0, eq) != name) return what + " and more words before \" = \": " + Quote(line);
  ++key_;
  const uint64_t bit = uint64_t(1) << index;
  if (seen_ & bit) warning_ = what + " given again: the last value counts";
  seen_ |= bit;
  kind_ = PmpLineKind::kKey;
  last_key_ = key;
  return KeyValue(line.substr(eq + 3), *key);
}

std::string PmpGrammar::KeyValue(string_view value, const PmpKey& key) {
  const std::string what = key.name;
  value_ = value;
  switch (key.form) {
    case PmpKeyForm::kInteger:
    case PmpKeyForm::kSmall: return IntProblem(value, key.low, key.high, what);
    case PmpKeyForm::kReal:
      return IsReal(value) ? std::string() : what + " is not a six-decimal real: " + Quote(value);
    case PmpKeyForm::kText: {
      if (!IsBracketed(value)) {
        if (!warning_.empty()) warning_ += "; ";
        warning_ += what + " is not in square brackets: its first and last characters are dropped";
      }
      value_ = LessFirstAndLast(value);
      if (key.text_field > 0 && value_.size() > static_cast<size_t>(key.text_field - 1))
        return what + " is longer than its " + std::to_string(key.text_field - 1) + " bytes";
      return {};
    }
  }
  return {};
}

// The keys of a group that were not given (their fields read as 0), empty
// when none is missing.
std::string PmpGrammar::Missing(std::span<const PmpKey> known, const char* group) {
  std::string names;
  for (size_t i = 0; i < known.size(); ++i)
    if (!(seen_ & (uint64_t(1) << i))) names += std::string(names.empty() ? "" : ", ") + known[i].name;
  return names.empty() ? std::string() : std::string(group) + " keys not given, read as 0: " + names;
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
  if (in_body_) {
    Ignore("after GO_INITIALIZE, not read: " + Quote(line));
    return {};
  }
  if (line == Pmp_WordText(PmpWord::kGoInitialize)) {
    in_body_ = true;
    kind_ = PmpLineKind::kGoInitialize;
    warning_ = Missing(keys, "header");
    return {};
  }
  return Keys(line, keys, {}, "header");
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
    warning_ = Missing(keys, "image");
    key_ = 0;
    seen_ = 0;
    kind_ = PmpLineKind::kGoImage;
    return {};
  }
  return Keys(line, keys, Pmp_ImageMoreKeys(), "image");
}

std::string PmpGrammar::InPaintOrDraft(string_view line) {
  const char* go = Pmp_WordText(section_->go);
  const char* finish = Pmp_WordText(*section_->finish);
  if (in_body_) {
    if (line == finish) {
      if (outline_ != 0) return std::string(finish) + " inside a filled outline (no 16 0 0 0 ED)";
      in_body_ = false;
      seen_ = 0;  // each run may open with its own colour-management keys
      kind_ = PmpLineKind::kRunEnd;
      return {};
    }
    if (line == section_->end_word) return std::string(section_->end_word) + " before " + finish;
    return Record(line);
  }
  if (line == section_->end_word) {
    closed_ = section_;
    section_ = nullptr;
    kind_ = PmpLineKind::kSectionEnd;
    return {};
  }
  if (line == go) {
    in_body_ = true;
    paint_set_ = false;
    kind_ = PmpLineKind::kRunStart;
    return {};
  }
  const string_view name = line.substr(0, std::min(line.find(' '), line.size()));
  for (const PmpKey& k : Pmp_CmsKeys())
    if (name == k.name) return Keys(line, Pmp_CmsKeys(), {}, "colour-management");
  Ignore(std::string("outside ") + go + " .. " + finish + ", not read: " + Quote(line));
  return {};
}

std::string Pmp_ParseRecord(string_view line, PmpRecordFields* out, bool* ignored, std::string* warning) {
  if (ignored) *ignored = false;
  if (warning) warning->clear();
  // A line the output stage passes over.
  auto pass_over = [&](std::string why) {
    if (ignored) *ignored = true;
    if (warning) *warning = std::move(why);
    return std::string();
  };
  const size_t blank = line.find(' ');
  const string_view code_text = line.substr(0, blank);
  auto code = ParseInt(code_text);
  if (!code) return pass_over("no record number, not read: " + Quote(line));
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
  if (!code_known && *code == kPmpIgnoredRecord) return pass_over("record -50 is read and ignored");
  if (!code_known) return pass_over("record code " + std::string(code_text) + " is not drawn, not read");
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
        if (IsBracketed(token)) {
          fields.text = token.substr(1, token.size() - 2);
        } else if (spec->record == PmpRecord::kFace) {
          // The stage takes a face as its value less the first and the last
          // character, as it takes the texts of the keys.
          fields.text = LessFirstAndLast(token);
          if (warning) *warning = field_name + " is not in square brackets: its first and last characters are dropped";
        } else {
          problem = field_name + " is not a bracketed text: " + Quote(token);
        }
        break;
    }
    if (!problem.empty()) return problem;
    if (!missing.empty()) return missing;
  }
  if (fields.record == PmpRecord::kLineType && (fields.integer[0] < 0 || fields.integer[0] > 4)) {
    // The stage draws a line type it does not know solid.
    if (warning) *warning = "line type " + std::to_string(fields.integer[0]) + " is read as 0 (solid)";
    fields.integer[0] = 0;
    fields.real[0] = 0;
  }
  if (out) *out = fields;
  return {};
}

std::string PmpGrammar::Record(string_view line) {
  bool ignored = false;
  std::string problem = Pmp_ParseRecord(line, &fields_, &ignored, &warning_);
  if (!problem.empty()) return problem;
  if (ignored) {
    kind_ = PmpLineKind::kIgnored;
    return {};
  }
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
  if (top_ == Top::kExpectStart) return "no DRVVKPRN_START line: not a page script";
  if (top_ == Top::kEnded || cancelled_) return {};
  if (section_) return std::string("the script ends inside ") + section_->start_word + " (no DRVVKPRN_END)";
  return "the script ends without DRVVKPRN_END";
}

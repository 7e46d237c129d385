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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A text less its blanks and tabs at either end: white space as scanf
// reads it, any run of either (neither is ever a trail byte).
string_view TrimBlanks(string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

// The first word of a text without leading blanks (up to a blank or tab);
// *rest gets what follows it, less the blanks and tabs in between.
string_view FirstWord(string_view t, string_view* rest) {
  size_t end = 0;
  while (end < t.size() && !IsBlank(t[end])) ++end;
  size_t next = end;
  while (next < t.size() && IsBlank(t[next])) ++next;
  *rest = t.substr(next);
  return t.substr(0, end);
}

// A decimal integer as it stands, sign and leading zeros allowed.
std::optional<int64_t> LooseInt(string_view t) {
  if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

// A number as scanf's "%lf" and atof read one, the whole word: a sign,
// digits, a point and decimals, an exponent; an integer's digits too. Not
// a value without digits ("inf", "nan").
std::optional<double> LooseReal(string_view t) {
  if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
  if (t.find_first_of("0123456789") == string_view::npos) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// An integer field or key read from a word: the whole number, or a real's
// whole part (as "%ld" and atol stop at the point). The problem for a word
// that is no number or outside [low, high]; *note says when a fraction is
// dropped.
std::string WholeNumber(string_view t, int64_t low, int64_t high, const std::string& what, int64_t* out,
                        std::string* note) {
  const std::optional<double> real = LooseReal(t);
  if (!real) return what + " is not a number: " + Quote(t);
  int64_t v = 0;
  if (const std::optional<int64_t> whole = LooseInt(t)) {
    v = *whole;
  } else {
    const double cut = std::trunc(*real);
    if (std::fabs(cut) > 9e18) {
      return what + " " + std::string(t) + " is outside " + std::to_string(low) + ".." + std::to_string(high);
    }
    v = static_cast<int64_t>(cut);
    if (cut != *real) *note = what + " " + std::string(t) + " is read as " + std::to_string(v);
  }
  if (v < low || v > high)
    return what + " " + std::string(t) + " is outside " + std::to_string(low) + ".." + std::to_string(high);
  *out = v;
  return {};
}

// Where the last character of a text starts (a double-byte character goes
// whole), 0 for an empty text.
size_t LastCharStart(string_view t) {
  size_t last = 0;
  for (size_t i = 0; i < t.size(); i += Kernel_IsLeadByte(static_cast<unsigned char>(t[i])) ? 2 : 1) last = i;
  return last;
}

// A bracketed text to the end of the line: "[" first and a closing "]" that
// is a character of its own (not the trail byte of a double-byte one).
bool IsBracketed(string_view t) {
  if (t.size() < 2 || t[0] != '[') return false;
  const size_t last = LastCharStart(t);
  return last == t.size() - 1 && t[last] == ']';
}

// A text less its first and last characters, whatever they are (the
// brackets, when it has them); a double-byte character goes whole, so no
// lone trail byte is left at the front. Empty for fewer than two.
string_view LessFirstAndLast(string_view t) {
  if (t.empty()) return {};
  const size_t first = Kernel_IsLeadByte(static_cast<unsigned char>(t[0])) && t.size() > 1 ? 2 : 1;
  const size_t last = LastCharStart(t);
  return last < first ? string_view() : t.substr(first, last - first);
}

// "KEY = value" as the stage scans it (" %s = %[^\n]"): the key up to a
// blank or tab, then blanks, "=" and blanks, and the value to the end of
// the line less its trailing blanks. False without the "=".
bool SplitKey(string_view line, string_view* name, string_view* value) {
  string_view rest;
  *name = FirstWord(line, &rest);
  if (rest.empty() || rest[0] != '=') return false;
  *value = TrimBlanks(rest.substr(1));
  return true;
}

void AddNote(std::string* warning, const std::string& note) {
  if (!warning || note.empty()) return;
  if (!warning->empty()) *warning += "; ";
  *warning += note;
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

// A word that stands as a line of its own: framing, section and run words.
bool IsLineWord(string_view word) {
  if (IsFramingWord(word) || SectionByStart(word) || SectionByEnd(word)) return true;
  for (PmpWord w : {PmpWord::kGoInitialize, PmpWord::kGoPaint, PmpWord::kFinishPaint, PmpWord::kGoImage,
                    PmpWord::kGoDraft, PmpWord::kFinishDraft})
    if (word == Pmp_WordText(w)) return true;
  return false;
}

// The line as the grammar compares it: less its blanks and tabs at either
// end, and for a line that opens with a word of its own, that word alone
// (the stage takes a line's first word as its key); *extra names what
// follows the word.
string_view Normalised(string_view raw, std::string* extra) {
  const string_view line = TrimBlanks(raw);
  string_view rest;
  const string_view word = FirstWord(line, &rest);
  if (!IsLineWord(word)) return line;
  if (!rest.empty()) *extra = "words after " + std::string(word) + " are not read: " + Quote(rest);
  return word;
}

}  // namespace

bool PmpGrammar::Outside(string_view line) const {
  std::string extra;
  return top_ == Top::kEnded || (top_ == Top::kExpectStart && Normalised(line, &extra) != Pmp_WordText(PmpWord::kStart));
}

void PmpGrammar::Ignore(std::string reason) {
  kind_ = PmpLineKind::kIgnored;
  warning_ = std::move(reason);
}

std::string PmpGrammar::Line(string_view raw) {
  closed_ = nullptr;
  warning_.clear();
  if (top_ == Top::kEnded) {
    // Told once: a script may well end in blank lines.
    Ignore(after_end_told_ ? std::string() : "lines after DRVVKPRN_END are not read");
    after_end_told_ = true;
    return {};
  }
  std::string extra;
  const string_view line = Normalised(raw, &extra);
  std::string problem = Normal(line);
  if (problem.empty() && !extra.empty()) AddNote(&warning_, extra);
  return problem;
}

std::string PmpGrammar::Normal(string_view line) {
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
  string_view after_word;
  const bool page_size = FirstWord(line, &after_word) == kPmpPageSizeWord;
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

}  // namespace

// "DRVVKPRN_PAGE_SIZE_CHG = W, H": the next page's paper. A size that is no
// paper is passed over, as the printer output stage never hands it on.
std::string PmpGrammar::PageSize(string_view line) {
  const std::string word = kPmpPageSizeWord;
  string_view name, value;
  if (!SplitKey(line, &name, &value)) {
    Ignore(word + " without \" = \", not read: " + Quote(line));
    return {};
  }
  const size_t comma = value.find(',');
  const std::optional<int64_t> w = LooseInt(Trimmed(value.substr(0, comma)));
  const std::optional<int64_t> h =
      comma == string_view::npos ? std::nullopt : LooseInt(Trimmed(value.substr(comma + 1)));
  // The stage works a side out in 1/100 mm: a paper beyond that is none.
  if (!w || !h || *w < 1 || *h < 1 || *w > kPmpPaperMax || *h > kPmpPaperMax) {
    Ignore(word + " is not \"W, H\" in millimetres of 1.." + std::to_string(kPmpPaperMax) +
           ", not read: " + Quote(value));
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
  kind_ = PmpLineKind::kSectionStart;
  return {};
}

// One "KEY = value" line of a group whose keys are `known` (and `more`, the
// keys read besides those written): in any order, a later value of a key in
// place of an earlier one; a key of neither list is passed over, and a key
// the stage never uses is taken whatever its value.
std::string PmpGrammar::Keys(string_view line, std::span<const PmpKey> known, std::span<const PmpKey> more,
                             const char* group) {
  string_view name, value;
  const bool has_value = SplitKey(line, &name, &value);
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
  if (!has_value && !key->unread) return what + " without \" = \": " + Quote(line);
  ++key_;
  const uint64_t bit = uint64_t(1) << index;
  if ((seen_ & bit) && !key->unread) warning_ = what + " given again: the last value counts";
  seen_ |= bit;
  kind_ = PmpLineKind::kKey;
  last_key_ = key;
  return KeyValue(value, *key);
}

std::string PmpGrammar::KeyValue(string_view value, const PmpKey& key) {
  const std::string what = key.name;
  value_ = value;
  number_ = 0;
  real_ = 0;
  if (key.form != PmpKeyForm::kText) {
    // The first word is the number, as atol and atof read it; what follows
    // is not read.
    string_view rest;
    const string_view word = FirstWord(value, &rest);
    if (key.unread) {
      // Never used: what converts is kept, whatever it is.
      const std::optional<double> real = LooseReal(word);
      real_ = real ? *real : 0;
      number_ = real && std::fabs(*real) < 2e9 ? static_cast<int64_t>(*real) : 0;
      return {};
    }
    std::string note;
    if (key.form == PmpKeyForm::kReal) {
      const std::optional<double> real = LooseReal(word);
      if (!real) return what + " is not a number: " + Quote(value);
      real_ = *real;
    } else {
      std::string problem = WholeNumber(word, key.low, key.high, what, &number_, &note);
      if (!problem.empty()) return problem;
      real_ = double(number_);
    }
    AddNote(&warning_, note);
    if (!rest.empty()) AddNote(&warning_, "words after the value of " + what + " are not read: " + Quote(rest));
    return {};
  }
  if (!IsBracketed(value) && !key.unread)
    AddNote(&warning_, what + " is not in square brackets: its first and last characters are dropped");
  value_ = LessFirstAndLast(value);
  if (!key.unread && key.text_field > 0 && value_.size() > static_cast<size_t>(key.text_field - 1))
    return what + " is longer than its " + std::to_string(key.text_field - 1) + " bytes";
  return {};
}

// The keys of a group that were not given (their fields read as 0), empty
// when none is missing.
std::string PmpGrammar::Missing(std::span<const PmpKey> known, const char* group) {
  std::string names;
  for (size_t i = 0; i < known.size(); ++i)
    if (!known[i].unread && !(seen_ & (uint64_t(1) << i)))
      names += std::string(names.empty() ? "" : ", ") + known[i].name;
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
    kind_ = PmpLineKind::kRunStart;
    return {};
  }
  string_view rest;
  const string_view name = FirstWord(line, &rest);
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
  // Numbers part by runs of blanks and tabs, as scanf reads them.
  line = TrimBlanks(line);
  string_view rest;
  const string_view code_text = FirstWord(line, &rest);
  auto code = LooseInt(code_text);
  if (!code) return pass_over("no record number, not read: " + Quote(line));

  // The outline records tell themselves by the word after three numbers.
  string_view word = rest;
  for (int i = 0; i < 3 && !word.empty(); ++i) FirstWord(word, &word);
  string_view after_word;
  word = FirstWord(word, &after_word);
  const PmpRecordSpec* spec = nullptr;
  bool code_known = false;
  for (const PmpRecordSpec& s : Pmp_Records()) {
    if (s.code != *code) continue;
    code_known = true;
    const PmpField& last = s.fields.back();
    if (last.form == PmpFieldForm::kLiteral && word != last.literal) continue;
    spec = &s;
    break;
  }
  const std::string what = "record " + std::string(code_text);
  if (!code_known && *code == kPmpIgnoredRecord) return pass_over("record -50 is read and ignored");
  if (!code_known) return pass_over("record code " + std::string(code_text) + " is not drawn, not read");
  if (!spec) return what + " needs ST, HS, HE or ED after three numbers";
  PmpRecordFields fields;
  fields.record = spec->record;
  fields.code = spec->code;
  std::string notes;
  if (spec->record != PmpRecord::kFontNumber) {  // read and ignored: its fields are not looked at
    string_view left = rest;
    size_t n = 0;
    const size_t count = spec->fields.size();
    for (const PmpField& f : spec->fields) {
      ++n;
      string_view token;
      if (f.form == PmpFieldForm::kText) {
        token = left;  // the text takes the rest of the line
        left = {};
      } else {
        token = FirstWord(left, &left);
      }
      if (token.empty()) return what + " has " + std::to_string(n - 1) + " fields, needs " + std::to_string(count);
      const std::string field_name = what + " field " + std::to_string(n);
      std::string problem, note;
      // A literal number ("0", "0.0") is any number as the stage reads it.
      const bool numeric_literal = f.form == PmpFieldForm::kLiteral && LooseReal(f.literal);
      switch (f.form) {
        case PmpFieldForm::kInteger:
          problem = WholeNumber(token, f.low, f.high, field_name, &fields.integer[n - 1], &note);
          if (problem.empty()) fields.real[n - 1] = double(fields.integer[n - 1]);
          break;
        case PmpFieldForm::kReal:
        case PmpFieldForm::kRealOrZero:
        case PmpFieldForm::kLiteral:
          if (f.form == PmpFieldForm::kLiteral && !numeric_literal) break;  // the outline word, matched above
          if (const std::optional<double> v = LooseReal(token)) {
            fields.real[n - 1] = *v;
            // Far beyond any 64-bit integer: the real field keeps its value.
            fields.integer[n - 1] = std::fabs(*v) < 9e18 ? static_cast<int64_t>(*v) : 0;
          } else {
            problem = field_name + " is not a number: " + Quote(token);
          }
          break;
        case PmpFieldForm::kText:
          if (IsBracketed(token)) {
            fields.text = token.substr(1, token.size() - 2);
          } else if (spec->record == PmpRecord::kFace) {
            // The stage takes a face as its value less the first and the last
            // character, as it takes the texts of the keys.
            fields.text = LessFirstAndLast(token);
            note = field_name + " is not in square brackets: its first and last characters are dropped";
          } else {
            problem = field_name + " is not a bracketed text: " + Quote(token);
          }
          break;
      }
      if (!problem.empty()) return problem;
      AddNote(&notes, note);
    }
    if (!left.empty())
      AddNote(&notes, what + " has more than its " + std::to_string(count) + " fields: the rest is not read: " +
                          Quote(left));
  }
  if (fields.record == PmpRecord::kLineType && (fields.integer[0] < 0 || fields.integer[0] > 4)) {
    // The stage draws a line type it does not know solid.
    AddNote(&notes, "line type " + std::to_string(fields.integer[0]) + " is read as 0 (solid)");
    fields.integer[0] = 0;
    fields.real[0] = 0;
  }
  if (warning) *warning = notes;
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
      // The paint attribute stays until the next -3, from outline to outline
      // and page to page; with none yet the outline would be lost.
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

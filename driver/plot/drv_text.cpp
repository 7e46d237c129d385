#include "driver/plot/drv_text.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawlib/font_table.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/record_fields.h"
#include "drawlib/str_font.h"
#include "driver/common/draft_fonts.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/sjis.h"
#include "tools/common/machine_ids.h"

namespace {

constexpr const char* kMincho = "ＭＳ 明朝";
constexpr int kMinchoFace = 0;
constexpr int kUnknownFace = -999;
constexpr int kTextCount = 48;    // kind 7: i16 count at 48,
constexpr int kTextOffset = 50;   // the text at 50
constexpr char kFullBlank[] = "\x81\x40";

bool Lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes of the character at i: 2 for a lead byte with a byte after it.
size_t CharBytes(const std::string& text, size_t i) {
  return Lead(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// A text's font kind handled by the print sheet's modes.
bool ModedFont(int font) {
  return font == 0 || font == 1 || font == 2 || font == 10 || font == 11 || font == 12 || font == 98 ||
         font == 99;
}

// Whether a part printed in mode 1, 2 or a bit-15 mode is first turned into
// full-width characters: font 98 never, 99 always, the others unless the
// font table marks them half-width.
bool TurnsFullWidth(int font) {
  if (font == 98) return false;
  if (font == 99) return true;
  return !FontTbl_IsHalfWidth(font);
}

// The user lettering font's glyphs for the renderer's stroke layout: a
// single-byte character with a glyph draws its moves and draws; an arc
// entry goes to its point as a draw (the stroke writer draws moves and
// draws only).
class UserGlyphs : public StrokeGlyphs {
 public:
  explicit UserGlyphs(const UserFont* font) : font_(font) {}
  void Begin(const char* source, int length) override {
    at_ = 0;
    strokes_.clear();
    if (length == 1) DraftRast_UserGlyph(font_, uint8_t(source[0]), &strokes_);
  }
  bool Next(int* pen, double* x, double* y) override {
    if (at_ >= strokes_.size()) return false;
    const UserStroke& s = strokes_[at_++];
    *pen = s.type == 0 ? kStrFontPenMove : kStrFontPenDraw;
    *x = s.x;
    *y = s.y;
    return true;
  }

 private:
  const UserFont* font_;
  std::vector<UserStroke> strokes_;
  size_t at_ = 0;
};

}  // namespace

int Sjis_ByteKind(const char* text, int length, int position) {
  if (position < 0 || position >= length) return 1;
  for (int i = 0; i < length;) {
    const bool lead = Lead(uint8_t(text[i])) && i + 1 < length;
    if (i == position) return lead ? 101 : 100;
    if (lead && i + 1 == position) return 102;
    i += lead ? 2 : 1;
  }
  return 1;
}

void DraftRast_SplitHalfFull(const std::string& text, std::string* single_part, std::string* double_part) {
  *single_part = text;
  *double_part = text;
  for (size_t i = 0; i < text.size();) {
    if (CharBytes(text, i) == 2) {
      single_part->replace(i, 2, kFullBlank);
      i += 2;
    } else {
      (*double_part)[i] = ' ';
      i += 1;
    }
  }
}

bool DraftRast_HasInk(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    if (CharBytes(text, i) == 2) {
      if (!(uint8_t(text[i]) == 0x81 && uint8_t(text[i + 1]) == 0x40)) return true;
      i += 2;
    } else {
      if (text[i] != ' ') return true;
      i += 1;
    }
  }
  return false;
}

namespace {

// The full-width form of every single byte, worked out once: texts are a
// sixth of a drawing's elements.
struct FullWidthTable {
  char form[256][2];
  FullWidthTable() {
    for (int c = 0; c < 256; ++c) {
      const char one[2] = {char(c), '\0'};
      char two[3] = {};
      // A zero byte or one without a form is a full-width blank.
      const bool ok = c != 0 && Sjis_ToFullWidth(one, two, sizeof two) == 0 && two[0] && two[1];
      form[c][0] = ok ? two[0] : kFullBlank[0];
      form[c][1] = ok ? two[1] : kFullBlank[1];
    }
  }
};

}  // namespace

std::string DraftRast_FullWidth(const std::string& text) {
  static const FullWidthTable table;
  std::string out;
  out.reserve(2 * text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharBytes(text, i);
    if (n == 2) out.append(text, i, 2);
    else out.append(table.form[uint8_t(text[i])], 2);
    i += n;
  }
  return out;
}

void DraftRast_SplitUserFont(const std::string& text, std::string* user_part, std::string* rest,
                             const uint8_t keys[256]) {
  *user_part = text;
  *rest = text;
  for (size_t i = 0; i < text.size();) {
    if (CharBytes(text, i) == 2) {
      user_part->replace(i, 2, kFullBlank);
      rest->replace(i, 2, kFullBlank);
      i += 2;
      continue;
    }
    (keys[uint8_t(text[i])] ? *rest : *user_part)[i] = ' ';
    i += 1;
  }
}

bool DraftRast_MaskChars(std::string* text, std::string* mask) {
  *mask = *text;
  bool any = false;
  for (size_t i = 0; i < text->size();) {
    const size_t n = CharBytes(*text, i);
    const uint8_t lead = uint8_t((*text)[i]), trail = n == 2 ? uint8_t((*text)[i + 1]) : 0;
    if (n == 2 && lead >= 0xF0 && lead <= 0xF2 && !(lead == 0xF0 && trail == 0xD6)) {
      text->replace(i, 2, kFullBlank);
      any = true;
    } else if (n == 2) {
      mask->replace(i, 2, kFullBlank);
    } else {
      (*mask)[i] = ' ';
    }
    i += n;
  }
  return any;
}

DraftText::DraftText(DraftRast* emitter, const VekDrvJob* job, PrimitiveSink* strokes)
    : r_(emitter), job_(job), strokes_(strokes) {}

ElementView DraftText::WithText(const ElementView& view, const std::string& text, int font) {
  // The element's own record with the text in place of its own (its count
  // too: a full-width part is longer), whatever followed the text kept.
  RecordFields rec(view.record, view.length);
  const int own = std::max(rec.TextLength(kTextCount, kTextMaxBytes), 0);
  const uint8_t* after = view.record + std::min(view.length, kTextOffset + own);
  record_.assign(view.record, view.record + std::min(view.length, kTextOffset));
  record_.resize(kTextOffset, 0);
  const int16_t count = int16_t(std::min<size_t>(text.size(), INT16_MAX));
  std::memcpy(record_.data() + kTextCount, &count, 2);
  record_.insert(record_.end(), text.begin(), text.begin() + count);
  record_.insert(record_.end(), after, view.record + view.length);
  ElementView v = view;
  v.record = record_.data();
  v.length = int(record_.size());
  if (font >= 0 && view.attr) {
    attr_ = *view.attr;
    attr_.value = int16_t(font);
    v.attr = &attr_;
  }
  return v;
}

void DraftText::Strokes(const ElementView& view, const std::string& text, int font) {
  Render_Element(WithText(view, text, font), *strokes_);
}

void DraftText::Lettering(const ElementView& view, const std::string& text, int font) {
  std::string user_part, rest;
  DraftRast_SplitUserFont(text, &user_part, &rest, job_->user_keys);
  if (DraftRast_HasInk(user_part)) {
    // The user font's characters are laid out as font 13 (a half-width
    // element font) or 3.
    UserGlyphs glyphs(&job_->user_font);
    Render_StrokeTextGlyphs(WithText(view, user_part, font), FontTbl_IsHalfWidth(font) ? 13 : 3, glyphs,
                            *strokes_);
  }
  if (DraftRast_HasInk(rest)) Strokes(view, rest, font);
}

void DraftText::Face(const char* face, int number) {
  if (number != kUnknownFace && number == current_face_) return;
  VekPmp_Face(r_->setup.script, face);
  current_face_ = number;
}

void DraftText::Records(const ElementView& view, const std::string& part, int font, int font_kind) {
  VekPmp_FontNumber(r_->setup.script, std::abs(font), std::abs(font_kind));
  // Machines of output class 1 cannot set the user-defined characters: they
  // are stroked after the record, which holds blanks in their place.
  std::string text = part, mask;
  const bool masked = r_->setup.output_class == 1 && DraftRast_MaskChars(&text, &mask);
  RecordLines(view, text);
  if (masked) Strokes(view, mask, -1);
}

void DraftText::RecordLines(const ElementView& view, const std::string& part) {
  RecordFields rec(view.record, view.length);
  const double height = view.attr ? view.attr->size : 0;
  double ratio = 1.0;
  int italic = 0;
  if (view.ext) {
    if (std::isfinite(view.ext->width_ratio) && view.ext->width_ratio > 0) ratio = view.ext->width_ratio;
    italic = view.ext->italic != 0;
  }
  VekPmpScript* s = r_->setup.script;
  const long h = DraftRast_ToPageLength(r_, height);
  VekPmp_CharSize(s, long(Math_RoundHalfAway(double(h) * ratio)), h);
  const int style = italic ? 2 : 0;
  if (style != style_) VekPmp_TextStyle(s, style_ = style);
  const SinkDetail& d = strokes_->detail();
  const int mode = (d.text_mode == 2 ? 1 : 0) | (d.step ? 2 : 0);
  if (mode != mode_) VekPmp_TextMode(s, mode_ = mode);
  long x1, y1, x2, y2;
  const MathPt start = rec.Pt(8), end = rec.Pt(24);
  DraftRast_ToPage(r_, start.x, start.y, &x1, &y1);
  DraftRast_ToPage(r_, end.x, end.y, &x2, &y2);
  if (!r_->setup.rip) {
    VekPmp_Text(s, x1, y1, x2, y2, rec.F64(40), part);
    return;
  }
  // RIP machines take one record per character with the angle 0: the base
  // line is shared out by character widths (a double-byte character is two
  // cells wide).
  int cells = 0;
  for (size_t i = 0; i < part.size(); i += CharBytes(part, i)) cells += int(CharBytes(part, i));
  if (cells == 0) return;
  int at = 0;
  for (size_t i = 0; i < part.size();) {
    const size_t width = CharBytes(part, i);
    const std::string ch = part.substr(i, width);
    const double a = double(at) / cells, b = double(at + int(width)) / cells;
    if (DraftRast_HasInk(ch))
      VekPmp_Text(s, x1 + long(Math_RoundHalfAway((x2 - x1) * a)), y1 + long(Math_RoundHalfAway((y2 - y1) * a)),
                  x1 + long(Math_RoundHalfAway((x2 - x1) * b)), y1 + long(Math_RoundHalfAway((y2 - y1) * b)), 0.0,
                  ch);
    at += int(width);
    i += width;
  }
}

void DraftText::Draw(const ElementView& element, int stroke_only) {
  // Texts in a circle (kind 8), and every text under the one-pen mode's
  // vector-font rule, go out as strokes.
  if (element.kind != 7 || stroke_only || !element.attr || element.attr->kind != kRenderAttrText) {
    Render_Element(element, *strokes_);
    return;
  }
  RecordFields rec(element.record, element.length);
  const int length = rec.TextLength(kTextCount, kTextMaxBytes);
  if (length <= 0) return;
  std::string text(rec.Bytes(kTextOffset), size_t(length));
  // A lead byte without its trail byte is cut off.
  if (Lead(uint8_t(text.back())) && Sjis_ByteKind(text.data(), int(text.size()), int(text.size()) - 1) == 100)
    text.pop_back();
  if (!DraftRast_HasInk(text)) return;
  const int font = element.attr->value;
  const VekPrintCondition* sheet = &job_->sheet;
  strokes_->beginElement(element);  // the element's pen and line type

  if (font >= 100) {
    char face[kFontTblFaceBytes] = {};
    if (element.attr->face[0]) {
      std::strncpy(face, element.attr->face, sizeof face - 1);
      Face(face, kUnknownFace);
      current_face_ = kUnknownFace;
    } else if (FontTbl_Find(font, nullptr, nullptr, face) == 0 && face[0]) {
      Face(face, kUnknownFace);
      current_face_ = kUnknownFace;
    } else {
      Face(kMincho, kMinchoFace);
    }
    Records(element, text, font, 4);
    strokes_->endElement();
    return;
  }
  std::string single_part, double_part;
  DraftRast_SplitHalfFull(text, &single_part, &double_part);
  if (!ModedFont(font)) {
    // Other fonts below 100: the double-byte part, then the single-byte
    // part, in full width in the output program's face.
    for (const std::string* part : {&double_part, &single_part})
      if (DraftRast_HasInk(*part)) Records(element, DraftRast_FullWidth(*part), font, 2);
    strokes_->endElement();
    return;
  }
  ElementView view = element;
  if (font == 98) {
    // Font 98 ends where its text ends: half the height a single-byte
    // character, the height a double-byte one, along the base line (along
    // x when the line has no direction).
    const MathPt start = rec.Pt(8), end = rec.Pt(24);
    double cells = 0;
    for (size_t i = 0; i < text.size(); i += CharBytes(text, i)) cells += double(CharBytes(text, i));
    const double dx = end.x - start.x, dy = end.y - start.y, span = std::hypot(dx, dy);
    const double ux = span > 0 ? dx / span : 1, uy = span > 0 ? dy / span : 0;
    const double reach = cells * (element.attr->size / 2);
    const MathPt fitted{start.x + ux * reach, start.y + uy * reach};
    fitted_.assign(element.record, element.record + element.length);
    std::memcpy(fitted_.data() + 24, &fitted.x, 8);
    std::memcpy(fitted_.data() + 32, &fitted.y, 8);
    view.record = fitted_.data();
  }
  int modes[2] = {0, 0};
  VekPrn_TextPrintMode(sheet, font == 99 ? 98 : font, &modes[0], &modes[1]);
  const std::string* parts[2] = {&single_part, &double_part};
  for (int half = 0; half < 2; ++half) {
    const std::string& part = *parts[half];
    if (!DraftRast_HasInk(part)) continue;
    const int mode = modes[half];
    if (mode == 3) {
      // The user lettering font takes single-byte parts only; fonts 98 and
      // 99 hand it their whole text as fonts 11 and 1.
      if (half == 0)
        Lettering(view, font == 98 || font == 99 ? text : part, font == 98 ? 11 : font == 99 ? 1 : font);
      continue;
    }
    if (mode != 1 && mode != 2 && !(mode & 0x8000)) continue;
    const std::string shown = TurnsFullWidth(font) ? DraftRast_FullWidth(part) : part;
    if (mode == 1) {
      // A single-byte character takes a whole cell in its full-width form
      // unless the font is half-width: only then does the turned text lay
      // out otherwise (and the record holds at most 80 bytes).
      Strokes(view, FontTbl_IsHalfWidth(font) ? shown : part, -1);
    } else if (mode == 2) {
      Face(kMincho, kMinchoFace);
      Records(view, shown, font, mode);
    } else {
      char face[32] = {};
      if (!DraftRast_WinFontName(int16_t(mode), face)) continue;
      Face(face, int16_t(mode));
      Records(view, shown, font, 4);
    }
  }
  strokes_->endElement();
}

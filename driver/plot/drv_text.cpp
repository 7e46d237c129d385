#include "driver/plot/drv_text.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawlib/font_table.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/record_fields.h"
#include "drawlib/render/text_layout.h"
#include "drawlib/str_font.h"
#include "driver/common/draft_fonts.h"
#include "platform/kernel/text.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/sjis.h"
#include "tools/machines/machine_ids.h"

namespace {

constexpr const char* kMincho = "ＭＳ 明朝";
constexpr int kMinchoFace = 0;
constexpr int kUnknownFace = -999;
constexpr int kTextCount = 48;    // kind 7: i16 count at 48,
constexpr int kTextOffset = 50;   // the text at 50
constexpr char kFullBlank[] = "\x81\x40";

// Bytes of the character at i: 2 for a lead byte with a byte after it.
size_t CharBytes(const std::string& text, size_t i) {
  return Kernel_IsLeadByte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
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
    const bool lead = Kernel_IsLeadByte(uint8_t(text[i])) && i + 1 < length;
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

int DraftRast_CountBlanks(const std::string& text, int* single_blanks, int* full_blanks) {
  int characters = 0, single = 0, full = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    if (CharBytes(text, i) == 2) {
      full += uint8_t(text[i]) == 0x81 && uint8_t(text[i + 1]) == 0x40;
      i += 2;
    } else {
      single += text[i] == ' ';
      i += 1;
    }
  }
  if (single_blanks) *single_blanks = single;
  if (full_blanks) *full_blanks = full;
  return characters;
}

namespace {

// Whether a text has a character to print: one that is no blank.
bool HasInk(const std::string& text) {
  int single = 0, full = 0;
  return DraftRast_CountBlanks(text, &single, &full) > single + full;
}

}  // namespace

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

namespace {

// The view with another text (and font number, -1: the element's own) in a
// record and attribute of the writer's.
ElementView WithText(DraftText* t, const ElementView& view, const std::string& text, int font) {
  // The element's own record with the text in place of its own (its count
  // too: a full-width part is longer), whatever followed the text kept.
  RecordFields rec(view.record, view.length);
  const int own = std::max(rec.TextLength(kTextCount, kTextMaxBytes), 0);
  const uint8_t* after = view.record + std::min(view.length, kTextOffset + own);
  t->record.assign(view.record, view.record + std::min(view.length, kTextOffset));
  t->record.resize(kTextOffset, 0);
  const int16_t count = int16_t(std::min<size_t>(text.size(), INT16_MAX));
  std::memcpy(t->record.data() + kTextCount, &count, 2);
  t->record.insert(t->record.end(), text.begin(), text.begin() + count);
  t->record.insert(t->record.end(), after, view.record + view.length);
  ElementView v = view;
  v.record = t->record.data();
  v.length = int(t->record.size());
  if (font >= 0 && view.attr) {
    t->attr = *view.attr;
    t->attr.value = int16_t(font);
    v.attr = &t->attr;
  }
  return v;
}

void Face(DraftText* t, const char* face, int number) {
  if (number != kUnknownFace && number == t->current_face) return;
  VekPmp_Face(t->r->setup.script, face);
  t->current_face = number;
}

// -4, -41 and -42 (on a change) and the record 7 of a text on the base line
// start -> end (drawing units).
void TextLines(DraftText* t, double height, double ratio, int italic, int half_width, MathPt start, MathPt end,
               double angle, const std::string& part) {
  VekPmpScript* s = t->r->setup.script;
  const long h = DraftRast_ToPageLength(t->r, height);
  VekPmp_CharSize(s, long(Math_RoundHalfAway(double(h) * ratio)), h);
  const int style = italic ? 2 : 0;
  if (style != t->style) VekPmp_TextStyle(s, t->style = style);
  const SinkDetail& d = t->strokes->detail();
  const int mode = (d.text_mode == 2 ? 1 : 0) | (d.step ? 2 : 0);
  if (mode != t->mode) VekPmp_TextMode(s, t->mode = mode);
  long x1, y1, x2, y2;
  DraftRast_ToPage(t->r, start.x, start.y, &x1, &y1);
  DraftRast_ToPage(t->r, end.x, end.y, &x2, &y2);
  if (!t->r->setup.rip) {
    VekPmp_Text(s, x1, y1, x2, y2, angle, part);
    return;
  }
  // RIP machines take one record per character with the angle 0.
  DraftRast_TextPieces(
      part, x1, y1, x2, y2, double(h), ratio, half_width,
      [](long cx1, long cy1, long cx2, long cy2, const std::string& ch, void* user) {
        VekPmp_Text(static_cast<VekPmpScript*>(user), cx1, cy1, cx2, cy2, 0.0, ch);
      },
      s);
}

// The same lines of a part of a text element.
void RecordLines(DraftText* t, const ElementView& view, const std::string& part, int font) {
  RecordFields rec(view.record, view.length);
  const double height = view.attr ? view.attr->size : 0;
  double ratio = 1.0;
  int italic = 0;
  if (view.ext) {
    if (std::isfinite(view.ext->width_ratio) && view.ext->width_ratio > 0) ratio = view.ext->width_ratio;
    italic = view.ext->italic != 0;
  }
  TextLines(t, height, ratio, italic, FontTbl_IsHalfWidth(font), rec.Pt(8), rec.Pt(24), rec.F64(40), part);
}

}  // namespace

void DraftRast_GlyphFallback(DraftText* t, const TrueTypeRun& run) {
  if (std::strcmp(run.face, kMincho) == 0) Face(t, kMincho, kMinchoFace);
  else Face(t, run.face, kUnknownFace);
  VekPmp_FontNumber(t->r->setup.script, 0, 2);
  TextLines(t, run.height, run.width_ratio, run.italic, 0, run.start, run.end, 0.0,
            std::string(run.text, size_t(std::max(run.length, 0))));
}

void DraftRast_StrokeText(DraftText* t, const ElementView& view, const std::string& text, int font) {
  Render_Element(WithText(t, view, text, font), *t->strokes);
}

void DraftRast_LetteringText(DraftText* t, const ElementView& view, const std::string& text, int font) {
  std::string user_part, rest;
  DraftRast_SplitUserFont(text, &user_part, &rest, t->job->user_keys);
  if (HasInk(user_part)) {
    // The user font's characters are laid out as font 13 (a half-width
    // element font) or 3.
    UserGlyphs glyphs(&t->job->user_font);
    Render_StrokeTextGlyphs(WithText(t, view, user_part, font), FontTbl_IsHalfWidth(font) ? 13 : 3, glyphs,
                            *t->strokes);
  }
  if (HasInk(rest)) DraftRast_StrokeText(t, view, rest, font);
}

void DraftRast_TextRecords(DraftText* t, const ElementView& view, const std::string& part, int font, int font_kind) {
  VekPmp_FontNumber(t->r->setup.script, std::abs(font), std::abs(font_kind));
  // Machines of output class 1 cannot set the user-defined characters: they
  // are stroked after the record, which holds blanks in their place.
  std::string text = part, mask;
  const bool masked = t->r->setup.output_class == 1 && DraftRast_MaskChars(&text, &mask);
  RecordLines(t, view, text, font);
  if (masked) DraftRast_StrokeText(t, view, mask, -1);
}

void DraftRast_TextPieces(const std::string& text, long x1, long y1, long x2, long y2, double height, double ratio,
                          int half_width, DraftTextPieceFn piece, void* user) {
  // The characters are placed as the text layout places them between the
  // base line's ends (cells of height x ratio, half for a half-width
  // character at angle 0, spread evenly); each piece is its cell's base line.
  TextPlace place;
  Text_PlaceBegin(&place, text.data(), int(text.size()), MathPt{double(x1), double(y1)}, MathPt{double(x2), double(y2)},
                  height, ratio, half_width, 0);
  const MathPt unit = place.unit;
  const double pitch = place.pitch;
  char shown[3];
  MathPt anchor{0, 0};
  double size = 0;
  int half = 0;
  for (size_t i = 0; i < text.size() && Text_PlaceNext(&place, shown, &anchor, &size, &half);) {
    const size_t width = CharBytes(text, i);
    const std::string ch = text.substr(i, width);
    i += width;
    if (!HasInk(ch)) continue;
    const double cell = half ? pitch / 2 : pitch;
    piece(long(Math_RoundHalfAway(anchor.x)), long(Math_RoundHalfAway(anchor.y)),
          long(Math_RoundHalfAway(anchor.x + unit.x * cell)), long(Math_RoundHalfAway(anchor.y + unit.y * cell)), ch,
          user);
  }
}

namespace {

// A text in a circle as the text on its fitted base line (kind 7, character
// angle 0) with the fitted height: the same road as any text of its font.
ElementView CircledAsLine(DraftText* t, const ElementView& circled) {
  MathPt start{0, 0}, end{0, 0};
  double size = 0;
  Render_CircledTextLine(circled, t->strokes->detail().mirror, &start, &end, &size);
  RecordFields rec(circled.record, circled.length);
  const int length = std::max(rec.TextLength(32, 0), 0);
  const int16_t kind = 7, count = int16_t(length);
  const double angle = 0;
  t->circled.assign(circled.record, circled.record + std::min(circled.length, 8));
  t->circled.resize(kTextOffset + length, 0);
  std::memcpy(t->circled.data(), &kind, 2);
  std::memcpy(t->circled.data() + 8, &start, 16);
  std::memcpy(t->circled.data() + 24, &end, 16);
  std::memcpy(t->circled.data() + 40, &angle, 8);
  std::memcpy(t->circled.data() + kTextCount, &count, 2);
  std::memcpy(t->circled.data() + kTextOffset, rec.Bytes(34), size_t(length));
  t->circled_attr = *circled.attr;
  t->circled_attr.size = size;
  ElementView line = circled;
  line.kind = 7;
  line.record = t->circled.data();
  line.length = int(t->circled.size());
  line.attr = &t->circled_attr;
  return line;
}

}  // namespace

void DraftRast_DrawText(DraftText* t, const ElementView& element, int stroke_only) {
  const bool text_attr = element.attr && element.attr->kind == kRenderAttrText;
  // A text in a circle of a TrueType font: the circle as strokes, the text
  // as the records of its face (the stroke writer has no glyphs of a face).
  if (element.kind == 8 && !stroke_only && text_attr && element.attr->value >= 100 &&
      RecordFields(element.record, element.length).Has(34, 0)) {
    Render_Element(element, *t->strokes);
    const SinkDetail& d = t->strokes->detail();
    if (d.show_text && d.truetype) {
      const ElementView line = CircledAsLine(t, element);
      if (line.attr->size > d.text_frame_at) DraftRast_DrawText(t, line, 0);
    }
    return;
  }
  // Other texts in a circle, and every text under the one-pen mode's
  // vector-font rule, go out as strokes.
  if (element.kind != 7 || stroke_only || !text_attr) {
    Render_Element(element, *t->strokes);
    return;
  }
  RecordFields rec(element.record, element.length);
  const int length = rec.TextLength(kTextCount, kTextMaxBytes);
  if (length <= 0) return;
  std::string text(rec.Bytes(kTextOffset), size_t(length));
  // A lead byte without its trail byte is cut off.
  if (Kernel_IsLeadByte(uint8_t(text.back())) && Sjis_ByteKind(text.data(), int(text.size()), int(text.size()) - 1) == 100)
    text.pop_back();
  if (!HasInk(text)) return;
  const int font = element.attr->value;
  const VekPrintCondition* sheet = &t->job->sheet;
  t->strokes->beginElement(element);  // the element's pen and line type

  if (font >= 100) {
    char face[kFontTblFaceBytes] = {};
    if (element.attr->face[0]) {
      std::strncpy(face, element.attr->face, sizeof face - 1);
      Face(t, face, kUnknownFace);
      t->current_face = kUnknownFace;
    } else if (FontTbl_Find(font, nullptr, nullptr, face) == 0 && face[0]) {
      Face(t, face, kUnknownFace);
      t->current_face = kUnknownFace;
    } else {
      Face(t, kMincho, kMinchoFace);
    }
    DraftRast_TextRecords(t, element, text, font, 4);
    t->strokes->endElement();
    return;
  }
  std::string single_part, double_part;
  DraftRast_SplitHalfFull(text, &single_part, &double_part);
  if (!ModedFont(font)) {
    // Other fonts below 100: the double-byte part, then the single-byte
    // part, in the output program's face. Turned full-width as the moded
    // fonts' parts are: a half-width font keeps its half-width characters,
    // which the monitor lays out in half a cell (in full width they
    // overran the base line and the output program packed the characters
    // over each other).
    for (const std::string* part : {&double_part, &single_part})
      if (HasInk(*part))
        DraftRast_TextRecords(t, element, TurnsFullWidth(font) ? DraftRast_FullWidth(*part) : *part, font, 2);
    t->strokes->endElement();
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
    t->fitted.assign(element.record, element.record + element.length);
    std::memcpy(t->fitted.data() + 24, &fitted.x, 8);
    std::memcpy(t->fitted.data() + 32, &fitted.y, 8);
    view.record = t->fitted.data();
  }
  int modes[2] = {0, 0};
  VekPrn_TextPrintMode(sheet, font == 99 ? 98 : font, &modes[0], &modes[1]);
  const std::string* parts[2] = {&single_part, &double_part};
  for (int half = 0; half < 2; ++half) {
    const std::string& part = *parts[half];
    if (!HasInk(part)) continue;
    const int mode = modes[half];
    if (mode == 3) {
      // The user lettering font takes single-byte parts only; fonts 98 and
      // 99 hand it their whole text as fonts 11 and 1.
      if (half == 0)
        DraftRast_LetteringText(t, view, font == 98 || font == 99 ? text : part, font == 98 ? 11 : font == 99 ? 1 : font);
      continue;
    }
    if (mode != 1 && mode != 2 && !(mode & 0x8000)) continue;
    const std::string shown = TurnsFullWidth(font) ? DraftRast_FullWidth(part) : part;
    if (mode == 1) {
      // The stroke fonts draw a single-byte character with the glyph of its
      // full-width form, in a whole cell unless the font is half-width: the
      // turned text draws the very same strokes then. It is handed over only
      // where its cells differ (font 99 marked half-width), as a record holds
      // at most 80 bytes and would cut a turned text of more than 40
      // characters.
      const bool cells_differ = shown != part && FontTbl_IsHalfWidth(font);
      DraftRast_StrokeText(t, view, cells_differ ? shown : part, -1);
    } else if (mode == 2) {
      Face(t, kMincho, kMinchoFace);
      DraftRast_TextRecords(t, view, shown, font, mode);
    } else {
      char face[32] = {};
      if (!DraftRast_WinFontName(int16_t(mode), face)) continue;
      Face(t, face, int16_t(mode));
      DraftRast_TextRecords(t, view, shown, font, 4);
    }
  }
  t->strokes->endElement();
}

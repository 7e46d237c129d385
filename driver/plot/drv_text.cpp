#include "driver/plot/drv_text.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawlib/font_table.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/record_fields.h"
#include "driver/common/draft_fonts.h"
#include "toolframe/geometry/plane.h"
#include "tools/common/machine_ids.h"

namespace {

constexpr const char* kMincho = "ＭＳ 明朝";
constexpr int kMinchoFace = 0;
constexpr int kUnknownFace = -999;
constexpr int kTextOffset = 50;   // kind 7: i16 count at 48, the text at 50

bool Lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A text's font kind handled by the print sheet's modes.
bool ModedFont(int font) {
  return font == 0 || font == 1 || font == 2 || font == 10 || font == 11 || font == 12 || font == 98 ||
         font == 99;
}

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
    if (Lead(uint8_t(text[i])) && i + 1 < text.size()) {
      (*single_part)[i] = char(0x81);
      (*single_part)[i + 1] = char(0x40);
      i += 2;
    } else {
      (*double_part)[i] = ' ';
      i += 1;
    }
  }
}

bool DraftRast_HasInk(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    if (Lead(uint8_t(text[i])) && i + 1 < text.size()) {
      if (!(uint8_t(text[i]) == 0x81 && uint8_t(text[i + 1]) == 0x40)) return true;
      i += 2;
    } else {
      if (text[i] != ' ') return true;
      i += 1;
    }
  }
  return false;
}

DraftText::DraftText(DraftRast* emitter, const VekDrvJob* job, PrimitiveSink* strokes)
    : r_(emitter), job_(job), strokes_(strokes) {}

void DraftText::Strokes(const ElementView& view, const std::string& part) {
  // The drawer draws the element's own record: the part takes the place of
  // the text, byte for byte (both parts keep the text's length).
  std::vector<uint8_t> copy(view.record, view.record + view.length);
  std::memcpy(copy.data() + kTextOffset, part.data(), part.size());
  ElementView v = view;
  v.record = copy.data();
  Render_Element(v, *strokes_);
}

void DraftText::Face(const char* face, int number) {
  if (number != kUnknownFace && number == current_face_) return;
  VekPmp_Face(r_->setup.script, face);
  current_face_ = number;
}

void DraftText::Records(const ElementView& view, const std::string& part, int font, const char* face,
                        int font_kind) {
  (void)face;
  RecordFields rec(view.record, view.length);
  const double height = view.attr ? view.attr->size : 0;
  double ratio = 1.0;
  int italic = 0;
  if (view.ext) {
    if (std::isfinite(view.ext->width_ratio) && view.ext->width_ratio > 0) ratio = view.ext->width_ratio;
    italic = view.ext->italic != 0;
  }
  VekPmpScript* s = r_->setup.script;
  VekPmp_FontNumber(s, std::abs(font), std::abs(font_kind));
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
  for (size_t i = 0; i < part.size(); ++i, ++cells)
    if (Lead(uint8_t(part[i])) && i + 1 < part.size()) ++i, ++cells;
  if (cells == 0) return;
  int at = 0;
  for (size_t i = 0; i < part.size();) {
    const size_t width = Lead(uint8_t(part[i])) && i + 1 < part.size() ? 2 : 1;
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

void DraftText::Draw(const ElementView& view, int stroke_only) {
  RecordFields rec(view.record, view.length);
  // Texts in a circle (kind 8), and every text under the one-pen mode's
  // vector-font rule, go out as strokes.
  if (view.kind != 7 || stroke_only || !view.attr || view.attr->kind != kRenderAttrText) {
    Render_Element(view, *strokes_);
    return;
  }
  const int length = rec.TextLength(48, kTextMaxBytes);
  if (length <= 0) return;
  std::string text(rec.Bytes(kTextOffset), size_t(length));
  // A lead byte without its trail byte is cut off.
  if (Lead(uint8_t(text.back())) && Sjis_ByteKind(text.data(), int(text.size()), int(text.size()) - 1) == 100)
    text.pop_back();
  if (!DraftRast_HasInk(text)) return;
  const int font = view.attr->value;
  const VekPrintCondition* sheet = &job_->sheet;
  strokes_->beginElement(view);  // the element's pen and line type

  if (font >= 100) {
    char face[kFontTblFaceBytes] = {};
    if (view.attr->face[0]) {
      std::strncpy(face, view.attr->face, sizeof face - 1);
      Face(face, kUnknownFace);
      current_face_ = kUnknownFace;
    } else if (FontTbl_Find(font, nullptr, nullptr, face) == 0 && face[0]) {
      Face(face, kUnknownFace);
      current_face_ = kUnknownFace;
    } else {
      Face(kMincho, kMinchoFace);
    }
    Records(view, text, font, face, 4);
    strokes_->endElement();
    return;
  }
  std::string single_part, double_part;
  DraftRast_SplitHalfFull(text, &single_part, &double_part);
  if (!ModedFont(font)) {
    // Other fonts below 100: the double-byte part, then the single-byte
    // part, in the output program's face.
    for (const std::string* part : {&double_part, &single_part})
      if (DraftRast_HasInk(*part)) Records(view, *part, font, nullptr, 2);
    strokes_->endElement();
    return;
  }
  int modes[2] = {0, 0};
  VekPrn_TextPrintMode(sheet, font == 99 ? 98 : font, &modes[0], &modes[1]);
  const std::string* parts[2] = {&single_part, &double_part};
  for (int half = 0; half < 2; ++half) {
    const std::string& part = *parts[half];
    if (!DraftRast_HasInk(part)) continue;
    const int mode = modes[half];
    if (mode == 1 || (mode == 3 && half == 0)) {
      // Vector fonts (the user lettering font draws as the element's own
      // stroke font here).
      Strokes(view, part);
    } else if (mode == 2) {
      Face(kMincho, kMinchoFace);
      Records(view, part, font, kMincho, mode);
    } else if (mode & 0x8000) {
      char face[32] = {};
      if (!DraftRast_WinFontName(int16_t(mode), face)) continue;
      Face(face, int16_t(mode));
      Records(view, part, font, face, 4);
    }
  }
  strokes_->endElement();
}

// Text elements (kinds 7 and 8): frames of small texts, TrueType runs and
// stroke-font glyphs laid along the base line.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "drawlib/font_table.h"
#include "drawlib/geometry/curves.h"
#include "drawlib/render/drawers_internal.h"
#include "drawlib/render/text_layout.h"
#include "drawlib/str_font.h"
#include "platform/kernel/text.h"

namespace {

MathPt Plus(MathPt a, MathPt v, double k) { return {a.x + v.x * k, a.y + v.y * k}; }

// The text's "up": left of the base line, right of it in a mirrored drawing.
MathPt UpOf(MathPt u, int mirror) { return mirror ? MathPt{u.y, -u.x} : MathPt{-u.y, u.x}; }

void DrawFrame(PrimitiveSink& sink, MathPt start, MathPt end, double height) {
  const SinkDetail& d = sink.detail();
  double dx = end.x - start.x, dy = end.y - start.y;
  double angle = Math_Angle2Pi(dx, dy);
  MathPt u{std::cos(angle), std::sin(angle)};
  // Nearly axis-parallel base lines give a true rectangle.
  if (std::fabs(dy) <= d.pixel) {
    end.y = start.y;
    u = {dx < 0 ? -1.0 : 1.0, 0};
  } else if (std::fabs(dx) <= d.pixel) {
    end.x = start.x;
    u = {0, dy < 0 ? -1.0 : 1.0};
  }
  MathPt up = UpOf(u, d.mirror);
  sink.moveTo(start);
  sink.lineTo(end);
  sink.lineTo(Plus(end, up, height));
  sink.lineTo(Plus(start, up, height));
  sink.lineTo(start);
}

// The face of characters the stroke fonts lack.
constexpr const char* kFallbackFace = "ＭＳ 明朝";

// Whether the fallback's face sets a character the stroke fonts lack: a
// two-byte code that the code page maps to a character. That takes in the
// extensions of NEC and IBM (NEC row 13's ①, Ⅰ and ㈱ among them), which
// the face carries as the code page's own faces do, so that the monitor
// draws them as the printed page does. The user area maps into the
// private use area, which no face carries, and codes the code page leaves
// undefined have no character: both stay boxes.
bool FallbackSets(const char* ch) {
  if (!Kernel_IsLeadByte(static_cast<unsigned char>(ch[0])) || static_cast<unsigned char>(ch[1]) < 0x40) return false;
  const std::optional<std::string> utf8 = Kernel_Cp932ToUtf8(std::string_view(ch, 2));
  if (!utf8 || utf8->size() < 2) return false;
  // The private use area U+E000..U+F8FF: EE xx xx, or EF 80..A3 xx.
  const unsigned char first = static_cast<unsigned char>((*utf8)[0]), second = static_cast<unsigned char>((*utf8)[1]);
  return !(first == 0xEE || (first == 0xEF && second <= 0xA3));
}

int StrokeKind(int font) {
  int kind = FontTbl_StrFontKind(FontTbl_Class(font), 0);
  return kind >= 0 && kind < kStrFontKinds ? kind : kStrFontKanji;
}

// Glyphs from the stroke fonts, or from the caller's glyphs when given.
void DrawStrokeText(PrimitiveSink& sink, const char* text, int length, MathPt start, MathPt end,
                    double height, double ratio, double char_angle, int italic, int font,
                    StrokeGlyphs* glyphs = nullptr) {
  const SinkDetail& d = sink.detail();
  const int kind = StrokeKind(font);
  TextPlace place;
  Text_PlaceBeginByFont(&place, text, length, start, end, height, ratio, font);
  const MathPt u = place.unit, up = UpOf(u, d.mirror);
  // The character's own turn; in a mirrored drawing it turns the other way.
  const double turn = d.mirror ? -char_angle : char_angle;
  const double c = std::cos(turn), s = std::sin(turn);
  const MathPt uc{u.x * c - u.y * s, u.x * s + u.y * c};
  const MathPt upc{up.x * c - up.y * s, up.x * s + up.y * c};
  char ch[3];
  MathPt anchor{0, 0};
  double size = 0;
  for (int at = place.position; Text_PlaceNextByFont(&place, ch, &anchor, &size, nullptr); at = place.position) {
    const double width = size * ratio;
    const MathPt centre = Plus(Plus(anchor, u, width / 2), up, height / 2);
    if (glyphs) {
      glyphs->Begin(place.text.data() + at, place.position - at);
    } else {
      StrFont_DrawGlyph(kind, ch);
      StrFontGlyphInfo info;
      StrFont_LastGlyph(&info);
      if (info.box && StrFont_SetLoaded(info.set) && d.truetype && FallbackSets(ch)) {
        // A character of the set that the stroke fonts lack: the TrueType
        // fallback's glyph on the cell's base line, not an empty box.
        TrueTypeRun run;
        run.start = anchor;
        run.end = Plus(anchor, u, width);
        run.height = height;
        run.width_ratio = ratio;
        run.italic = italic;
        run.face = kFallbackFace;
        run.text = ch;
        run.length = 2;
        sink.glyphFallback(run);
        continue;
      }
    }
    int pen = 0;
    double x = 0, y = 0;
    while (glyphs ? glyphs->Next(&pen, &x, &y) : StrFont_NextStroke(&pen, &x, &y) != 0) {
      MathPt p = Plus(Plus(centre, uc, (x - 0.5) * width), upc, (y - 0.5) * height);
      if (italic) p = Plus(p, uc, Text_Italic(y * height));
      if (pen == kStrFontPenDraw) sink.lineTo(p);
      else sink.moveTo(p);
    }
  }
}

}  // namespace

void Render_StrokeTextGlyphs(const ElementView& view, int font, StrokeGlyphs& glyphs, PrimitiveSink& sink) {
  RecordFields rec(view.record, view.length);
  if (view.kind != 7 || !rec.Has(50, 0) || !view.attr || view.attr->kind != kRenderAttrText) return;
  const double height = view.attr->size;
  double ratio = 1.0;
  int italic = 0;
  if (view.ext) {
    if (std::isfinite(view.ext->width_ratio) && view.ext->width_ratio > 0) ratio = view.ext->width_ratio;
    italic = view.ext->italic != 0;
  }
  const MathPt start = rec.Pt(8), end = rec.Pt(24);
  const double char_angle = rec.F64(40);
  if (!std::isfinite(height) || !std::isfinite(char_angle) || !std::isfinite(start.x) || !std::isfinite(start.y) ||
      !std::isfinite(end.x) || !std::isfinite(end.y) || height <= 0)
    return;
  DrawStrokeText(sink, rec.Bytes(50), rec.TextLength(48, kTextMaxBytes), start, end, height, ratio, char_angle,
                 italic, font, &glyphs);
}

void Render_CircledTextLine(const ElementView& view, int mirror, MathPt* start, MathPt* end, double* size) {
  RecordFields rec(view.record, view.length);
  int font = 0;
  double diameter = 0;
  if (view.attr && view.attr->kind == kRenderAttrText) font = view.attr->value, diameter = view.attr->size;
  const MathPt centre = rec.Pt(8);
  const double angle = rec.F64(24);
  const char* text = rec.Bytes(34);
  const int length = rec.TextLength(32, 0);
  if (view.ext) Text_FitInCircle(text, length, centre, diameter, angle, 0, start, end, size);
  else Text_FitInCircleByFont(text, length, centre, diameter, angle, font, start, end, size);
  if (mirror) {
    // The fitted base line sits below the centre on the text's own side.
    MathPt u{std::cos(angle), std::sin(angle)}, left{-u.y, u.x};
    *start = Plus(*start, left, *size);
    *end = Plus(*end, left, *size);
  }
}

void Render_Text(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink) {
  const SinkDetail& d = sink.detail();
  int font = 0;
  double height = 0;
  if (view.attr && view.attr->kind == kRenderAttrText) font = view.attr->value, height = view.attr->size;
  double ratio = 1.0;
  int italic = 0;
  if (view.ext) {
    if (std::isfinite(view.ext->width_ratio) && view.ext->width_ratio > 0)
      ratio = view.ext->width_ratio;
    italic = view.ext->italic != 0;
  }
  MathPt start, end;
  double char_angle = 0;
  const char* text;
  int length;
  if (view.kind == 7) {
    start = rec.Pt(8);
    end = rec.Pt(24);
    char_angle = rec.F64(40);
    length = rec.TextLength(48, kTextMaxBytes);
    text = rec.Bytes(50);
  } else {
    length = rec.TextLength(32, 0);
    text = rec.Bytes(34);
    sink.circle(rec.Pt(8), height / 2);
    Render_CircledTextLine(view, d.mirror, &start, &end, &height);
  }
  if (!std::isfinite(height) || !std::isfinite(char_angle) || !std::isfinite(start.x) ||
      !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y) || height <= 0)
    return;
  if (!d.show_text || height <= d.text_frame_at) {
    DrawFrame(sink, start, end, height);
    return;
  }
  if (font >= 100 && d.truetype) {
    char face[kFontTblFaceBytes] = {};
    bool known = FontTbl_Find(font, nullptr, nullptr, face) == 0;
    if (view.ext && view.attr && view.attr->face[0]) {
      std::memcpy(face, view.attr->face, sizeof view.attr->face);
      face[sizeof view.attr->face] = '\0';
      known = true;
    }
    if (known) {
      TrueTypeRun run;
      run.start = start;
      run.end = end;
      run.height = height;
      run.width_ratio = ratio;
      run.italic = italic;
      run.extended = view.ext != nullptr;
      run.face = face;
      run.text = text;
      run.length = length;
      sink.trueTypeText(run);
      return;
    }
  }
  DrawStrokeText(sink, text, length, start, end, height, ratio, char_angle, italic, font);
}

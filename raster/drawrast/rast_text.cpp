// Texts of the raster stage: box mode, which characters are TrueType
// characters, their two pieces as text records, and the rest as strokes of
// the stroke fonts laid out by the renderer.
#include <cmath>
#include <cstring>
#include <string>

#include "drawlib/font_table.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/record_fields.h"
#include "platform/kernel/text.h"
#include "raster/drawrast/drawrast_run.h"

namespace {

constexpr const char* kFullBlank = "\x81\x40";  // "　"

// Bytes of the character at i: 2 for a lead byte with its trail byte.
size_t CharBytes(const std::string& text, size_t i) {
  return Kernel_IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Whether a text holds anything but blanks of either width.
bool Ink(const std::string& text) {
  for (size_t i = 0; i < text.size(); i += CharBytes(text, i))
    if (text[i] != ' ' && text.compare(i, 2, kFullBlank) != 0) return true;
  return false;
}

// Which characters are TrueType characters, and in which faces.
struct TrueTypeChoice {
  bool half = false, full = false;
  char half_face[kFontTblFaceBytes] = {};
  char full_face[kFontTblFaceBytes] = {};
};

TrueTypeChoice Choose(const VekPrintCondition* sheet, int font) {
  TrueTypeChoice c;
  if (font >= 100) {
    // Every character, in the table's face; a number the table lacks has an
    // empty face and its characters are written neither way.
    c.half = c.full = true;
    char face[kFontTblFaceBytes] = {};
    if (FontTbl_Find(font, nullptr, nullptr, face) != 0) face[0] = '\0';
    std::memcpy(c.half_face, face, sizeof face);
    std::memcpy(c.full_face, face, sizeof face);
    return c;
  }
  const bool moded = font == 0 || font == 1 || font == 2 || font == 10 || font == 11 || font == 12 || font == 99;
  int single = 0, dual = 0;
  if (!moded || !VekPrn_TextPrintMode(sheet, font, &single, &dual)) return c;
  char face[32] = {};
  if (int16_t(single) < 0) {
    c.half = true;
    if (DraftRast_WinFontName(int16_t(single), face)) std::memcpy(c.half_face, face, sizeof face);
  }
  if (int16_t(dual) < 0) {
    c.full = true;
    std::memset(face, 0, sizeof face);
    if (DraftRast_WinFontName(int16_t(dual), face)) std::memcpy(c.full_face, face, sizeof face);
  }
  return c;
}

// The element's text as a kind-7 record on the given base line (the
// circled text's fitted line), with another text.
ElementView AsLineText(const ElementView& view, MathPt start, MathPt end, double angle, const std::string& text,
                       std::vector<uint8_t>* record) {
  record->assign(50 + text.size(), 0);
  std::memcpy(record->data(), view.record, size_t(std::min(view.length, 8)));
  const int16_t kind = 7, count = int16_t(text.size());
  std::memcpy(record->data(), &kind, 2);
  std::memcpy(record->data() + 8, &start, 16);
  std::memcpy(record->data() + 24, &end, 16);
  std::memcpy(record->data() + 40, &angle, 8);
  std::memcpy(record->data() + 48, &count, 2);
  std::memcpy(record->data() + 50, text.data(), text.size());
  ElementView v = view;
  v.kind = 7;
  v.record = record->data();
  v.length = int(record->size());
  return v;
}

}  // namespace

namespace {

// A text element's base line, size and characters; false when it has
// nothing to write. A circled text's line is the one fitted into its circle.
struct TextLine {
  MathPt start{0, 0}, end{0, 0};
  double size = 0;
  double char_angle = 0;
  std::string text;
};

bool ReadTextLine(const ElementView& view, TextLine* line) {
  RecordFields rec(view.record, view.length);
  if (rec.length() < (view.kind == 7 ? 50 : 34)) return false;
  const RenderAttr* attr = view.attr && view.attr->kind == kRenderAttrText ? view.attr : nullptr;
  line->size = attr ? attr->size : 0;
  if (view.kind == 7) {
    line->start = rec.Pt(8);
    line->end = rec.Pt(24);
    line->char_angle = rec.F64(40);
    line->text.assign(rec.Bytes(50), size_t(rec.TextLength(48, kTextMaxBytes)));
  } else {
    line->text.assign(rec.Bytes(34), size_t(rec.TextLength(32, 0)));
    Render_CircledTextLine(view, 0, &line->start, &line->end, &line->size);
  }
  // "%s" ends at a zero byte, and so does every reader of the text.
  if (const size_t zero = line->text.find('\0'); zero != std::string::npos) line->text.resize(zero);
  return !line->text.empty() && std::isfinite(line->size);
}

int FontOf(const ElementView& view) {
  return view.attr && view.attr->kind == kRenderAttrText ? view.attr->value : 0;
}

// Writes the TrueType pieces of the text (only in plain mode unless
// any_mode) and gives the text left for the stroke fonts, its TrueType
// characters turned to blanks.
std::string WritePieces(DrawRastRun* run, const ElementView& view, const TextLine& line, bool any_mode) {
  const int font = FontOf(view);
  const TrueTypeChoice tt = Choose(run->sheet, font);
  if (!tt.half && !tt.full) return line.text;
  const std::string& text = line.text;
  const double size = line.size;
  std::string strokes, half_piece, full_piece;
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharBytes(text, i);
    const std::string ch = text.substr(i, n);
    const bool full = n == 2;
    half_piece += full ? kFullBlank : (tt.half ? ch : " ");
    full_piece += full ? (tt.full ? ch : kFullBlank) : " ";
    const bool is_tt = full ? tt.full : tt.half;
    strokes += is_tt ? (full ? kFullBlank : " ") : ch;
    i += n;
  }
  double half_width = size;
  if (!FontTbl_IsHalfWidth(font)) {
    // Half-width characters of a full-width font take two cells of the
    // character size, so the pieces line up with blanks of the other width.
    half_width = 2 * size;
    std::string h, f;
    for (size_t i = 0; i < half_piece.size();) {
      const size_t n = CharBytes(half_piece, i);
      h += half_piece.compare(i, n, kFullBlank) == 0 ? std::string(" ") : half_piece.substr(i, n);
      i += n;
    }
    for (size_t i = 0; i < full_piece.size();) {
      const size_t n = CharBytes(full_piece, i);
      f += full_piece.compare(i, n, " ") == 0 ? std::string(kFullBlank) : full_piece.substr(i, n);
      i += n;
    }
    half_piece = h;
    full_piece = f;
  }
  const double angle = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
  const long style = view.ext && view.ext->italic ? 2 : 0;
  struct {
    const std::string* text;
    const char* face;
    double width;
  } pieces[2] = {{&half_piece, tt.half_face, half_width}, {&full_piece, tt.full_face, size}};
  for (const auto& p : pieces) {
    // Outside plain mode the rasteriser sets no TrueType texts; a piece of
    // blanks alone sets nothing.
    if (!(any_mode || run->plain == 1) || !p.face[0] || !(p.width > 0.00001) || !(size > 0.00001) || !Ink(*p.text))
      continue;
    DrawRastTtPiece piece;
    piece.face = p.face;
    piece.width = p.width;
    piece.height = size;
    piece.style = style;
    piece.mode = run->text_mode;
    piece.start = line.start;
    piece.end = line.end;
    piece.angle = std::isfinite(angle) ? angle : 0;
    piece.text = *p.text;
    DraftRast_EmitTtText(run->w, piece);
  }
  return strokes;
}

}  // namespace

void DrawRast_Text(DrawRastRun* run, RastSink& sink, const ElementView& view, bool box) {
  if (box) {
    // The frame of the text (and a circled text's circle) from the drawer.
    SinkDetail& d = sink.Detail();
    const int show = d.show_text;
    d.show_text = 0;
    Render_Element(view, sink);
    d.show_text = show;
    return;
  }
  RecordFields rec(view.record, view.length);
  if (rec.length() < (view.kind == 7 ? 50 : 34)) return;
  sink.beginElement(view);
  if (view.kind == 8) {
    const RenderAttr* attr = view.attr && view.attr->kind == kRenderAttrText ? view.attr : nullptr;
    DraftRast_EmitCircle(run->w, rec.Pt(8), (attr ? attr->size : 0) / 2);
  }
  TextLine line;
  if (!ReadTextLine(view, &line)) return;
  const std::string strokes = WritePieces(run, view, line, false);
  // The other characters as strokes; TrueType characters are blanks there.
  // The renderer's layout places half-width characters itself (their
  // full-width form would double the bytes past the record's 80).
  if (!Ink(strokes)) return;
  std::vector<uint8_t> record;
  const RenderAttr* attr = view.attr && view.attr->kind == kRenderAttrText ? view.attr : nullptr;
  RenderAttr fitted = attr ? *attr : RenderAttr{};
  fitted.size = line.size;
  ElementView v = AsLineText(view, line.start, line.end, view.kind == 7 ? line.char_angle : 0, strokes, &record);
  if (attr) v.attr = &fitted;
  sink.SetQuietBegin(true);
  Render_Element(v, sink);
  sink.SetQuietBegin(false);
}

void DrawRast_TrueTypeText(DrawRastRun* run, const ElementView& view) {
  TextLine line;
  if (ReadTextLine(view, &line)) WritePieces(run, view, line, true);
}

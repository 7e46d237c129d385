/*
 * Lays TrueType texts out and writes them on a device context. Characters splits the text into
 * one- or two-byte characters, and Measure sizes each one with a temporary font selected into the
 * DC. The two layout functions turn those widths into a TextPlacement of anchored pieces, which
 * Text_NextPlacedChar hands out in order. Text_OutTrueType shifts the base line for the device's y
 * direction, lays the text out, creates a turned font and writes each piece, then restores the
 * DC's font and alignment. MonDraw_TextOutFont takes its face from Text_MakeLogFont only in text
 * mode 2 with the STEP flag set.
 */
#include "drawlib/render/text_truetype.h"

#include <cmath>
#include <cstring>

#include "drawlib/gdi_draw.h"
#include "drawlib/render/text_layout.h"
#include "drawlib/win_fonts.h"
#include "platform/kernel/text.h"

namespace {

std::vector<std::string> Characters(const char* text, int length) {
  std::vector<std::string> out;
  for (int pos = 0; pos < length;) {
    // A lead byte with no trail byte left in `length` is taken as a one-byte character.
    int n = Kernel_IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < length ? 2 : 1;
    out.emplace_back(text + pos, n);
    pos += n;
  }
  return out;
}

// Widths of the characters in a font of the face, measured at 100 or more
// (sizes below are scaled up by tens) and scaled back. False when the face
// is unknown.
bool Measure(HDC dc, const char* face, const std::vector<std::string>& chars, double size,
             double width, std::vector<double>* widths) {
  double k = 1;
  while (size * k < 100) k *= 10;
  HFONT font = Font_Create(face, int(Math_RoundHalfAway(width * k)),
                           int(Math_RoundHalfAway(size * k)), 0, FW_NORMAL, 0, 0, 0);
  // If Font_Create fails, nothing is measured and widths stays empty.
  if (!font) return false;
  HGDIOBJ old = SelectObject(dc, font);
  for (const std::string& c : chars) {
    SIZE ext{0, 0};
    GetTextExtentPoint32A(dc, c.data(), int(c.size()), &ext);
    widths->push_back(ext.cx / k);
  }
  // The previous object is put back before the font is deleted, so the DC never holds a deleted
  // font.
  SelectObject(dc, old);
  DeleteObject(font);
  return true;
}

MathPt UnitOf(MathPt start, MathPt end, double* distance) {
  double dx = end.x - start.x, dy = end.y - start.y;
  *distance = std::hypot(dx, dy);
  // A zero-length base line falls back to the +x direction.
  return *distance > 0 ? MathPt{dx / *distance, dy / *distance} : MathPt{1, 0};
}

}  // namespace

int Text_LayoutTT(HDC dc, const char* face, const char* text, int length, double size,
                  double width, MathPt start, MathPt end, TextPlacement* out) {
  *out = TextPlacement{};
  if (!text) return kTextErrNoText;
  // Sizes that are not numbers or are too small are rejected before any font is created.
  if (!std::isfinite(size) || size <= 0.00001) return kTextErrSize;
  std::vector<std::string> chars = Characters(text, length);
  if (chars.empty()) return kTextErrNoChars;
  std::vector<double> widths;
  if (!face || !Measure(dc, face, chars, size, std::isfinite(width) ? width : 0, &widths))
    return kTextErrNoFace;
  double total = 0;
  for (double w : widths) total += w;
  double distance = 0;
  MathPt u = UnitOf(start, end, &distance);
  // The distance the widths leave over is shared among the gaps, and it may be negative. Widths
  // 10, 10, 10 over 50 give a gap of 10 and anchors at 0, 20 and 40; a single character gets no
  // gap.
  double gap = chars.size() > 1 ? (distance - total) / double(chars.size() - 1) : 0;
  double along = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    out->pieces.push_back({chars[i], {start.x + u.x * along, start.y + u.y * along}, widths[i]});
    along += widths[i] + gap;
  }
  return 0;
}

int Text_LayoutSpread(HDC dc, const char* face, const char* text, int length, double size,
                      MathPt start, MathPt end, TextPlacement* out) {
  *out = TextPlacement{};
  if (!text) return kSpreadErrNoText;
  if (!std::isfinite(size) || size <= 0.00001) return kSpreadErrSize;
  std::vector<std::string> chars = Characters(text, length);
  if (chars.empty()) return kSpreadErrEmpty;
  std::vector<double> widths;
  if (!face || !Measure(dc, face, chars, size, 0, &widths)) return kSpreadErrNoFace;
  double distance = 0;
  MathPt u = UnitOf(start, end, &distance);
  // Each character gets a cell of distance / n and is centred in it. With distance 30, 3
  // characters and width 6, the second anchor is at 10 + 2 = 12.
  double cell = distance / double(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    double along = i * cell + (cell - widths[i]) / 2;
    out->pieces.push_back({chars[i], {start.x + u.x * along, start.y + u.y * along}, widths[i]});
  }
  return 0;
}

int Text_Layout(HDC dc, const char* face, const char* text, int length, double size,
                double width, MathPt start, MathPt end, TextPlacement* out) {
  return Text_LayoutTT(dc, face, text, length, size, width, start, end, out);
}

int Text_NextPlacedChar(TextPlacement* placement, TextPiece* out) {
  // After the last piece the placement is cleared, and `next` starts again at 0.
  if (placement->next >= placement->pieces.size()) {
    *placement = TextPlacement{};
    return 0;
  }
  *out = placement->pieces[placement->next++];
  return 1;
}

int Text_MakeLogFont(const char* face, double height, double ratio, int italic, double angle,
                     LOGFONTA* out) {
  // Outside text mode 2 with STEP set, `out` is left untouched.
  if (Text_Mode() != 2 || !Text_Step()) return 0;
  LOGFONTA lf{};
  // A null face or one that Font_FindFace rejects falls back to the fixed face name.
  if (!face || Font_FindFace(face, &lf) != 0) Font_FindFace("ＭＳ ゴシック", &lf);
  lf.lfHeight = LONG(Math_RoundHalfAway(height));
  lf.lfWidth = LONG(Math_RoundHalfAway(height * ratio));
  lf.lfItalic = italic ? 1 : 0;
  // Escapement is given in tenths of a degree, so pi/2 gives 900; fmod keeps the sign of negative
  // angles.
  double tenths = std::round(std::fmod(angle * 180 / M_PI, 360.0) * 10);
  lf.lfEscapement = lf.lfOrientation = std::isfinite(tenths) ? LONG(tenths) : 0;
  *out = lf;
  return 1;
}

int Text_OutTrueType(HDC dc, const char* face, int italic, const char* text, int length,
                     MathPt start, MathPt end, double height, double width) {
  double dx = end.x - start.x, dy = end.y - start.y;
  int y_up = Gdi_IsYAxisUp(dc);
  // The angle as seen: y grows downwards on a device.
  double angle = y_up ? std::atan2(dy, dx) : std::atan2(-dy, dx);
  if (!y_up) {
    // Characters hang from their top-left corner: one height above the base.
    MathPt up{-std::sin(angle) * height, -std::cos(angle) * height};
    start = {start.x + up.x, start.y + up.y};
    end = {end.x + up.x, end.y + up.y};
  }
  TextPlacement placement;
  // Measuring and drawing both use this face, this height and width / 2, so the laid-out widths
  // come from the same font metrics.
  int rc = Text_Layout(dc, face, text, length, height, width / 2, start, end, &placement);
  if (rc != 0) return rc;
  HFONT font = Font_Create(face, int(Math_RoundHalfAway(width / 2)),
                           int(Math_RoundHalfAway(height)), angle, FW_NORMAL, italic, 0, 0);
  if (!font) return kTextErrNoFace;
  HGDIOBJ old_font = SelectObject(dc, font);
  // Top-left alignment makes each piece's anchor its cell's top-left corner, matching the base
  // line raised one height.
  UINT old_align = SetTextAlign(dc, TA_TOP | TA_LEFT);
  TextPiece piece;
  while (Text_NextPlacedChar(&placement, &piece)) {
    MathPt at = piece.anchor;
    // On a y-up DC the base line is not moved beforehand; each anchor is moved one height along
    // the base line's left normal instead.
    if (y_up) at = {at.x - std::sin(angle) * height, at.y + std::cos(angle) * height};
    TextOutA(dc, int(Math_RoundHalfAway(at.x)), int(Math_RoundHalfAway(at.y)), piece.text.data(),
             int(piece.text.size()));
  }
  SetTextAlign(dc, old_align);
  SelectObject(dc, old_font);
  DeleteObject(font);
  return 0;
}

int MonDraw_TextOutFont(HDC dc, const char* face, const char* text, int length, MathPt start,
                        MathPt end, double height, double ratio, int italic, int extended) {
  (void)extended;
  LOGFONTA lf{};
  char chosen[LF_FACESIZE + 1] = {};
  // The caller's face is the default and is replaced by the log font's face name, at most
  // LF_FACESIZE characters, only when Text_MakeLogFont returns 1.
  std::snprintf(chosen, sizeof chosen, "%s", face ? face : "");
  if (Text_MakeLogFont(face, height, ratio, italic, 0, &lf))
    std::snprintf(chosen, sizeof chosen, "%.*s", LF_FACESIZE, lf.lfFaceName);
  // The width height * ratio is halved inside Text_OutTrueType for both measuring and drawing.
  return Text_OutTrueType(dc, chosen, italic, text, length, start, end, height, height * ratio);
}

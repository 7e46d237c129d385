/*
 * Lays out drawing texts counted in half- and full-width characters. CharAt gives each character's
 * byte count and width, and Text_CountChars builds on it. Text_Length and Text_SpreadPitch work
 * from those counts. Text_PlaceBegin fills a TextPlace, which Text_PlaceNext then consumes one
 * character at a time and resets after the last. The text mode and STEP flag live in file-level
 * globals behind the Text_SetMode family.
 */
#include "drawlib/render/text_layout.h"

#include <cmath>
#include <cstdio>

#include "drawlib/font_table.h"
#include "drawlib/geometry/curves.h"
#include "toolframe/sjis.h"
#include "platform/kernel/text.h"

namespace {

// Text mode read back by Text_Mode; 2 until Text_SetMode changes it.
int g_mode = 2;
int g_step = 0;

// Bytes of the character at `pos` (1 or 2) and whether it is full-width.
int CharAt(const char* text, int length, int pos, int* full) {
  unsigned char b = static_cast<unsigned char>(text[pos]);
  // A lead byte starts a two-byte character only when its trail byte lies inside `length`; a lone
  // lead byte at the end counts as one half-width byte.
  if (Kernel_IsLeadByte(b) && pos + 1 < length) {
    int code = (b << 8) | static_cast<unsigned char>(text[pos + 1]);
    *full = Kernel_IsFullWidthCode(static_cast<unsigned>(code));
    return 2;
  }
  *full = 0;
  return 1;
}

// Takes any finite angle into [0, 2pi), so -pi/2 becomes 3pi/2; a non-finite angle gives 0.
double Normalise(double angle) {
  if (!std::isfinite(angle)) return 0;
  if (angle < 0 && angle >= -0.00001) return 0;
  angle = std::fmod(angle, 2 * M_PI);
  if (angle < 0) angle += 2 * M_PI;
  return angle;
}

// Angles within 0.00001 of 0 or 2pi count as horizontal; only there do half-width characters take
// half a pitch.
bool IsZeroAngle(double angle) { return angle < 0.00001 || angle > 2 * M_PI - 0.00001; }

}  // namespace

void Text_SetMode(int mode) { g_mode = mode; }
int Text_Mode() { return g_mode; }
void Text_SetStep(int step) { g_step = step; }
int Text_Step() { return g_step; }

void Text_CountChars(const char* text, int length, int* half, int* full) {
  int n = 0, m = 0;
  for (int pos = 0; text && pos < length;) {
    int is_full = 0;
    pos += CharAt(text, length, pos, &is_full);
    (is_full ? m : n)++;
  }
  *half = n;
  *full = m;
}

double Text_Length(const char* text, int length, double pitch, double angle, int half_width) {
  int n = 0, m = 0;
  Text_CountChars(text, length, &n, &m);
  // For example, "ABC" at pitch 10 in a half-width font gives 15 at angle 0 and 30 at 0.5 radians.
  if (half_width && IsZeroAngle(Normalise(angle))) return n * pitch / 2 + m * pitch;
  return (n + m) * pitch;
}

void Text_SpreadPitch(const char* text, int length, MathPt start, MathPt end, double pitch,
                      int half_width, double* spacing, double* spacing_x, double* spacing_y) {
  int n = 0, m = 0;
  Text_CountChars(text, length, &n, &m);
  *spacing = *spacing_x = *spacing_y = 0;
  // With fewer than two characters there is no gap to spread over, so all three outputs stay 0.
  if (n + m < 2) return;
  double dx = end.x - start.x, dy = end.y - start.y;
  double angle = Math_Angle2Pi(dx, dy);
  // The spacing is (distance - text length) / gaps. For "ABC" at pitch 10 from (0,0) to (0,50),
  // the angle is not 0, so the length is 30 and the spacing is (50 - 30) / 2 = 10, all of it in y.
  double d = std::hypot(dx, dy);
  *spacing = (d - Text_Length(text, length, pitch, angle, half_width)) / (n + m - 1);
  *spacing_x = *spacing * std::cos(angle);
  *spacing_y = *spacing * std::sin(angle);
}

void Text_SpreadPitchByFont(const char* text, int length, MathPt start, MathPt end,
                            double pitch, int font, double* spacing, double* spacing_x,
                            double* spacing_y) {
  Text_SpreadPitch(text, length, start, end, pitch, FontTbl_IsHalfWidth(font), spacing, spacing_x,
                   spacing_y);
}

void Text_FitInCircle(const char* text, int length, MathPt centre, double diameter,
                      double angle, int half_width, MathPt* start, MathPt* end, double* size) {
  int n = 0, m = 0;
  Text_CountChars(text, length, &n, &m);
  double chars = n + m;
  // o is the mean cell width in pitches, with half-width characters counting half; 2 half- and 2
  // full-width characters give 1 - 2/8 = 0.75.
  double o = half_width && chars > 0 ? 1 - n / (2 * chars) : 1;
  // With o = 1 the c*h by h text box has a diagonal of 0.75 times the diameter; 4 characters in
  // diameter 10 give h = 0.75*sqrt(100/17).
  double h = 0.75 * std::sqrt(diameter * diameter / (o * (o * chars * chars + 1)));
  double half_length = o * chars * h / 2;
  MathPt u{std::cos(angle), std::sin(angle)}, nrm{-u.y, u.x};
  // The base line lies half a size below the centre along the normal, which centres the text box
  // on the circle.
  MathPt base{centre.x - nrm.x * h / 2, centre.y - nrm.y * h / 2};
  *start = {base.x - u.x * half_length, base.y - u.y * half_length};
  *end = {base.x + u.x * half_length, base.y + u.y * half_length};
  *size = h;
}

void Text_FitInCircleByFont(const char* text, int length, MathPt centre, double diameter,
                            double angle, int font, MathPt* start, MathPt* end, double* size) {
  Text_FitInCircle(text, length, centre, diameter, angle, FontTbl_IsHalfWidth(font), start, end,
                   size);
}

double Text_Italic(double height_above_base) {
  return std::tan(15 * M_PI / 180) * height_above_base;
}

void Text_PlaceBegin(TextPlace* place, const char* text, int length, MathPt start, MathPt end,
                     double height, double ratio, int half_width, int font) {
  *place = TextPlace{};
  // A null text or a negative length becomes an empty text, so the first Text_PlaceNext returns 0.
  if (!text || length < 0) length = 0;
  place->text.assign(text ? text : "", text ? length : 0);
  place->start = start;
  place->height = height;
  place->pitch = height * ratio;
  place->half_width = half_width;
  double dx = end.x - start.x, dy = end.y - start.y;
  place->angle = Math_Angle2Pi(dx, dy);
  place->unit = {std::cos(place->angle), std::sin(place->angle)};
  // Moving the end to start + the natural length makes Text_SpreadPitch return a spacing of 0.
  if (font == 98) {
    double l = Text_Length(text, length, place->pitch, place->angle, half_width);
    end = {start.x + place->unit.x * l, start.y + place->unit.y * l};
  }
  double sx = 0, sy = 0;
  Text_SpreadPitch(place->text.data(), length, start, end, place->pitch, half_width,
                   &place->spacing, &sx, &sy);
}

void Text_PlaceBeginByFont(TextPlace* place, const char* text, int length, MathPt start,
                           MathPt end, double height, double ratio, int font) {
  Text_PlaceBegin(place, text, length, start, end, height, ratio, FontTbl_IsHalfWidth(font),
                  font);
}

int Text_PlaceNext(TextPlace* place, char out[3], MathPt* anchor, double* size, int* half) {
  const int length = int(place->text.size());
  // The place is reset to its defaults before 0 is returned.
  if (place->position >= length) {
    *place = TextPlace{};
    return 0;
  }
  int full = 0;
  int bytes = CharAt(place->text.data(), length, place->position, &full);
  char one[3] = {place->text[place->position], bytes == 2 ? place->text[place->position + 1] : '\0',
                 '\0'};
  place->position += bytes;
  // When Sjis_ToFullWidth fails, out receives a fixed two-byte fallback code instead.
  if (Sjis_ToFullWidth(one, out, 3) != 0) std::snprintf(out, 3, "%s", "\x81\x40");
  int is_half = place->half_width && !full;
  double along = place->advance;
  double step = place->pitch;
  // Using "AB" at height 10 ending at (15,0): A steps 5, the spacing is (15-10)/1 = 5, so B is
  // anchored at 10.
  if (is_half) {
    if (IsZeroAngle(place->angle)) step = place->pitch / 2;
    // Centred in the full cell it takes up.
    else along += place->height / 4;
  }
  // The spacing is added after every character, the last one included.
  place->advance += step + place->spacing;
  *anchor = {place->start.x + place->unit.x * along, place->start.y + place->unit.y * along};
  *size = is_half ? place->height / 2 : place->height;
  if (half) *half = is_half;
  return 1;
}

int Text_PlaceNextByFont(TextPlace* place, char out[3], MathPt* anchor, double* size, int* half) {
  return Text_PlaceNext(place, out, anchor, size, half);
}

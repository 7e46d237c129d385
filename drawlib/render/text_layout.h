// Laying drawing texts out: lengths, even spreading between two points,
// fitting into a circle and placing the characters one by one. Shared by
// every stage that draws texts; the glyphs come from the stroke fonts or a
// TrueType face, which each stage chooses for itself.
#pragma once

#include <string>

#include "toolframe/geometry/plane.h"

// Text mode (1 or 2) and the STEP flag of the drawing being drawn.
void Text_SetMode(int mode);
int Text_Mode();
void Text_SetStep(int step);
int Text_Step();

// Half- (n) and full-width (m) characters of `length` bytes of text.
void Text_CountChars(const char* text, int length, int* half, int* full);

// (n + m) * pitch, or n * pitch / 2 + m * pitch at angle 0 in a half-width
// font. The angle is taken into [0, 2pi); down to -0.00001 counts as 0.
double Text_Length(const char* text, int length, double pitch, double angle, int half_width);

// The spacing that spreads the characters evenly from start to end, and its
// x and y parts; all 0 for fewer than two characters.
void Text_SpreadPitch(const char* text, int length, MathPt start, MathPt end, double pitch,
                      int half_width, double* spacing, double* spacing_x, double* spacing_y);
void Text_SpreadPitchByFont(const char* text, int length, MathPt start, MathPt end,
                            double pitch, int font, double* spacing, double* spacing_x,
                            double* spacing_y);

// The base line of a text fitted into the circle of diameter `diameter`
// about `centre` at `angle`: start, end and the character size.
void Text_FitInCircle(const char* text, int length, MathPt centre, double diameter,
                      double angle, int half_width, MathPt* start, MathPt* end, double* size);
void Text_FitInCircleByFont(const char* text, int length, MathPt centre, double diameter,
                            double angle, int font, MathPt* start, MathPt* end, double* size);

// tan(15 degrees) times the height above the base line: how far an italic
// character's point leans along the base line.
double Text_Italic(double height_above_base);

// Characters placed one by one along a base line.
struct TextPlace {
  std::string text;     // the source text
  int position = 0;     // next byte of `text`
  MathPt start{0, 0};
  MathPt unit{1, 0};    // base direction
  double angle = 0;     // base-line angle in [0, 2pi)
  double height = 0;
  double pitch = 0;
  double spacing = 0;
  double advance = 0;   // distance of the next character from start
  int half_width = 0;
};
// Prepares the placement between start and end (character width = height *
// ratio); for font number 98 the end is moved to start + the text's length.
void Text_PlaceBegin(TextPlace* place, const char* text, int length, MathPt start, MathPt end,
                     double height, double ratio, int half_width, int font);
void Text_PlaceBeginByFont(TextPlace* place, const char* text, int length, MathPt start,
                           MathPt end, double height, double ratio, int font);
// 1 with the next character in full width (zero-terminated), the anchor of
// its cell (its lower left corner on the base line), its size (half the
// height for a half-width character) and whether it is half-width; 0 after
// the last.
int Text_PlaceNext(TextPlace* place, char out[3], MathPt* anchor, double* size, int* half);
int Text_PlaceNextByFont(TextPlace* place, char out[3], MathPt* anchor, double* size, int* half);

// TrueType texts on a DC: characters measured with the face and spread
// between the two ends of the base line, then written one by one with the
// font turned to the base line.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "toolframe/geometry/plane.h"

struct TextPiece {
  std::string text;  // one character
  MathPt anchor;     // its top-left corner (device units)
  double width;      // as measured
};
struct TextPlacement {
  std::vector<TextPiece> pieces;
  size_t next = 0;
};

constexpr int kTextErrNoText = -9732;
constexpr int kTextErrSize = -9733;
constexpr int kTextErrNoChars = -9734;
constexpr int kTextErrNoMemory = -9735;
constexpr int kTextErrNoFace = -9873;
constexpr int kSpreadErrNoText = -19060;
constexpr int kSpreadErrSize = -19061;
constexpr int kSpreadErrNoMemory = -19062;
constexpr int kSpreadErrNoFace = -19063;
constexpr int kSpreadErrEmpty = -19064;

// Each character measured at `size` (height) and `width` (font width) and
// the distance left spread evenly over the gaps. Sizes of 0.00001 or less
// and sizes that are not numbers give kTextErrSize. 0 or a code above.
int Text_LayoutTT(HDC dc, const char* face, const char* text, int length, double size,
                  double width, MathPt start, MathPt end, TextPlacement* out);
// Every character in an equal cell, centred in it.
int Text_LayoutSpread(HDC dc, const char* face, const char* text, int length, double size,
                      MathPt start, MathPt end, TextPlacement* out);
// The layout the monitor uses (Text_LayoutTT).
int Text_Layout(HDC dc, const char* face, const char* text, int length, double size,
                double width, MathPt start, MathPt end, TextPlacement* out);
// 1 and the next piece, 0 after the last (the placement is then emptied).
int Text_NextPlacedChar(TextPlacement* placement, TextPiece* out);

// For STEP drawings in text mode 2: the face's description (else "ＭＳ ゴシック")
// with the height, width = height * ratio and the italic flag; 1. 0 for
// other drawings.
int Text_MakeLogFont(const char* face, double height, double ratio, int italic, double angle,
                     LOGFONTA* out);

// The text between the base-line points (device units), `height` high with
// characters `width` wide.
int Text_OutTrueType(HDC dc, const char* face, int italic, const char* text, int length,
                     MathPt start, MathPt end, double height, double width);
// The monitor's TrueType text: the face from Text_MakeLogFont when it
// applies, else the face itself at weight 400.
int MonDraw_TextOutFont(HDC dc, const char* face, const char* text, int length, MathPt start,
                        MathPt end, double height, double ratio, int italic, int extended);

// A drawing read from an SXF feature-comment file: the paper of its sheet
// feature and the figures this library draws, in file order (a later figure
// paints over an earlier one). Lengths are millimetres on the paper, the
// origin at its lower left corner, y up, angles in degrees counterclockwise.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gdi/gdi_types.h"

struct SfcPoint {
  double x = 0, y = 0;
};

struct SfcPen {
  COLORREF colour = 0;
  double widthMm = 0.13;
};

struct SfcLine {
  SfcPen pen;
  SfcPoint from, to;
};

struct SfcPolyline {
  SfcPen pen;
  std::vector<SfcPoint> points;
};

struct SfcCircle {
  SfcPen pen;
  SfcPoint centre;
  double radius = 0;
};

struct SfcArc {
  SfcPen pen;
  SfcPoint centre;
  double radius = 0;
  double startDeg = 0;
  double sweepDeg = 0;  // positive counterclockwise, at most one turn
};

struct SfcText {
  COLORREF colour = 0;
  std::string font;     // the face of its text font feature (CP932)
  std::string text;     // CP932
  SfcPoint at;          // the base point
  double height = 0;    // character height
  double width = 0;     // width of the whole string; 0 leaves the font's own
  double spacing = 0;   // between characters of a vertical string
  double angleDeg = 0;
  int basePoint = 1;    // 1..9 as a numeric keypad: 1 lower left, 5 centre, 9 upper right
  bool vertical = false;
};

using SfcFigure = std::variant<SfcLine, SfcPolyline, SfcCircle, SfcArc, SfcText>;

struct SfcDrawing {
  double paperWidth = 0;   // mm
  double paperHeight = 0;
  std::vector<SfcFigure> figures;
  int skipped = 0;         // features of kinds this library does not draw
  int hidden = 0;          // drawn kinds on layers switched off
};

// Reads a whole file image. False with `error` saying what was refused;
// `out` is then left empty.
bool Sfc_Read(std::string_view bytes, SfcDrawing* out, std::string* error);
// Only the paper of the sheet feature (width, height in mm), the other
// features passing unread; the same refusals as Sfc_Read for the framing and
// the sheet feature.
bool Sfc_ReadPaper(std::string_view bytes, double* width, double* height, std::string* error);
// Loads a file (a Windows path, mapped by the kernel) whole, refusing one
// above kSfcMaxFileBytes before reading it.
bool Sfc_LoadFile(const char* path, std::string* bytes, std::string* error);

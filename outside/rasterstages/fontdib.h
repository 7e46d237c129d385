// The stand-in of the outside stage FONTDIB: the drawing's outline texts
// (the texts the raster plan counts: outline font classes whose pen prints)
// drawn as the vector stage's TrueType pieces, in its pen colours, into the
// pass's target at its origin, in every colour mode.
#pragma once

#include <string>

constexpr int kFontDibDone = 0;        // also when there is nothing to draw
constexpr int kFontDibArguments = 1;   // arguments or parameter file
constexpr int kFontDibUnreadable = 2;  // the drawing, the print sheet, the target or the machine's colours
constexpr int kFontDibNotWritten = 4;  // the target was not written

// Draws the outline texts of the drawing; the exit code, and what failed in
// words (with the path as given) in *why.
int FontDib_Draw(const char* drawing, const char* param_file, const char* sheet_file, std::string* why);
int FontDib_Main(int argc, char** argv);

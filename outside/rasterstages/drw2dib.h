// The stand-in of DRW2DIB: draws a primitive text file (DRAWRAST's) into
// the bottom-up BMP its first head line names, in place, through a DIB
// section over a shared mapping of the file: only the pixels change.
#pragma once

#include <cstdio>
#include <string>

constexpr int kDrw2DibDone = 0;
constexpr int kDrw2DibArguments = 1;
constexpr int kDrw2DibUnreadable = 2;  // the file or the target cannot be read, or the target is unsupported
constexpr int kDrw2DibMalformed = 3;   // a record it cannot read (file and line named)
constexpr int kDrw2DibNotWritten = 4;  // the target cannot be opened for writing or mapped

// Draws the file; the exit code, and what failed in words (with the path as
// given) in *why.
int Drw2Dib_Draw(const char* primitive_file, std::string* why);
// The same for records read from an open stream; `primitive_file` names it
// in the diagnostics.
int Drw2Dib_DrawStream(std::FILE* f, const char* primitive_file, std::string* why);
int Drw2Dib_Main(int argc, char** argv);

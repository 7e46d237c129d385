// The stand-in of the maker's cutting program VEKLSEAT: the parameter file
// of the long-sheet division job checked, the sheet's drawing cut along
// the division table into one drawing and one print sheet per part, and
// the part list (.END) written last. Only its command line, its exit code
// and the part list bind; the rest is ours.
#pragma once

#include <string>
#include <vector>

#include "tools/division/div_files.h"

// Exit codes.
constexpr int kLSeatOk = 0;
constexpr int kLSeatBadInput = 1;   // the parameter file, the table or the print sheet
constexpr int kLSeatUsage = 2;
constexpr int kLSeatPartFailed = 3; // a part could not be written: none is left
constexpr int kLSeatNoSource = 4;   // the drawing cannot be opened
constexpr int kLSeatManagerLost = 5;  // the manager ended while the parts were cut: none is left

// A part's outline in placed millimetres, its row (0 lower) and column.
struct LSeatPart {
  std::vector<double> xy;  // x, y pairs, closed implicitly
  int row = 0, column = 0;
};

// Checks the table: n <= 9, every bend count <= 10, 0 < x1 < ... < xn < L,
// H > 0, every polyline's y falling from H to 0. Empty, or why not.
std::string LSeat_CheckTable(const DivTable& table);
// The parts of the table: columns between consecutive polylines (the
// sheet's edges outermost), one row while the long-sheet line is at or
// above H, else two; the lower row left to right, then the upper.
std::vector<LSeatPart> LSeat_Parts(const DivTable& table);

// The whole run on a parameter file; the exit code, *message the line for
// standard error (empty on success).
int LSeat_Run(const std::string& inf_path, std::string* message);

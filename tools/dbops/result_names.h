// The names of what a cut or a pick writes: the result drawing and the copy
// of the print sheet, beside the sheet's drawing with the drawing's name.
// A unique ".WF" name in machine 0's temporary folder takes the place of one
// when the drawing's path starts with "A" or "B" (upper case: a floppy),
// when the place beside the drawing cannot take a new file, or when the
// result would be the drawing's own file (a sheet whose drawing is an
// earlier result), which the cut deletes before it writes.
#pragma once

#include <map>
#include <string>

#include "toolframe/printsheet/print_condition.h"

// One per cut or pick: each name is made once and returned again, so that
// writing, the pen scan and the print job name the same file.
class CutResultNames {
 public:
  // `drawing_path`: the sheet record's drawing path (record offset 0).
  explicit CutResultNames(std::string drawing_path) : drawing_(std::move(drawing_path)) {}

  // 1 with the path in out (MAX_PATH bytes); 0 with an empty text when no
  // name can be had.
  int CutDrawing(char* out) { return Name(".C01", out); }
  int PickDrawing(char* out) { return Name(".P01", out); }
  // The print sheet's name, and the sheet written there (atomically); 0
  // when the name cannot be had or the sheet cannot be written.
  int CutPrintSheet(const VekPrintCondition* sheet, char* out) { return SheetName(".PSC", sheet, out); }
  int PickPrintSheet(const VekPrintCondition* sheet, char* out) { return SheetName(".PSP", sheet, out); }

 private:
  int Name(const char* ext, char* out);
  int SheetName(const char* ext, const VekPrintCondition* sheet, char* out);

  std::string drawing_;
  std::map<std::string, std::string> made_;
};

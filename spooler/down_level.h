// Drawing down-level conversion: the maker's program VEKDBMK.EXE reads one
// drawing and writes another at an older drawing-database level (the pen
// tools need STEP drawings, and drawings that take their pens from the
// data, brought down first). It always works on copies; the result is put
// back over the drawing only when the program and the copy back both
// succeeded.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kVekDbmkProgram = "VEKDBMK.EXE";

// The program's arguments after argv[0], in order: source, target, the
// level ("%d"), the parameter file when one is given, then "/D1" when
// `keep` is non-zero, else "/D0". Each goes as one argument, as it stands.
std::vector<std::string> VekDbmk_Arguments(const char* source, const char* target, int level,
                                           const char* parameter_file, int keep);
// Runs VEKDBMK.EXE from the program folder and waits: 1 when it exited with
// 0, else 0 (also when it could not be started).
int VekDbmk_Exec(const char* source, const char* target, int level, const char* parameter_file, int keep);
// Converts a drawing in place through temporary copies in the temporary
// folder of machine 0 (a ".001" copy, a ".001" target and a "DownLevel 1"
// parameter file, all deleted afterwards, whatever happened). 1 only when
// the converted drawing is in place; 0 leaves the drawing as it was.
int VekDbmk_ConvertEx(const char* path, int level, int keep);
int VekDbmk_Convert(const char* path, int level);

// Tests: another program of the program folder in VEKDBMK.EXE's place
// (null: VEKDBMK.EXE again).
void VekDbmk_SetProgramForTests(const char* program);

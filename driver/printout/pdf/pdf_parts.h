// The PostScript parts of a PDF book: every print start of the PDF road
// writes a part ("PG....PS" beside Book.PS); the merge makes Book.PS of
// them (the part itself when there is one, else a wrapper that runs them
// in order), and the end deletes them. One list per process.
#pragma once

#include <string>
#include <vector>

// Clears the list and keeps the book path (a Windows text).
void VekPdf_PartsBegin(const char* book_path);
// Makes the next part (an empty file) and appends it. out: MAX_PATH bytes.
// 0, or the code of VekFile_MakeTempName (-9702 also without a book).
int VekPdf_PartsNewName(char* out);
// The parts made so far, in order.
const std::vector<std::string>& VekPdf_Parts();
// No parts: nothing. One: it becomes the book. Several: the wrapper is
// written into the book. 0, or -1 when the book could not be written.
int VekPdf_PartsMerge();
// Deletes every part file and forgets the list.
void VekPdf_PartsEnd();

// The wrapper that runs the parts (native paths) one after another; "\",
// "(" and ")" in a path are escaped so every path stays one PostScript
// string.
std::string VekPdf_WrapperText(const std::vector<std::string>& native_parts);

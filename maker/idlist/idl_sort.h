// V2IDAR's pen sorts: a drawing's element numbers grouped by the VEK pen
// (rank) the print condition's pen terms give them, written as an id-list
// file (idlist_file.h). Groups 1..50; drawing order within a group.
#pragma once

// Codes of the sorts.
constexpr int kIdlErrArgs = -1;     // a path or the terms missing
constexpr int kIdlErrDrawing = -2;  // the drawing cannot be opened
constexpr int kIdlErrWrite = -3;    // the id-list file cannot be written whole

// For the plot driver: every element of absolute kind 1..12 or 16..19 on
// layers 1..999, faces (16) by their layer (Idl_RankTermsLayNo2), the others
// by layer and attribute pen; elements without a rank go to group 50 (the
// element pass decides what prints). Groups and images are left to the
// driver's own sweeps. 0 or a code above.
int Idl_RasterPenSort(const char* drawing, const char* idl_path, const void* terms);
// For the pen tools: the same elements, every kind ranked by layer and
// attribute pen (faces too); elements without a rank are not listed.
int Idl_PenSort(const char* drawing, const char* idl_path, const void* terms);
// For drawings with a pen property file (the drawing's ".PPP": 8 bytes per
// element number, width in 1/100 mm at +4): the same elements grouped by
// their widths, the thinnest first (49 distinct widths at most); elements
// without an entry, and widths past the 49th, go to group 50.
int Idl_ThickPenSort(const char* drawing, const char* idl_path, const void* terms);

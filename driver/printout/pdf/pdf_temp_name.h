// Unique temporary file names with an extension of the caller's choice
// (the PostScript parts, the job-options copy, the book's image copies).
#pragma once

// A new empty file of a unique name in `folder` (default: the temporary
// path) with `prefix`; with `extension` it is renamed to it, trying new
// names while the renamed one exists. out: MAX_PATH bytes.
// 0, -9702 no name could be made, -9703 no rename succeeded (no file left).
int VekFile_MakeTempName(const char* folder, const char* prefix, const char* extension, char* out);

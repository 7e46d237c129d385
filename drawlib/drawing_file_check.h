// Is a file a drawing database file? At least 40960 bytes, a whole number
// of 2048-byte blocks, and its first i16 (the format level) in 250..260.
#pragma once

#include <string>

// 1 when valid; with `refuse_read_only` set a file with the read-only
// attribute gives 0.
int VekDb_IsDrawingFile(const char* path, int refuse_read_only);
// The same with the read-only refusal.
int VekDb_IsDrawingFileRW(const char* path);
// Why a file is no drawing to open, in words (UTF-8) for a message: "cannot
// open PATH: the file does not exist" when it cannot be opened, "not a
// drawing: PATH" when it opens but is no drawing database; empty when it is
// one.
std::string VekDb_WhyNotDrawing(const char* path);

// Is a file a drawing database file? At least 40960 bytes, a whole number
// of 2048-byte blocks, and its first i16 (the format level) in 250..260.
#pragma once

// 1 when valid; with `refuse_read_only` set a file with the read-only
// attribute gives 0.
int VekDb_IsDrawingFile(const char* path, int refuse_read_only);
// The same with the read-only refusal.
int VekDb_IsDrawingFileRW(const char* path);

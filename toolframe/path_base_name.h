// The name part of a path: what is left without drive, folder and extension.
#pragma once

#include <cstddef>

// Writes the file name of path without drive, folder and extension into out
// (cut on a character boundary to out_size - 1 bytes); returns its length.
// Double-byte aware: a trail byte 0x5C is no separator. An empty or null path
// gives an empty name.
size_t Path_BaseName(const char* path, char* out, size_t out_size);

// Copying a drawing so that its image paths stay valid: every background and
// pasted-image path of the copy becomes absolute, resolved against the
// source drawing's folder.
#pragma once

#include <cstddef>

// Copies the file (overwriting), clears the copy's read-only attribute and
// re-registers its image paths.
void VekDb_CopyDrawing(const char* source, const char* target);
// Re-registers the image paths of `copy`: 1 when done or nothing was to be
// done, 0 when the copy could not be opened through the manager.
int VekDb_FileCopy(const char* copy, const char* source);
// The absolute form of `path` as seen from the folder of `base` into `out`
// (`size` bytes, at most 260 used). The process's current folder is left
// alone. Without a base the plain full path; an empty base gives 0;
// otherwise 1 when the full path could be formed.
int Path_MakeSiblingName(const char* base, const char* path, char* out, size_t size);

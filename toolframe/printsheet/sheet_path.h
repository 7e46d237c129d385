// The drawing path a sheet record keeps (record offset 0, 80 bytes and its
// zero), made from a path as a caller gives it.
#pragma once

#include <string>

// The full suite form of `path` (Kernel_SuitePath): a native path inside the
// suite root is kept by its drive letter ("C:\demo\A.DRW") wherever the root
// lies, so that every program reading the record finds the file by it and a
// root deep in the file system still fits. false with `why` in words
// (without the path, which the caller names) when the path cannot be made
// full or takes more than the record's 80 bytes: nothing is ever cut.
bool VekSheet_DrawingPathFor(const char* path, std::string* out, std::string* why);

// Whole-file reads and locked whole-file replacement (kernel-internal: ini
// files and the registry store).
//
// A rewrite never leaves a half-written file: the new bytes go to a
// temporary name in the same folder, which is renamed over the old file
// (its mode kept). Writers of one file are serialised by an flock on a lock
// file in the run directory, so read-modify-write cycles of several
// processes never lose each other's changes. Readers take no lock: a
// rename is atomic, they see the old file or the new one.
#pragma once

#include <functional>
#include <string>

namespace kernel_files {

// Reads a native file whole. False with the last error set (a missing file
// or folder: ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND).
bool ReadWholeFile(const std::string& native, std::string* bytes);

// Locks the file, reads it (empty and exists = false when missing), lets
// `edit` change the bytes and writes them back when they changed. `edit`
// returns false (with the last error set) to abandon the write. False with
// the last error set when anything fails; the old file is then untouched.
bool RewriteFile(const std::string& native,
                 const std::function<bool(std::string& bytes, bool exists)>& edit);

}  // namespace kernel_files

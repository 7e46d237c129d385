// Starting other programs of the suite and finding the running program.
#pragma once

#include <cstddef>
#include <cstdint>

// The running program's drive and folder with the trailing separator
// (`out_dir`) and its name and extension (`out_name`), each into a buffer of
// `size` bytes; either may be null. 1, or 0 (with empty texts) when the
// program's path cannot be had or does not fit.
int Exe_GetModuleDir(char* out_dir, char* out_name, size_t size);

// A path with neither a drive nor a folder part gets the program folder in
// front (its native form; the kernel finds programs by name there anyway);
// any other path stays. `path` has room for `size` bytes. 1, or 0 when the
// result would not fit (the path then stays as it was) or the path is null.
int Exe_QualifyPath(char* path, size_t size);

// Starts `program` (qualified as above) with the arguments arg0, ... up to a
// null pointer, each passed exactly as given: no quoting, no shell. Mode 0
// waits and gives the exit code, mode 1 gives a process handle; -1 when the
// program cannot be started.
intptr_t Exe_Spawn(int mode, const char* program, const char* arg0, ...);

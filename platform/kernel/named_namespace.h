// The per-user namespace of named kernel objects (obj/ in the run
// directory); shared by the named mutexes, events and mappings.
#pragma once

#include <functional>
#include <string>

#include "platform/kernel/win_types.h"

// The base path of a named object, "<run dir>/obj/<kind>.<encoded name>".
// False with the last error set for a bad name or no run directory.
bool Kernel_NamedBase(const char* kind, LPCSTR name, std::string* base);

// Takes a reference on the object at base: a shared flock on "<base>.ref",
// held by the returned descriptor (close it to drop the reference). Runs
// under the namespace guard, so that existence cannot change meanwhile.
// When no process holds a reference the object does not exist: with create
// false that fails with ERROR_FILE_NOT_FOUND; with create true the object is
// made. setup(created) runs under the guard before anyone else can reach
// the object (a new one is reset there); false from it fails the call with
// its last error. Returns -1 with the last error on failure.
int Kernel_NamedAttach(const std::string& base, bool create, const std::function<bool(bool created)>& setup,
                       bool* created);

// Opens (creating with mode 0600) a file of the namespace; -1 with the last
// error set.
int Kernel_NamedOpenFile(const std::string& path);

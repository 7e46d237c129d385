// Owner-only folders of the suite root.
//
// As Windows gives a new file the access its folder passes on, a file or
// folder made in a folder of the suite root that only its owner may enter
// is made for its owner alone, whatever the umask: the queued drawings, the
// work files and the printed documents of the spool, tmp and print folders
// are read by no other user of the computer. Outside the root the umask
// decides as usual.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/kernel/win_types.h"

// The mode to create the native path with: usual, without its group and
// other bits when the path lies in the suite root and its folder has none.
mode_t Kernel_NewFileMode(const std::string& native, mode_t usual);

// Takes group and other permission from an existing folder (one an older
// umask left open); nothing is done when it has none. FALSE with the last
// error when the folder is missing or its mode cannot be changed.
BOOL Kernel_KeepFolderToOwner(LPCSTR folder);

// The same for a file or a folder: what a program makes for its owner alone
// outside the rule above (a new suite root, before it is the configured one).
BOOL Kernel_KeepToOwner(LPCSTR path);

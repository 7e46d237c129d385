// The temporary files documents are written under before they are renamed
// to their names (".<name>.tmp"). A writer holds its temporary file locked
// (flock) from the moment it is created until it is renamed or removed, so
// a temporary file nobody holds belongs to a writer that is gone: one killed
// where no clean-up runs (SIGKILL, a power cut). Such files are removed by
// the next document started in the folder and by the suite's clean-up.
//
// Creating a temporary file and taking its lock are two steps; a sweep
// between them would take the new file for abandoned. So creators hold the
// folder's lock shared while they do both, and a sweep holds it exclusive.
#pragma once

#include <string>

// Creates `native_path` exclusively (owner-only) and locks it. The open
// descriptor that holds the lock (close-on-exec), or -1 with errno set
// (EEXIST when the name is taken).
int Prn_CreateHeldTemp(const std::string& native_path);
// Gives up a hold (the file stays where it is); -1 is ignored.
void Prn_ReleaseHeldTemp(int hold);

// Removes the temporary files in `native_folder` whose writers are gone:
// regular files named ".<anything>.tmp" that no process holds. Files a
// writer holds, links, folders and other users' files stay. The count
// removed.
int Prn_RemoveAbandonedTemps(const std::string& native_folder);
// The same for the temporary files of one document file name only:
// ".<name>.tmp" and ".<name>.<n>.tmp", in a folder that may hold anything.
int Prn_RemoveAbandonedTempsOf(const std::string& native_folder, const std::string& name);

/*
 * Passes path, buffer and size straight to Path_DriveDir and returns its result unchanged.
 */
#include "toolframe/path_drive_dir.h"

#include "toolframe/dos_files.h"

int Path_GetDriveDir(const char* path, char* out, size_t size) { return Path_DriveDir(path, out, size); }

// Pictures of the library's resources for people and tests: a dialog
// template built with a plain procedure and painted, or an icon, cursor
// or bitmap. Paths are native.
#pragma once

#include <string>

// Builds dialog template `id` hidden, with its font at 12 points on a
// display of at least 1280 x 1024 and 9 points otherwise (as the suite's
// dialogs show it), and writes its snapshot as a PNG. False with a reason.
bool VekRes_SnapshotDialog(int id, const std::string& png_path, std::string* error);
// Writes icon, cursor or bitmap `id` at its own size as a PNG.
bool VekRes_WriteImage(int id, const std::string& png_path, std::string* error);

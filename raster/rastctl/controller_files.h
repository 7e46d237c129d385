// The controller's own files: its parameter file, the sheet record it plans
// from, and the RTL print information file the device side reads; and the
// words of its error box.
#pragma once

#include <string>

#include "raster/job/raster_job.h"

// The parameter file into the job: record path, print sheet path, pass
// (999999 when missing) and thread (1 when missing, 0 or less). A path
// line longer than a path field holds makes the file unreadable. 1 read,
// 0 not (why says what).
int RastCtl_ReadParam(const char* path, RasterJob* job, std::string* why = nullptr);

// The sheet record: exactly 3210 bytes, else 0, so a cut file is never
// planned from zeros (nor its zeroed paths deleted by the clean-up). The
// drawing is then laid out on the paper again. 1 read, 0 not.
int RastCtl_ReadJobRecord(const char* path, RasterJob* job, std::string* why = nullptr);

// The RTL print information file (".BI"): four lines, an empty one, "0 0"
// twice and the RTL file's path, replaced whole: a reader sees the earlier
// file or this one, never a part. false when it cannot be written (no
// partial file stays; an earlier one is left as it was).
bool RastCtl_WriteInfoFile(const char* path, const std::string& rtl_path);

// The text of the error box for an exit code: the banner, the code's line
// and the closing line; empty for 0, 3 and 99, which show nothing.
std::string RastCtl_ErrorText(long code);

// The clip file ("<machine>.CLP" in the common temporary folder): thread 1
// deletes a left-over one and, for a version-300 print sheet with clip kind
// 0 or 2, writes one line: the kind, the clip's two corners (print sheet
// 237/245 and 253/261) through the sheet's transform with the smaller x
// and y first, and the double at 269. Other threads leave it alone. 0, or
// 50 when it cannot be written (traced).
int RastCtl_WriteClipFile(const RasterJob& job, const std::string& path);

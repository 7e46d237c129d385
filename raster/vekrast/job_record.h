// The sheet record of a raster job run by hand: what the spooler would hold
// for a drawing sent to a raster machine, with the placement and the raster
// choices given on the command line.
#pragma once

#include <string>

#include "toolframe/printsheet/sheet_record.h"

struct VekRastJobOptions {
  int machine_id = 0;
  std::string drawing;    // as given; the record holds its full path
  double rotate_deg = 0;  // counter-clockwise
  double scale = 1;
  int form = -1;          // record byte 1605 when 0..255
  double gamma = 0;       // every image slot's gamma when above 0
};

// The paper margin the placed drawing keeps from the paper's origin, mm.
constexpr double kVekRastPaperMargin = 10;

// Fills `record`: the machine's device record, the version-300 print-sheet
// defaults of a drawing with its frame as the extent, vectors and images
// printed, every pen switched on and 0.25 mm wide, and the drawing placed
// at the fixed scale and rotation with its turned frame kVekRastPaperMargin
// from the paper's origin. False with the reason: a machine the suite root does not define, a
// drawing that cannot be read or has no frame, a path longer than the record
// holds.
bool VekRast_MakeRecord(const VekRastJobOptions& options, VekSheetRecord* record, std::string* error);

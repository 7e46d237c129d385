// The automatic division itself: the selected parts of the grid over a
// placed drawing cut out of it, each into a part drawing moved to the
// origin and a print sheet sized for one paper, and the part list that the
// program which started the division tool reads.
//
// Files (in the machine's temporary folder, <base> the drawing's file name
// without its extension, nn = part number i + 1 in two digits):
//   <base>.Ann  the part's drawing      <base>.Snn  its print sheet
//   <base>.ADV  the list: one 249-byte DivEndRecord per part produced
// Everything is written under temporary names and renamed into place only
// when every part has succeeded; the list comes last, then the files of an
// earlier division of the same <base> that the new list does not name go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/autodiv/part_grid.h"

// Result codes.
enum ADivResult : int16_t {
  kADivOk = 0,
  kADivNoDrawing = 1,    // the drawing cannot be opened, or the manager reached
  kADivBadCounts = 2,    // nx or ny outside 1..10, or more than 25 parts
  kADivBadSize = 3,      // a part size not above 0.00001
  kADivNothing = 4,      // no part selected, or only empty parts left out
  kADivBadPath = 5,      // a path too long for the list, or the drawing's own
  kADivNoFolder = 6,     // no temporary folder for the machine
  kADivWriteFailed = 7,  // a part, a print sheet or the list not written
};

// The grid and the names of a division, checked before anything is written.
struct ADivPlan {
  int nx = 0, ny = 0;
  double width = 0, height = 0;  // the placed extent (mm)
  std::vector<int> parts;        // selected part indices, ascending
  std::string folder, base, list;
};

// Steps 1 and 2: the checks (3, 2, 4 in that order) and the names (6, 5).
int VekADiv_Plan(const VekSheetRecord* record, const VekPrintCondition* sheet, double x, double y, uint32_t selection,
                 ADivPlan* plan);

// record: the sheet (its drawing path and machine id 1694); sheet: the
// working print condition (its extents, scales, face 604 and everything the
// part sheets take over); x, y the part size (mm); selection bit i for part
// i; make_empty 1 writes parts without any figure too. *result one of the
// codes above.
void VekDraw_divide_auto(const VekSheetRecord* record, const VekPrintCondition* sheet, double x, double y,
                         uint32_t selection, int make_empty, int16_t* result);

// The dialog's working record: the sheet, its working print condition, the
// part size and grid, the parts' monitor elements, the selection and the
// monitor drawing.
#pragma once

#include <cstdint>
#include <string>

#include "toolframe/dbcal.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/autodiv/part_grid.h"
#include "tools/division/div_table.h"

struct AutoDivState {
  bool live = false;
  VekSheetRecord* record = nullptr;
  VekPrintCondition work{};  // placement reset; its face is the radios'
  Mtx matrix{};
  bool raster = false;
  double width = 0, height = 0;  // the placed extent
  double max_x = 0, max_y = 0;
  double x = 0, y = 0;            // the part size
  int nx = 0, ny = 0, prev_nx = 0, prev_ny = 0;
  double drawn_x = 0, drawn_y = 0;
  DivTable table{};               // the column lines
  int32_t parts[kADivMaxParts] = {};
  uint32_t selection = 0;
  int make_empty = 1;
  int figure_monitor = 0;
  bool hilite = false;
  int focus = 0;
  DBCB mon{};
  bool mon_open = false;
  std::string draft;
  bool draft_with_figures = false;
  double click_x = 0, click_y = 0, aperture = 0;
  HMENU popup = 0;
  // The manager serving when the dialog began (0 none): a failed division
  // whose manager no longer serves says so.
  int32_t manager = 0;
};

AutoDivState& ADiv_State();

// The monitor drawing: built from the drafts with the header rectangles,
// loaded, the division lines started; and freed.
void VekADiv_MonitorBuild(AutoDivState* s);
void VekADiv_MonitorFree(AutoDivState* s);
DBCB* ADiv_Monitor(AutoDivState* s);

// Applies the part size x, y: the grid, the parts' elements, the list.
// False (with the box) when it is refused; nothing changes then.
bool VekADiv_ApplySize(HWND dialog, AutoDivState* s, double x, double y);
// The selection from the list, the count line and the highlight.
void ADiv_SelectionChanged(HWND dialog, AutoDivState* s);
// The part whose element the click (x, y within the aperture) hits, or -1.
int ADiv_PartAt(AutoDivState* s, double x, double y, double aperture);
// Writes both size fields from the state ("%.2lf").
void ADiv_ShowSize(HWND dialog, const AutoDivState* s);

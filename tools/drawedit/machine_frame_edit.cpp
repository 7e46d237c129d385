/*
 * Opens a drawing, draws the print condition's paper outline with an identity matrix, then draws
 * the sheet frame of the given size through the sheet's stored placement matrix. It closes the
 * drawing and returns 1, or returns 0 after a trace line when the drawing cannot be opened.
 */
#include "tools/drawedit/machine_frame_edit.h"

#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "toolframe/bounded_format.h"
#include "toolframe/dbcal.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/placement/paper_sizes.h"

int MachineFrameDraftEdit(const char* drawing_path, double width, double height, const VekPrintCondition* sheet) {
  DBCB dbcb{};
  if (!drawing_path || !sheet || DB_OPEN(&dbcb, drawing_path) != 0) {
    DbgPrt_Printf("MachineFrameDraftEdit db_open Error [%s]\n", drawing_path ? drawing_path : "");
    return 0;
  }
  double paper_h = 0, paper_w = 0;
  // The size comes back as height then width and is passed on as width then height.
  VekPrn_PaperSize(&sheet->paper, &paper_h, &paper_w);
  Mtx identity{};
  Mtx_Identity(&identity);
  VekDb_PaperFrame(&dbcb, paper_w, paper_h, &identity);
  Mtx placement{};
  // The sheet's transform bytes are copied into a matrix of their own.
  std::memcpy(&placement, sheet->transform, sizeof placement);
  // The name field may fill its 25 bytes without a terminator.
  char name[sizeof sheet->name + 1] = "";
  const size_t length = Str_BoundedLength(sheet->name, sizeof sheet->name);
  std::memcpy(name, sheet->name, length);
  name[length] = '\0';
  VekDb_SeikaFrame_Draw(&dbcb, 0, 0, 1, name, width, height, &placement);
  DB_CLOSE(&dbcb);
  return 1;
}

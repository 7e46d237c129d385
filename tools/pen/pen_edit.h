// The editing object of the sheet dialog 12000 shows (one at a time): the
// record, the monitor drawing's DBCB, the scan of the drawing, the start
// mode and the VEK pen count. The three pen-group tools share the switch.
#pragma once

#include <memory>

#include "maker/drawdb/dbcb.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/pen/pen_scan.h"

struct VekPenEdit {
  VekSheetRecord* record = nullptr;
  int mode = 0;
  bool has_drawing = false;    // the drawing file exists and is shown
  bool monitor_open = false;   // dbcb names the monitor drawing
  DBCB dbcb{};
  std::unique_ptr<VekPenScan> scan = std::make_unique<VekPenScan>();
  int vek_pens = 10;
  int32_t picked = -1;         // the picked element, -1 none
};

// Whether the record's drawing file exists.
bool VekPen_DrawingExists(const VekSheetRecord& record);
// A new editing object for the record under the progress text
// "『ﾍﾟﾝｸﾞﾙｰﾌﾟ設定』起動中": the old pen table moved into the pen groups,
// and unless in mode 7 and when the drawing exists, the drawing scanned
// (with `scan_layers`), shown in the monitor and opened as "*". Null after
// the box "新たなｼｰﾄ変更に失敗しました".
std::unique_ptr<VekPenEdit> VekPen_SwitchSheet(HWND owner, VekSheetRecord* record, int mode, bool scan_layers = true);
// Closes the monitor drawing of the object (the monitor keeps showing it).
void VekPen_CloseEdit(VekPenEdit* edit);
// Closes and loads the monitor drawing again: every mark and colour goes.
void VekPen_ReloadMonitor(VekPenEdit* edit);

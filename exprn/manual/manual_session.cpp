/*
 * Converts points between the sheet and the device through the print transform stored in the sheet
 * record, and brackets device work with the manual session orders. Manual_OpenSession must succeed
 * before elements are drawn, and Manual_CloseSession ends the session. Manual_CommitElement maps a
 * drawn element back to sheet coordinates through the inverse transform and writes it into the
 * drawing.
 */
#include "exprn/manual/manual_session.h"

#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/cutgeometry/mtx_inverse.h"
#include "exprn/manual_orders.h"
#include "toolframe/dbcal.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/devlink/devlink.h"

Mtx Manual_PrintTransform(const VekSheetRecord* record) {
  Mtx m;
  // Copies sizeof(Mtx) raw bytes, so the record's transform field must hold a whole matrix in
  // Mtx's layout.
  std::memcpy(&m, record->print.transform, sizeof m);
  return m;
}

Mtx Manual_InverseTransform(const VekSheetRecord* record) {
  Mtx m = Manual_PrintTransform(record), inverse;
  // A non-zero answer means no inverse exists; the trace line names the sheet so the case can be
  // found in the log.
  if (Mtx_Inverse(&m, &inverse) != 0)
    DbgPrt_Printf("Manual: the print transform of \"%s\" has no inverse; device points taken as sheet points\n",
                  record->sheet_name);
  return inverse;
}

void Manual_SheetToDevice(const VekSheetRecord* record, double* x, double* y) {
  Mtx m = Manual_PrintTransform(record);
  Mtx_ApplyPoint(&m, x, y);
}

void Manual_DeviceToSheet(const VekSheetRecord* record, double* x, double* y) {
  Mtx m = Manual_InverseTransform(record);
  Mtx_ApplyPoint(&m, x, y);
}

int Manual_OpenSession(HWND dialog, const VekSheetRecord* record) {
  if (DevOrder_ManualOpen(dialog, &record->print) != 0) {
    Msg_PrintError(dialog, "ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません");
    return 0;
  }
  // Reads the single byte kManualKindAt (208) bytes into the print sheet. Kind 3 switches the
  // limit switch on (1); every other kind switches it off (0).
  auto kind = reinterpret_cast<const uint8_t*>(&record->print)[kManualKindAt];
  DevOrder_ManualSwitch(dialog, kind == 3 ? 1 : 0);
  return 1;
}

int Manual_CloseSession(HWND dialog) {
  DevOrder_ManualSwitch(dialog, 0);
  DevOrder_ManualClose(dialog);
  return 1;
}

int Manual_CommitElement(DBCB* dbcb, int32_t* number, const ManualElement* element, const char* text,
                         const VekSheetRecord* record) {
  // A size of 0 marks an unsupported kind, so nothing is placed or written.
  int size = ManualElement_Size(element->kind);
  if (size == 0) return 0;
  // Works on a copy, so the caller's element stays in device coordinates.
  ManualElement sheet = *element;
  Mtx inverse = Manual_InverseTransform(record);
  Manual_TransformElement(&inverse, &sheet);
  // A positive number overwrites that element; 0 or below appends a new one.
  int placed = *number > 0 ? DB_SEEK(dbcb, *number) : DB_APPEND(dbcb);
  // Short-circuits: the data is written only after the seek or append succeeded.
  if (placed != 0 || DB_WRITE_DATA(dbcb, &sheet, size) != 0) return -1;
  // The text buffer holds at most 80 bytes of text, whatever the length says.
  const int length = sheet.text_length < kManualTextRoom ? sheet.text_length : kManualTextRoom;
  if (sheet.kind == kManualText && length > 0 && text && DB_WRITE_DATA(dbcb, text, length) != 0) return -1;
  int32_t written = -1;
  // If DB_EOF does not set it, written stays -1 and *number becomes -1.
  DB_EOF(dbcb, &written);
  *number = written;
  DB_NEXT(dbcb);
  return 1;
}

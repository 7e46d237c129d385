// What every manual drawing shares: the sheet's two coordinate systems, the
// manual session around one element on the device, and writing a drawn
// element into the monitor drawing.
#pragma once

#include <cstdint>

#include "exprn/manual/manual_element.h"
#include "maker/drawdb/dbcb.h"
#include "platform/kernel/win_types.h"

struct VekSheetRecord;

// The manual drawing kind byte of the print sheet (1 line and plot, 2 text
// and stylus; 3 asks the device for its limit switch at the session's start).
constexpr int kManualKindAt = 208;

// The sheet's print transform and its inverse. A transform without an
// inverse gives the identity (and one trace line), so the dialogs keep
// working with sheet and device coordinates taken as the same.
Mtx Manual_PrintTransform(const VekSheetRecord* record);
Mtx Manual_InverseTransform(const VekSheetRecord* record);
void Manual_SheetToDevice(const VekSheetRecord* record, double* x, double* y);
void Manual_DeviceToSheet(const VekSheetRecord* record, double* x, double* y);

// Opens a manual session with the record's print sheet: 1, or 0 after the
// error box "ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません" when the device did not take it.
int Manual_OpenSession(HWND dialog, const VekSheetRecord* record);
// Switch 0, then the end order (which also removes the session's print
// sheet). 1.
int Manual_CloseSession(HWND dialog);

// Writes a drawn element (device coordinates) into the drawing in sheet
// coordinates: over the element *number when it is above 0, else appended;
// *number becomes the element's number. Kinds 2, 4, 7 and 9 only (others:
// 0, nothing written). text: kind 7's bytes, element->text_length of them.
// 1 when written, -1 when the drawing refused a step.
int Manual_CommitElement(DBCB* dbcb, int32_t* number, const ManualElement* element, const char* text,
                         const VekSheetRecord* record);

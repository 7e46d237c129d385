// Numbers and sheet information shown in dialog items.
#pragma once

#include "platform/user/user_types.h"

struct VekPrintCondition;

// The item's text (up to 80 characters) as a double (strtod); 0 when empty
// or when the text is no finite number.
double Dlg_GetItemDouble(HWND dialog, int item);

// Control id of the window that has the focus (0 when none).
int Dlg_GetFocusId();

// One value with "%4.3f".
void DlgShow_Double3(HWND dialog, int item, double value);
// Two values with "%4.3f" / "%7.4f".
void DlgShow_XY3(HWND dialog, int id_x, double x, int id_y, double y);
void DlgShow_XY4(HWND dialog, int id_x, double x, int id_y, double y);

// X and Y with "%4.3f", the angle (radians) in degrees with "%4.5f" and the
// scales with "%2.6f"; an item id of 0 skips its value.
void DlgShow_FitValues(HWND dialog, double x, double y, double angle, double scale_x,
                       double scale_y, int id_x, int id_y, int id_angle, int id_scale_x,
                       int id_scale_y);

// The placement of a print sheet (origin, angle, scales, as
// DlgShow_FitValues) and in id_label the axis label: "＜斜交＞" when the
// sheet's placement method (print sheet 197) is 6, else "＜直交＞". Nothing
// for a null sheet.
void DlgShow_FitResult(HWND dialog, int id_x, int id_y, int id_angle, int id_scale_x,
                       int id_scale_y, int id_label, const VekPrintCondition* sheet);

// Offsets in the 3210-byte sheet record that the information lines read.
constexpr int kSheetRecordSize = 3210;
constexpr int kSheetRecSheetName = 81;         // 35 bytes
constexpr int kSheetRecFrameWidth = 118;       // f64, mm
constexpr int kSheetRecFrameHeight = 126;      // f64, mm
constexpr int kSheetRecDevice = 134;           // the 1024-byte device record
constexpr int kSheetRecDeviceName = 134 + 8;   // 33 bytes
constexpr int kSheetRecDeviceShortName = 134 + 41;  // 11 bytes
constexpr int kSheetRecDevicePaperWidth = 134 + 256;   // f32, mm
constexpr int kSheetRecDevicePaperHeight = 134 + 260;  // f32, mm
constexpr int kSheetRecPrintSheet = 1158;      // the 2048-byte print sheet

// Up to four lines of a sheet record (an item id of 0 skips its line):
// 1 the device and its paper, "%-12s %-4.1fx%-4.1f" (short device name,
//   height x width);
// 2 the drawing, "%-12s %-4.1fx%-4.1f %s" (sheet name, frame height x
//   width, the nearest standard paper: relation and name);
// 3 the machine's name;
// 4 the print sheet's paper, "%-12s %-4.1fx%-4.1f %s" (feed name, paper
//   height x width, relation and size name).
// Text fields are read to their length, whether terminated or not.
void DlgShow_SheetInfo(HWND dialog, const void* sheet_record, int item1, int item2, int item3,
                       int item4);

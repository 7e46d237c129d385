// The joining marks' settings, kept per machine in section "150" of the
// machine's ini; the long-sheet joining reads the same distance.
#pragma once

struct VekSheetRecord;

struct PinMarkSettings {
  int type = 1;           // 1 or 2
  int side = 2;           // 1 左, 2 右, 3 下, 4 上
  double size = 10.0;     // mm
  double distance = 10.0; // mm from the frame
  int mark_stocker = 1;
  int dot_stocker = 0;    // 0: no dot
};

// The settings of the sheet's machine (record 1694, the print sheet's
// machine: the device record at 134 starts with a model code). The dot
// stocker defaults to the device's (record 681). A value the marks cannot
// use takes its default: a type other than 1 or 2, a side outside 1..4, a
// size or distance that is not a finite number of at least 0, a stocker
// outside 0..10.
PinMarkSettings PinMark_LoadSettings(const VekSheetRecord* record);
// Writes the six keys in their order; false when the ini could not be
// written.
bool PinMark_SaveSettings(const VekSheetRecord* record, const PinMarkSettings& s);

// The marks' distance ("150_leng") as the long-sheet joining's default: 0
// when it is missing or not a finite number.
double PinMark_ReadDistance(int machine_id);

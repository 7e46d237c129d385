// The files a scripted cut or pick runs on: the sample drawing, a copy of
// it named as a cut result, and frame files of one drawing sheet each for
// machine 102 (front side, back side, and the copy as the sheet's drawing).
#pragma once

#include <string>

struct VekSheetRecord;

constexpr int kCutPickMachine = 102;

// A drawing sheet of machine 102 for the drawing: the sheet defaults of a
// drawing, A3 landscape, placed on the paper; manual pens 1-4 set and 5-10
// not, pens 1-4 drawn by VEK pens 1-4; byte 604 = 2 for a back side.
void CutPickSample_Sheet(const char* drawing, bool back, VekSheetRecord* out);

// Writes CUTPICK.DRW, SELF.C01, FRAME.WF, BACK.WF and SELF.WF into the
// folder (a native path). False with the reason.
bool CutPickSample_Write(const std::string& folder, std::string* error);

// The step script of cutpickdemo: the panel's part for one cut or pick
// dialog, clicks on the monitor, the pen dialog's boxes and its print job.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

struct VekSheetRecord;

struct CutPickStep {
  std::string text;  // as written, for messages
  std::string name;
  std::string value;
  std::vector<double> numbers;  // click X:Y, pens N,N…, radio/button ID
};

// Splits "a;b=1;…" into steps. False with the message (an unknown step
// name or a value it cannot take) naming the step.
bool CutPickScript_Parse(const std::string& script, std::vector<CutPickStep>* steps, std::string* error);

// Runs the steps on the host window with the sheet record. 0 when every
// step ran and no dialog is left open; 1 with the reason in `error`.
int CutPickScript_Run(HWND host, VekSheetRecord* record, const std::vector<CutPickStep>& steps,
                      std::string* error);

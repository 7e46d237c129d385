// The panel's table of functions: one row per function button. The panel's
// code never names a function dialog; each function library fills its row
// through VekExPrn_AddFunction, which vekexprn's main calls at start, before
// the window is built.
#pragma once

#include "platform/user/user_types.h"

struct VekSheetRecord;

// Builds the creation parameter of a dialog from the current sheet; the
// panel owns it and frees it with the row's freer when it builds the next
// one or closes. Without a maker the current record is the parameter.
using VekExPrnParamMaker = LPARAM (*)(VekSheetRecord* current);
using VekExPrnParamFreer = void (*)(LPARAM param);

struct VekExPrnFunction {
  int button = 0;
  const char* text = nullptr;
  int template_id = 0;
  DLGPROC proc = nullptr;
  VekExPrnParamMaker make_param = nullptr;
  VekExPrnParamFreer free_param = nullptr;
  bool enter_target = false;     // the dialog takes the Enter key
  bool monitor_notices = false;  // the dialog takes the monitor's picks and clicks
};

constexpr int kExPrnFunctionCount = 9;

// Fills the row of the function's button; 0 for a button the panel does
// not have.
int VekExPrn_AddFunction(const VekExPrnFunction& row);
// The row of a button (its dialog procedure null while no library filled
// it); null for a button the panel does not have.
const VekExPrnFunction* VekExPrn_FindFunction(int button);
// Every row back to its button alone (tests).
void VekExPrn_ClearFunctions();

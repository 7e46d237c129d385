// A dialog hook that answers the printer property dialog as an operator
// would: A3, landscape, monochrome, then OK or Cancel; it notes which
// template it was shown.
#pragma once

#include "platform/print/property_dialog.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace prntest {

struct PropertyAnswer {
  bool ok;
  int seen_template = 0;
};

// For Ui_SetDialogHook, with a PropertyAnswer as the context.
inline void AnswerA3LandscapeMono(HWND dialog, int template_id, void* context) {
  auto* answer = static_cast<PropertyAnswer*>(context);
  answer->seen_template = template_id;
  SendMessageA(GetDlgItem(dialog, kPrnPropPaper), CB_SETCURSEL, 1, 0);  // A3
  CheckRadioButton(dialog, kPrnPropPortrait, kPrnPropLandscape, kPrnPropLandscape);
  CheckRadioButton(dialog, kPrnPropColor, kPrnPropMono, kPrnPropMono);
  SendMessageA(dialog, WM_COMMAND, answer->ok ? IDOK : IDCANCEL, 0);
}

}  // namespace prntest

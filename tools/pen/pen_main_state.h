// The state of vekpen's dialog 12000 that its sub-dialogs share: the
// editing object of the current sheet and the rows of the list.
#pragma once

#include <memory>

#include "platform/user/user_types.h"
#include "tools/pen/pen_edit.h"
#include "tools/pen/pen_rows.h"

struct VekPenMainState {
  HWND dialog = 0;
  std::unique_ptr<VekPenEdit> edit;
  VekPenRowTable rows;
  HWND sub = 0;  // the open sub-dialog (12400 or 2300), one at a time
};

VekPenMainState& VekPenMain_State();
// Selects the pair in the layer and pen lists (added when missing).
void VekPenMain_SelectPair(HWND dialog, int layer, int pen);
// The not-set list, the check drawing and the next candidate.
void VekPenMain_SubCommand(HWND dialog, int command);
// A sub-dialog ended (WM_USER_PENSUBEND).
void VekPenMain_SubEnded(HWND dialog, HWND sub, LPARAM lp);
// A click in the monitor.
void VekPenMain_Pick(HWND dialog, LPARAM point);

// The demo's main dialog 30000: the sheet lines, the placement fields and
// the last click on the monitor.
#pragma once

#include "platform/user/user_types.h"

enum : int {
  kDemoIdOriginX = 30001,
  kDemoIdOriginY = 30002,
  kDemoIdAngle = 30003,
  kDemoIdScaleX = 30004,
  kDemoIdScaleY = 30005,
  kDemoIdInfo1 = 30011,  // .. 30014
  kDemoIdFront = 30015,
  kDemoIdBack = 30016,
  kDemoIdClick = 30017,
};

INT_PTR DemoMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Takes the fields into the current record as the operator left them: the
// matrix rebuilt, the placement written and committed, the monitor redrawn.
void DemoMain_Apply(HWND dialog);

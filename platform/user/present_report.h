// Inside the layer: where window changes and painted pixels reach the
// presenter (present.h). Each call does nothing while nothing presents.
#pragma once

#include "platform/user/present.h"

namespace user {

// A change of a window: reported for top-level windows of this process only.
void ReportChange(HWND hwnd, UiChange change);
// Pixels of the window's top-level surface were drawn within box (surface
// coordinates); the presenter copies them before this returns.
void ReportDamage(HWND top, const RECT& box);

}  // namespace user

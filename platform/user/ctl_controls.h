// The standard control classes, one file each.
#pragma once

#include "platform/user/ctl_common.h"

namespace ctl {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();

// Where entry index of a combo box's list is clicked (client coordinates),
// scrolling the list so that it shows; false for no such entry.
bool ComboItemPoint(HWND combo, int index, POINT* at);

}  // namespace ctl

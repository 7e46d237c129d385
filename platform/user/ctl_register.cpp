/*
 * Registers the six standard control classes, then adds the window bars' non-client hooks, which
 * register only once.
 */
#include "platform/user/ctl_controls.h"
#include "platform/user/user_internal.h"

namespace user {

void RegisterStandardControls() {
  ctl::RegisterButtonClass();
  ctl::RegisterStaticClass();
  ctl::RegisterEditClass();
  ctl::RegisterListBoxClass();
  ctl::RegisterComboBoxClass();
  ctl::RegisterScrollBarClass();
  RegisterScrollBarParts();
}

}  // namespace user

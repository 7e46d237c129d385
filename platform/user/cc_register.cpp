// Registration of the common control classes with the other system classes.
#include "platform/user/cc_common.h"
#include "platform/user/commctrl.h"
#include "platform/user/user_internal.h"

namespace user {

void RegisterCommonControls() {
  // A class already registered stays as it is (RegisterClassEx refuses it).
  cc::RegisterProgressClass();
  cc::RegisterUpDownClass();
  cc::RegisterStatusBarClass();
  cc::RegisterTrackbarClass();
  cc::RegisterListViewClass();
}

}  // namespace user

void InitCommonControls() { user::EnsureSystemClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  user::EnsureSystemClasses();
  return TRUE;
}

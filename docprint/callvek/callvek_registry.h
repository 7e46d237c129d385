// The choice remembered under HKEY_CURRENT_USER "SOFTWARE\QUZ\CALLVEK".
#pragma once

#include <string>
#include <vector>

#include "platform/print/devmode.h"

struct CallVekRemembered {
  std::string printer;             // "" when none
  std::vector<unsigned char> devmode;  // empty when none, or not a whole DEVMODE
  long pos_id = 0;                 // 0 when none
};

CallVekRemembered CallVek_ReadRemembered();
void CallVek_WriteRemembered(const char* printer, const DEVMODEA* devmode, long pos_id);
void CallVek_ForgetRemembered();

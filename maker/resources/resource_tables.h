// Ids and the registration steps of the resource library (inside the
// library only).
#pragma once

#include <vector>

#include "platform/kernel/win_types.h"

namespace vekres {

enum : int {
  kDialogPrintSetup = 1539,
  kDialogPrinterSelection = 4100,
  kDialogSendStatus = 4201,
  kDialogImageAdjustment = 4300,
  kDialogDriverStatus = 4500,
  kMenuSendStatus = 4201,
  kBindingDataType = 5000,
  kBindingDataNt = 5001,
  kBindingData9x = 5002,
};

void RegisterDialogTemplates(HMODULE module);
void RegisterMenus(HMODULE module);
void RegisterPictures(HMODULE module);
void RegisterBindingData(HMODULE module);
// The bytes of resources 5001 and 5002.
std::vector<BYTE> StockBindingData();

}  // namespace vekres

// The print layer plugs its printers into the graphics layer here: CreateDC
// and CreateIC for any driver but "DISPLAY", and ResetDC, go to the hook
// (the print layer installs it with Prn_Register; without it they fail with
// ERROR_INVALID_PARAMETER). The graphics layer knows nothing of printers.
#pragma once

#include <memory>

#include "platform/gdi/gdi_ext.h"

namespace gdi {

class PrinterHook {
 public:
  virtual ~PrinterHook() = default;
  // A printer DC (info: an information context that draws nothing), or 0
  // with the last error set.
  virtual HDC Create(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode, bool info) = 0;
  // New settings for a DC the hook made; false with the last error set.
  virtual bool Reset(HDC hdc, const void* devmode) = 0;
};

// Installs the process's hook (null removes it).
void SetPrinterHook(std::shared_ptr<PrinterHook> hook);
// Installs `hook` only when the process has none: a lesser hook (printer
// information only) never displaces a full one.
void SetPrinterHookUnlessSet(std::shared_ptr<PrinterHook> hook);

// An information DC answering GetDeviceCaps from `info`; draws nothing.
HDC CreateInfoDC(const DeviceInfo& info);

}  // namespace gdi

/*
 * Resolves the printer, DEVMODE and page that a DC request names, and installs a hook that builds
 * only information contexts from them. Prn_DcPrinter finds the printer by the device string,
 * falling back to the DEVMODE's name, then makes the DEVMODE and fills the page target.
 * InfoHook::Create refuses real DCs and turns that page's device info into an information DC.
 */
#include "platform/print/printer_info.h"

#include <memory>
#include <string>

#include "platform/gdi/printer_hook.h"
#include "platform/kernel/errors.h"
#include "platform/print/page_geometry.h"

bool Prn_DcPrinter(LPCSTR device, const void* devmode, PrnPrinter* printer, DEVMODEA* dm, gdi::VectorTarget* target) {
  std::string name = device ? device : "";
  if (name.empty() && devmode) name = Prn_DevModeName(*static_cast<const DEVMODEA*>(devmode));
  auto found = Prn_FindPrinter(name);
  if (!found) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  *printer = *found;
  *dm = Prn_DevModeFor(*printer, devmode);
  if (!Prn_PageTarget(*printer, *dm, target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

namespace {

class InfoHook : public gdi::PrinterHook {
 public:
  HDC Create(LPCSTR, LPCSTR device, LPCSTR, const void* devmode, bool info) override {
    if (!info) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
    }
    PrnPrinter printer;
    DEVMODEA dm;
    gdi::VectorTarget target;
    if (!Prn_DcPrinter(device, devmode, &printer, &dm, &target)) return 0;
    return gdi::CreateInfoDC(Prn_PageDeviceInfo(target));
  }

  // An information context takes no new settings.
  bool Reset(HDC, const void*) override {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
};

}  // namespace

// SetPrinterHookUnlessSet keeps any hook already installed, so calling this after Prn_Register
// leaves the full hook in place.
void Prn_RegisterInfo() { gdi::SetPrinterHookUnlessSet(std::make_shared<InfoHook>()); }

// CreateDC/CreateIC/ResetDC of printers: handed to the print layer's hook.
#include "platform/gdi/printer_hook.h"

#include <strings.h>

#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/errors.h"

namespace gdi {

// Defined outside this file; NewInfoDc calls it before the DC gets its handle.
void InitDefaultSelections(DcObject& dc);

namespace {

std::mutex g_hookLock;
// Guarded by g_hookLock. It starts empty, so printer calls fail until a hook is set.
std::shared_ptr<PrinterHook> g_hook;

// Returns a copy of the shared pointer, taken under the lock. A caller keeps the hook alive
// through its call even if another thread replaces or removes it meanwhile.
std::shared_ptr<PrinterHook> Hook() {
  std::lock_guard<std::mutex> g(g_hookLock);
  return g_hook;
}

// The driver name decides when one is given. The device name is checked only when the driver is
// null, so driver "x" with device "DISPLAY" still goes to the hook.
bool IsDisplay(LPCSTR driver, LPCSTR device) {
  return (driver && strcasecmp(driver, "DISPLAY") == 0) ||
         (!driver && device && strcasecmp(device, "DISPLAY") == 0);
}

HDC NewInfoDc(const DeviceInfo& info) {
  auto dc = std::make_shared<DcObject>();
  dc->type = OBJ_DC;
  dc->kind = DcKind::Info;
  dc->info = info;
  InitDefaultSelections(*dc);
  // The handle exists only after AddObject, so it is written back into the object afterwards.
  HDC h = AddObject(dc);
  dc->handle = h;
  return h;
}

// The hook is asked outside the lock: it makes DCs through this layer.
HDC CreatePrinterDc(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode, bool info) {
  // "DISPLAY" never reaches the hook and needs none: it gets an information DC for the display.
  if (IsDisplay(driver, device)) return NewInfoDc(DisplayInfo());
  auto hook = Hook();
  if (!hook) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return hook->Create(driver, device, port, devmode, info);
}

}  // namespace

void SetPrinterHook(std::shared_ptr<PrinterHook> hook) {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_hook = std::move(hook);
}

// Check and store happen under one lock, so two racing callers cannot both install.
void SetPrinterHookUnlessSet(std::shared_ptr<PrinterHook> hook) {
  std::lock_guard<std::mutex> g(g_hookLock);
  if (!g_hook) g_hook = std::move(hook);
}

HDC CreateInfoDC(const DeviceInfo& info) { return NewInfoDc(info); }

}  // namespace gdi

using namespace gdi;

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode) {
  return CreatePrinterDc(driver, device, port, devmode, true);
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode) {
  return CreatePrinterDc(driver, device, port, devmode, false);
}

HDC ResetDCA(HDC hdc, const void* devmode) {
  if (!FindDc(hdc)) return 0;
  auto hook = Hook();
  if (!hook || !devmode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // On success the same handle comes back, not a new DC.
  return hook->Reset(hdc, devmode) ? hdc : 0;
}

/*
 * Printer handles are kernel-table entries that carry only a printer's name. HandleOf recovers one
 * by downcasting whatever the table holds, and sets ERROR_INVALID_HANDLE for a missing handle or
 * one of another kind. Prn_HandlePrinter looks the name up again on each call, so a handle
 * outlives its printer and reports ERROR_INVALID_PRINTER_NAME once the printer is gone.
 */
#include "platform/print/printer_handles.h"

#include <memory>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"

namespace {

class PrinterHandle : public KernelObject {
 public:
  explicit PrinterHandle(std::string n) : name(std::move(n)) {}
  KernelObjectKind kind() const override { return KernelObjectKind::Other; }
  const std::string name;
};

std::shared_ptr<PrinterHandle> HandleOf(HANDLE h) {
  auto p = std::dynamic_pointer_cast<PrinterHandle>(Kernel_HandleGet(h));
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

}  // namespace

HANDLE Prn_PrinterHandleAdd(const std::string& name) {
  return Kernel_HandleAdd(std::make_shared<PrinterHandle>(name));
}

bool Prn_IsPrinterHandle(HANDLE printer) { return HandleOf(printer) != nullptr; }

std::optional<PrnPrinter> Prn_HandlePrinter(HANDLE printer) {
  auto h = HandleOf(printer);
  if (!h) return std::nullopt;
  auto p = Prn_FindPrinter(h->name);
  if (!p) SetLastError(ERROR_INVALID_PRINTER_NAME);
  return p;
}

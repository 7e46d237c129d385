// Printer handles: what OpenPrinterA gives out, a handle of the kernel's table
// that names its printer. The spooler calls and the change notification both
// look printers up through them.
#pragma once

#include <optional>
#include <string>

#include "platform/kernel/win_types.h"
#include "platform/print/printers.h"

// A new handle naming the printer; 0 when the handle table takes no more.
HANDLE Prn_PrinterHandleAdd(const std::string& name);
// Whether the handle is a printer handle; ERROR_INVALID_HANDLE when not.
bool Prn_IsPrinterHandle(HANDLE printer);
// The printer a handle of OpenPrinterA stands for (ERROR_INVALID_HANDLE, or
// ERROR_INVALID_PRINTER_NAME when its printer has gone).
std::optional<PrnPrinter> Prn_HandlePrinter(HANDLE printer);

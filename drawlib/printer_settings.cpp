/*
 * Reads a printer's default settings into a new global block and marks them for a name too long
 * for the settings' device-name field. Prn_GetDevMode opens the printer, asks for the size,
 * allocates, then reads, and the handle is closed on every return. Prn_SetLongNameAtom runs after
 * that read, and Prn_GetDevModeWithAtom chains the two.
 */
#include "drawlib/printer_settings.h"

#include <cstring>

#include "drawlib/global_mem.h"
#include "platform/print/winspool.h"
#include "toolframe/mem_blocks.h"

namespace {

constexpr int kNoName = -9422;
constexpr int kCannotOpen = -9423;
constexpr int kNoSize = -9425;
constexpr int kCannotRead = -9426;

// The printer handle closed on every way out.
struct OpenedPrinter {
  HANDLE h = 0;
  ~OpenedPrinter() {
    if (h) ClosePrinter(h);
  }
};

}  // namespace

int Prn_GetDevMode(const char* printer, DEVMODEA** out) {
  if (out) *out = nullptr;
  if (!printer || !*printer || !out) return kNoName;
  OpenedPrinter opened;
  if (!OpenPrinterA(const_cast<char*>(printer), &opened.h, nullptr)) return kCannotOpen;
  // With no buffers and mode 0, DocumentPropertiesA returns the size it needs; a negative failure
  // also fails the check below.
  LONG size = DocumentPropertiesA(0, opened.h, const_cast<char*>(printer), nullptr, nullptr, 0);
  // Our DEVMODE is what the layer writes: a size below it cannot hold it.
  if (size < static_cast<LONG>(sizeof(DEVMODEA))) return kNoSize;
  auto* block = static_cast<DEVMODEA*>(Mem_GlobalAlloc(static_cast<size_t>(size)));
  if (!block) return kCannotRead;
  if (DocumentPropertiesA(0, opened.h, const_cast<char*>(printer), block, nullptr, DM_OUT_BUFFER) < 0) {
    Mem_Free(block);
    return kCannotRead;
  }
  *out = block;
  return 0;
}

int Prn_SetLongNameAtom(const char* printer, DEVMODEA* dm) {
  if (!printer || !dm) return -2;
  dm->dmReserved1 = 0;
  size_t length = std::strlen(printer);
  // A name whose zero fits stays in dmDeviceName: 31 characters need 32 bytes and return here,
  // while 32 need the driver area.
  if (length + 1 <= sizeof dm->dmDeviceName) return 0;
  if (!Prn_DevModeHasOurArea(*dm) || length >= sizeof dm->vkPrinterName) return -1;
  return Prn_DevModeSetName(dm, printer) ? 0 : -1;
}

int Prn_GetDevModeWithAtom(const char* printer, DEVMODEA** out) {
  int result = Prn_GetDevMode(printer, out);
  if (result != 0) return result;
  return Prn_SetLongNameAtom(printer, *out);
}

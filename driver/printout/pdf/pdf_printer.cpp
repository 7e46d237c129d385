/*
 * Prepares DEVMODEs for the Distiller printer. Every change passes through VekPrn_MergeDevMode,
 * which lets the printer driver validate it. Both the custom paper and the Distiller defaults rely
 * on it. VekPdf_DistillerPaper finds the printer before setting the paper with the size check on.
 */
#include "driver/printout/pdf/pdf_printer.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/errors.h"
#include "platform/print/winspool.h"
#include "spooler/printers/port_binding.h"

int VekPrn_MergeDevMode(const char* printer, DEVMODEA* dm) {
  if (!printer || !*printer || !dm) return -9604;
  HANDLE handle = 0;
  if (!OpenPrinterA(const_cast<char*>(printer), &handle, nullptr)) return -9605;
  DEVMODEA merged{};
  // The driver writes its result into a separate DEVMODE, so dm changes only when the merge
  // succeeds.
  LONG rc = DocumentPropertiesA(0, handle, const_cast<char*>(printer), &merged, dm, DM_OUT_BUFFER | DM_IN_BUFFER);
  ClosePrinter(handle);
  if (rc < 0) return -9606;
  *dm = merged;
  return 0;
}

int VekPrn_SetCustomPaper(const char* printer, DEVMODEA* dm, int width, int height, int check) {
  if (!printer || !*printer || !dm) return -9928;
  dm->dmPaperSize = kPaperUser;
  dm->dmPaperWidth = static_cast<short>(width);
  dm->dmPaperLength = static_cast<short>(height);
  dm->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
  int rc = VekPrn_MergeDevMode(printer, dm);
  if (rc != 0 || !check) return rc;
  HDC dc = CreateICA("WINSPOOL", printer, nullptr, dm);
  if (!dc) return -9929;
  int w = GetDeviceCaps(dc, HORZSIZE), h = GetDeviceCaps(dc, VERTSIZE);
  DeleteDC(dc);
  // HORZSIZE and VERTSIZE are in millimetres and the request is in tenths: a width of 2100 against
  // 209 mm differs by 10, which is within 100.
  bool near = std::abs(width - w * 10) <= 100 || std::abs(height - h * 10) <= 100;
  return near ? 0 : -9930;
}

bool VekPdf_DistillerDevMode(DEVMODEA* out, char* printer) {
  if (!out) return false;
  char name[256] = {};
  if (!VekPort_FindDistillerPrinter(name)) return false;
  auto p = Prn_FindPrinter(name);
  DEVMODEA dm;
  if (!p || !Prn_DefaultDevMode(*p, &dm)) return false;
  dm.dmFields |= DM_PRINTQUALITY | DM_COLOR;
  // A quality of 600 or below becomes 600; higher ones stay.
  if (dm.dmPrintQuality <= 600) dm.dmPrintQuality = 600;
  dm.dmColor = DMCOLOR_COLOR;
  if (VekPrn_MergeDevMode(name, &dm) != 0) return false;
  *out = dm;
  // The name is copied only after every step has succeeded.
  if (printer) std::memcpy(printer, name, sizeof name);
  return true;
}

int VekPdf_DistillerPaper(DEVMODEA* dm, int width, int height) {
  char name[256] = {};
  if (!VekPort_FindDistillerPrinter(name)) return -19074;
  return VekPrn_SetCustomPaper(name, dm, width, height, 1);
}

void VekPdf_DriverTweak(DEVMODEA* dm, int distiller_version) {
  if (!dm || distiller_version < 5 || dm->dmSpecVersion < 0x400) return;
  unsigned extra = dm->dmDriverExtra, version = dm->dmDriverVersion;
  size_t offset = 0;
  // The byte's place depends on the driver's version and the size of its private data; any other
  // combination leaves offset 0 and nothing changes.
  if (version == 0x600 && extra == 1452) offset = 1060;
  else if (version == 0x600 && extra >= 1471) offset = 1068;
  else if (version == 0x500 && extra >= 1260) offset = 876;
  // Only within the bytes this DEVMODE holds.
  if (offset == 0 || offset >= sizeof(DEVMODEA)) return;
  auto* bytes = reinterpret_cast<unsigned char*>(dm);
  if (bytes[offset] == 1) bytes[offset] = 0;
}

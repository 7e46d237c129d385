/*
 * Wraps spooler and GDI queries about a printer. ReadPrinterInfo does the two-call GetPrinter
 * pattern (size first, then fill) for levels 5 and 2, each level with its own four failure codes.
 * VekPrn_DeviceCaps finds the port through those blocks, level 5 first, and asks
 * DeviceCapabilities; VekPrn_PaperSizeByCode pairs the DC_PAPERS and DC_PAPERSIZE lists by index.
 * VekPrn_PhysicalPageSize opens an information context and turns physical pixels into 0.1 mm
 * through VekPrn_DevicePixelsPerMeter. Each printer handle and device context is closed before the
 * function returns, and nothing is kept between calls.
 */
#include "tools/printerfiles/printer_query.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/printer_settings.h"
#include "platform/kernel/errors.h"
#include "toolframe/mem_blocks.h"

namespace {

// Failure codes in the order of the steps of ReadPrinterInfo: empty name, open, size, read.
struct InfoCodes {
  int noName, noOpen, noSize, noRead;
};

// GetPrinter at `level` into a malloc'd block (the structure's texts point
// into the same block, so one free releases everything).
int ReadPrinterInfo(const char* printer, DWORD level, void** out, const InfoCodes& codes) {
  if (out) *out = nullptr;
  if (!printer || !*printer) return codes.noName;
  HANDLE handle = 0;
  if (!OpenPrinterA(const_cast<char*>(printer), &handle, nullptr)) return codes.noOpen;
  DWORD needed = 0;
  // A call without buffer only to learn the size; its failure is expected, so only needed is
  // checked.
  GetPrinterA(handle, level, nullptr, 0, &needed);
  if (needed == 0) {
    ClosePrinter(handle);
    return codes.noSize;
  }
  void* block = std::calloc(1, needed);
  if (!block || !GetPrinterA(handle, level, static_cast<BYTE*>(block), needed, &needed)) {
    std::free(block);
    ClosePrinter(handle);
    return codes.noRead;
  }
  ClosePrinter(handle);
  // A null out makes the call a test: the block is freed after a successful read.
  if (out) *out = block;
  else std::free(block);
  return 0;
}

// The port DeviceCapabilities is asked with.
bool PortOf(const char* printer, std::string* port) {
  PRINTER_INFO_5A* five = nullptr;
  if (VekPrn_GetPrinterInfo5(printer, &five) == 0) {
    *port = five->pPortName ? five->pPortName : "";
    std::free(five);
    return true;
  }
  PRINTER_INFO_2A* two = nullptr;
  if (VekPrn_GetPrinterInfo2(printer, &two) == 0) {
    *port = two->pPortName ? two->pPortName : "";
    std::free(two);
    return true;
  }
  return false;
}

// Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

int VekPrn_GetPrinterInfo5(const char* printer, PRINTER_INFO_5A** out) {
  return ReadPrinterInfo(printer, 5, reinterpret_cast<void**>(out), {-9656, -9657, -9658, -9659});
}

int VekPrn_GetPrinterInfo2(const char* printer, PRINTER_INFO_2A** out) {
  return ReadPrinterInfo(printer, 2, reinterpret_cast<void**>(out), {-9488, -9489, -9490, -9491});
}

int VekPrn_DeviceCaps(const char* printer, int capability, char* output, const DEVMODEA* devmode) {
  std::string port;
  if (!PortOf(printer, &port)) return -1;
  return DeviceCapabilitiesA(printer, port.c_str(), static_cast<WORD>(capability), output, devmode);
}

int VekPrn_PaperSizeByCode(const char* printer, int code, int orientation, int* out_width, int* out_height) {
  if (out_width) *out_width = 0;
  if (out_height) *out_height = 0;
  if (!printer || !*printer) return -9595;
  // Null output asks only for the count; the printer list count fixes both buffers below.
  const int count = VekPrn_DeviceCaps(printer, DC_PAPERS, nullptr, nullptr);
  if (count < 1) return -9596;
  // Two bytes per paper code and eight per size, two 32-bit values each.
  std::vector<char> codes(static_cast<size_t>(count) * 2), sizes(static_cast<size_t>(count) * 8);
  // Both lists must report the same count, since a code and its size are matched by position.
  if (VekPrn_DeviceCaps(printer, DC_PAPERS, codes.data(), nullptr) != count ||
      VekPrn_DeviceCaps(printer, DC_PAPERSIZE, sizes.data(), nullptr) != count)
    return -9596;
  for (int i = 0; i < count; ++i) {
    uint16_t c;
    // Copying out of the byte buffer avoids reading a misaligned 16-bit value.
    std::memcpy(&c, codes.data() + i * 2, 2);
    if (c != static_cast<uint16_t>(code)) continue;
    int32_t xy[2];
    std::memcpy(xy, sizes.data() + i * 8, 8);
    // Orientation 2 exchanges the sides: a 2970 x 4200 entry gives width 4200, height 2970.
    const bool turned = orientation == 2;
    if (out_width) *out_width = turned ? xy[1] : xy[0];
    if (out_height) *out_height = turned ? xy[0] : xy[1];
    return 0;
  }
  return -9597;
}

int VekPrn_DevicePixelsPerMeter(HDC dc, int* out_x, int* out_y) {
  const double mm_x = GetDeviceCaps(dc, HORZSIZE), mm_y = GetDeviceCaps(dc, VERTSIZE);
  // A zero or negative size in millimetres gives no resolution and nothing is written.
  if (!(mm_x > 0.00001) || !(mm_y > 0.00001)) return -9515;
  // Example: 4960 pixels over 210 mm is 23.619 per mm, 23619.05 per metre, rounded to 23619.
  if (out_x) *out_x = RoundHalfAway(GetDeviceCaps(dc, HORZRES) / mm_x * 1000);
  if (out_y) *out_y = RoundHalfAway(GetDeviceCaps(dc, VERTRES) / mm_y * 1000);
  return 0;
}

int VekPrn_PhysicalPageSize(const char* printer, const DEVMODEA* devmode, int* out_width, int* out_height) {
  if (out_width) *out_width = 0;
  if (out_height) *out_height = 0;
  if (!printer || !*printer) return -9600;
  DEVMODEA* own = nullptr;
  if (!devmode) {
    const int rc = Prn_GetDevMode(printer, &own);
    if (rc != 0) return rc;
    devmode = own;
  }
  HDC dc = CreateICA("WINSPOOL", printer, nullptr, devmode);
  // The settings block read for a null DEVMODE is released at once, before any return below.
  Mem_Free(own);
  if (!dc) return -9601;
  int ppm_x = 0, ppm_y = 0;
  const int rc = VekPrn_DevicePixelsPerMeter(dc, &ppm_x, &ppm_y);
  // Both physical sizes are read before the context is deleted; the resolution result is checked
  // only after, so a failure does not leak the context.
  const int physical_x = GetDeviceCaps(dc, PHYSICALWIDTH), physical_y = GetDeviceCaps(dc, PHYSICALHEIGHT);
  DeleteDC(dc);
  if (rc != 0) return rc;
  // Whole millimetres, given in 0.1 mm; a zero resolution gives no size.
  if (out_width) *out_width = ppm_x ? RoundHalfAway(double(physical_x) / ppm_x * 1000) * 10 : 0;
  if (out_height) *out_height = ppm_y ? RoundHalfAway(double(physical_y) / ppm_y * 1000) * 10 : 0;
  return 0;
}

// What a printer of the print layer says about itself, in the forms the
// suite's tools and the spooler ask for: its PRINTER_INFO blocks, its device
// capabilities (paper codes, sizes, names), a paper's size by code, the
// resolution of a device context and the physical page under a DEVMODE.
// Sizes are in 0.1 mm. Printer names are CP932.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/print/winspool.h"

// PRINTER_INFO_5 / PRINTER_INFO_2 of the printer in a new block the caller
// frees with std::free (Mem_Free does too); with a null out only a test.
// Info5: 0; -9656 no name, -9657 cannot open, -9658 no size, -9659 cannot read.
// Info2: 0; -9488 no name, -9489 cannot open, -9490 no size, -9491 cannot read.
int VekPrn_GetPrinterInfo5(const char* printer, PRINTER_INFO_5A** out);
int VekPrn_GetPrinterInfo2(const char* printer, PRINTER_INFO_2A** out);

// DeviceCapabilities of the printer on its port (from PRINTER_INFO_5, else
// PRINTER_INFO_2): the count, or -1 when neither can be read or the printer
// refuses. DC_PAPERS gives 16-bit codes, DC_PAPERSIZE two 32-bit values per
// paper (0.1 mm), DC_PAPERNAMES 64-byte names; output null: only the count.
int VekPrn_DeviceCaps(const char* printer, int capability, char* output, const DEVMODEA* devmode);

// The size of paper `code` in the printer's list (default settings): width
// its x, height its y, exchanged for orientation 2. 0; -9595 no name, -9596
// no paper list, -9597 the code is not offered (sizes 0 on every failure).
int VekPrn_PaperSizeByCode(const char* printer, int code, int orientation, int* out_width, int* out_height);

// Device pixels per metre: round(HORZRES / HORZSIZE x 1000), likewise y,
// half away from zero. 0; -9515 when HORZSIZE or VERTSIZE is not above
// 0.00001 (outputs untouched).
int VekPrn_DevicePixelsPerMeter(HDC dc, int* out_x, int* out_y);

// The printer's physical page under the DEVMODE (its default settings when
// null) in 0.1 mm, whole millimetres. 0; -9600 no name, -9601 no information
// context, or the failure of the settings read or of the resolution (both
// sizes 0 on failure).
int VekPrn_PhysicalPageSize(const char* printer, const DEVMODEA* devmode, int* out_width, int* out_height);

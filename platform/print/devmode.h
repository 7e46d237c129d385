// Printer settings (DEVMODE): the 156-byte public part at the offsets the
// suite reads and writes, then our own driver area. Stored in ".PPT" files
// and handed between processes, so the layout is fixed and packed.
//
// A printer name of 32 bytes or more (with its zero) does not fit the
// public name: the public name is cut on a character, the whole name lives
// in the driver area, and dmReserved1 (offset 140) says 1. Any other
// nonzero value there (an atom number of older files) means the public
// name is the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kernel/win_types.h"

#pragma pack(push, 1)
struct DEVMODEA {
  char dmDeviceName[32];     //   0
  WORD dmSpecVersion;        //  32  0x0401
  WORD dmDriverVersion;      //  34  0x0100
  WORD dmSize;               //  36  156
  WORD dmDriverExtra;        //  38  our driver area: 1132
  DWORD dmFields;            //  40
  short dmOrientation;       //  44  1 portrait, 2 landscape
  short dmPaperSize;         //  46  DMPAPER_* or our codes (papers.h)
  short dmPaperLength;       //  48  0.1 mm
  short dmPaperWidth;        //  50  0.1 mm
  short dmScale;             //  52
  short dmCopies;            //  54
  short dmDefaultSource;     //  56
  short dmPrintQuality;      //  58  dpi, or a negative DMRES_*
  short dmColor;             //  60  1 monochrome, 2 colour
  short dmDuplex;            //  62  1 simplex, 2 long edge, 3 short edge
  short dmYResolution;       //  64
  short dmTTOption;          //  66
  short dmCollate;           //  68
  char dmFormName[32];       //  70
  WORD dmLogPixels;          // 102
  DWORD dmBitsPerPel;        // 104
  DWORD dmPelsWidth;         // 108
  DWORD dmPelsHeight;        // 112
  DWORD dmDisplayFlags;      // 116
  DWORD dmDisplayFrequency;  // 120
  DWORD dmICMMethod;         // 124
  DWORD dmICMIntent;         // 128
  DWORD dmMediaType;         // 132
  DWORD dmDitherType;        // 136
  DWORD dmReserved1;         // 140  1: the long name is in the driver area
  DWORD dmReserved2;         // 144
  DWORD dmPanningWidth;      // 148
  DWORD dmPanningHeight;     // 152
  // Our driver area.
  char vkSignature[4];       // 156  "VKDM"
  DWORD vkVersion;           // 160  1
  char vkMedia[96];          // 164  PWG media name ("iso_a4_210x297mm")
  char vkJobOptions[260];    // 260  PDF job-options file of the printer property file
  char vkPrinterName[256];   // 520  the whole printer name
  char vkOptions[512];       // 776  more options, "name=value" separated by blanks
};
#pragma pack(pop)

static_assert(offsetof(DEVMODEA, dmSpecVersion) == 32);
static_assert(offsetof(DEVMODEA, dmSize) == 36);
static_assert(offsetof(DEVMODEA, dmDriverExtra) == 38);
static_assert(offsetof(DEVMODEA, dmFields) == 40);
static_assert(offsetof(DEVMODEA, dmOrientation) == 44);
static_assert(offsetof(DEVMODEA, dmPaperSize) == 46);
static_assert(offsetof(DEVMODEA, dmPaperLength) == 48);
static_assert(offsetof(DEVMODEA, dmPaperWidth) == 50);
static_assert(offsetof(DEVMODEA, dmCopies) == 54);
static_assert(offsetof(DEVMODEA, dmPrintQuality) == 58);
static_assert(offsetof(DEVMODEA, dmColor) == 60);
static_assert(offsetof(DEVMODEA, dmDuplex) == 62);
static_assert(offsetof(DEVMODEA, dmFormName) == 70);
static_assert(offsetof(DEVMODEA, dmReserved1) == 140);
static_assert(offsetof(DEVMODEA, vkSignature) == 156);
static_assert(offsetof(DEVMODEA, vkVersion) == 160);
static_assert(offsetof(DEVMODEA, vkMedia) == 164);
static_assert(offsetof(DEVMODEA, vkJobOptions) == 260);
static_assert(offsetof(DEVMODEA, vkPrinterName) == 520);
static_assert(offsetof(DEVMODEA, vkOptions) == 776);
static_assert(sizeof(DEVMODEA) == 1288);

using DEVMODE = DEVMODEA;
using PDEVMODEA = DEVMODEA*;

inline constexpr WORD kDevModePublicSize = 156;
inline constexpr WORD kDevModeDriverExtra = sizeof(DEVMODEA) - kDevModePublicSize;
inline constexpr DWORD kDevModeLongName = 1;  // dmReserved1: name in vkPrinterName

enum : DWORD {
  DM_ORIENTATION = 0x00000001,
  DM_PAPERSIZE = 0x00000002,
  DM_PAPERLENGTH = 0x00000004,
  DM_PAPERWIDTH = 0x00000008,
  DM_SCALE = 0x00000010,
  DM_COPIES = 0x00000100,
  DM_DEFAULTSOURCE = 0x00000200,
  DM_PRINTQUALITY = 0x00000400,
  DM_COLOR = 0x00000800,
  DM_DUPLEX = 0x00001000,
  DM_FORMNAME = 0x00010000,
};
enum : short {
  DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2,
  DMCOLOR_MONOCHROME = 1, DMCOLOR_COLOR = 2,
  DMDUP_SIMPLEX = 1, DMDUP_VERTICAL = 2, DMDUP_HORIZONTAL = 3,
  DMRES_DRAFT = -1, DMRES_LOW = -2, DMRES_MEDIUM = -3, DMRES_HIGH = -4,
};

// A cleared DEVMODE with the sizes, versions and our signature.
void Prn_DevModeClear(DEVMODEA* dm);
// Writes the printer name: the public name cut on a character, and for a
// long name the whole name in the driver area with dmReserved1 = 1 (else 0).
// False for a name of 256 bytes or more (nothing written).
bool Prn_DevModeSetName(DEVMODEA* dm, const char* name);
// The printer name a DEVMODE stands for (the long one when it has it).
std::string Prn_DevModeName(const DEVMODEA& dm);
// True when the DEVMODE carries our driver area.
bool Prn_DevModeHasOurArea(const DEVMODEA& dm);

// Reads a DEVMODE handed in from outside (a ".PPT" file, DM_IN_BUFFER):
// usable only when dmSize is 156 and dmSize + dmDriverExtra fits `size`.
// The public part is copied with its name made terminated; a driver area
// that is not ours (or shorter than ours) is rebuilt empty, ours is taken
// with every text made terminated. False (out untouched) when unusable.
bool Prn_DevModeImport(const void* bytes, size_t size, DEVMODEA* out);

// Copies text into a fixed field, cut on a character, zero-terminated.
void Prn_CopyText(char* field, size_t field_size, const std::string& text);

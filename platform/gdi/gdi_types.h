// Types, records and constants of the graphics layer.
//
// The suite calls the 32-bit Windows graphics interface by name. These are
// our own declarations with the sizes and offsets the suite's records and
// files rely on; every handle is a 32-bit value from the graphics handle
// table (gdi_handles.cpp), never a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/win_types.h"

using HGDIOBJ = uint32_t;
using HDC = uint32_t;
using HPEN = uint32_t;
using HBRUSH = uint32_t;
using HBITMAP = uint32_t;
using HRGN = uint32_t;
using HFONT = uint32_t;
using HPALETTE = uint32_t;
using HENHMETAFILE = uint32_t;
using HMETAFILE = uint32_t;
using COLORREF = uint32_t;
using FLOAT = float;
using LPPOINT = struct POINT*;

// Red sits in the low byte and blue in the third: RGB(255, 128, 0) is 0x000080FF. Each argument is
// masked to 8 bits, so 256 becomes 0.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// No RGB result equals it, since RGB leaves the top byte 0.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
// The 0x01 top byte marks a palette index rather than a colour: PALETTEINDEX(3) is 0x01000003.
// Only the low 16 bits of i are kept.
constexpr COLORREF PALETTEINDEX(int i) { return 0x01000000u | static_cast<uint16_t>(i); }

#pragma pack(push, 1)
// Packing to 1 byte, checked by the size and offset asserts, keeps each record byte for byte as
// the suite's records and files lay it out.
struct POINT {
  LONG x;
  LONG y;
};
static_assert(sizeof(POINT) == 8);
using POINTL = POINT;

struct POINTS {
  SHORT x;
  SHORT y;
};
static_assert(sizeof(POINTS) == 4);

struct SIZE {
  LONG cx;
  LONG cy;
};
static_assert(sizeof(SIZE) == 8);
using SIZEL = SIZE;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
static_assert(sizeof(RECT) == 16);
static_assert(offsetof(RECT, bottom) == 12);
using RECTL = RECT;
using LPRECT = RECT*;

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x is the width; y unused
  COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);
static_assert(offsetof(LOGPEN, lopnColor) == 12);

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  uint32_t lbHatch;  // hatch style, or a bitmap / packed DIB handle
};
static_assert(sizeof(LOGBRUSH) == 12);

// ExtCreatePen's pen as GetObject returns it (without user style entries).
struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  uint32_t elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
};
// The 28 bytes count the one declared elpStyleEntry.
static_assert(sizeof(EXTLOGPEN) == 28);

constexpr int LF_FACESIZE = 32;
// Under the Windows contract a negative lfHeight asks for a character height, a positive one for a
// cell height; five LONGs and eight BYTEs put lfFaceName at offset 28.
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);
static_assert(offsetof(LOGFONTA, lfFaceName) == 28);
using LOGFONT = LOGFONTA;

// Eleven LONGs (44 bytes) and eight BYTEs put tmCharSet at offset 52.
struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  BYTE tmReserved[3];  // the 32-bit layout pads to a multiple of 4
};
static_assert(sizeof(TEXTMETRICA) == 56);
static_assert(offsetof(TEXTMETRICA, tmCharSet) == 52);
using TEXTMETRIC = TEXTMETRICA;

// A device-dependent bitmap as GetObject describes it. bmBits is a 32-bit
// field in the suite's records; we keep a native pointer beside it.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
static_assert(offsetof(BITMAP, bmBits) == 20);

// A negative biHeight marks top-down rows, the first row at the top; biSize tells this 40-byte
// header from the 12-byte core one.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);

struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

// Only packing makes this 14 bytes: naturally aligned, bfSize would move from offset 2 to 4.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(offsetof(BITMAPFILEHEADER, bfOffBits) == 10);

// Blue comes first, the reverse of COLORREF's byte order, so converting between them swaps red and
// blue.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};
static_assert(sizeof(RGBTRIPLE) == 3);

// bmiColors declares one entry, and larger colour tables are read past it; the 44 bytes are the
// 40-byte header plus that entry.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

// Contains a BITMAP, so its size too depends on the pointer width.
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

// A point maps as x' = x*eM11 + y*eM21 + eDx and y' = x*eM12 + y*eM22 + eDy: with eM11 = eM22 = 2,
// the other two factors 0 and eDx = eDy = 10, (3, 4) goes to (16, 18).
struct XFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
};
static_assert(sizeof(XFORM) == 24);

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// palNumEntries entries follow the 4-byte head; the 8-byte size counts one of them.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);

// In Windows dwSize is this header's 32 bytes, iType is RDH_RECTANGLES, nCount is the number of
// RECTs in RGNDATA's Buffer and nRgnSize their bytes, 16 each.
struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
static_assert(sizeof(BLENDFUNCTION) == 4);

// Metafile headers: the metafile code fills these in.
struct ENHMETAHEADER {
  DWORD iType;
  DWORD nSize;
  RECTL rclBounds;
  RECTL rclFrame;
  DWORD dSignature;
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;
  SIZEL szlMillimeters;
  DWORD cbPixelFormat;
  DWORD offPixelFormat;
  DWORD bOpenGL;
  SIZEL szlMicrometers;
};
static_assert(sizeof(ENHMETAHEADER) == 108);

// 18 bytes only under packing: the DWORDs mtSize and mtMaxRecord sit at offsets 6 and 12, which
// natural alignment would move.
struct METAHEADER {
  WORD mtType;
  WORD mtHeaderSize;
  WORD mtVersion;
  DWORD mtSize;
  WORD mtNoObjects;
  DWORD mtMaxRecord;
  WORD mtNoParameters;
};
static_assert(sizeof(METAHEADER) == 18);
#pragma pack(pop)

// Object types (GetObjectType).
enum : DWORD {
  OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_METADC = 4, OBJ_PAL = 5, OBJ_FONT = 6,
  OBJ_BITMAP = 7, OBJ_REGION = 8, OBJ_METAFILE = 9, OBJ_MEMDC = 10, OBJ_EXTPEN = 11,
  OBJ_ENHMETADC = 12, OBJ_ENHMETAFILE = 13,
};

// Stock objects.
enum : int {
  // NULL_BRUSH and HOLLOW_BRUSH are one object and 9 names none, so the highest index, STOCK_LAST,
  // is 19.
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
  NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
  OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17,
  DC_BRUSH = 18, DC_PEN = 19,
};
constexpr int STOCK_LAST = 19;

// Pen styles.
enum : DWORD {
  // A pen style is four fields, each under its mask: PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT |
  // PS_JOIN_MITER is 0x12201. Round caps, round joins and cosmetic are the 0 values, so a plain
  // PS_SOLID is a cosmetic pen with round ends.
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
  PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0x0F,
  PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
  PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
  PS_COSMETIC = 0x00000, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000,
};

// Brush styles and hatches.
enum : UINT {
  // BS_NULL and BS_HOLLOW are one style.
  BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_INDEXED = 4,
  BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6, BS_PATTERN8X8 = 7, BS_DIBPATTERN8X8 = 8,
};
enum : int {
  HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
  HS_DIAGCROSS = 5,
};

// Bitmaps and DIBs.
enum : DWORD { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5 };
// Whether a DIB's colour table holds RGBQUADs or 16-bit indices into the selected palette.
enum : UINT { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
constexpr DWORD CBM_INIT = 4;

// Binary raster operations (SetROP2).
enum : int {
  // R2_COPYPEN (13) draws the pen as it is; R2_NOP (11) leaves the destination unchanged.
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
  R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
  R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};

// Ternary raster operations: the truth table byte in bits 16..23.
enum : DWORD {
  // With pattern 0xF0, source 0xCC and destination 0xAA as bit columns, an operation's truth-table
  // byte is its result: SRCCOPY's 0xCC is the source, SRCAND's 0x88 is 0xCC & 0xAA, PATCOPY's 0xF0
  // the pattern.
  SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
  MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09,
  PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062, DSNA = 0x00220326,
};
// Moves back's truth-table byte to bits 24..31: MAKEROP4(SRCCOPY, PATCOPY) is 0xF0CC0020.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000u) | fore; }

// Modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int {
  // The STRETCH_ names share the four values of the older names.
  BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4,
  STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4,
};
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum : int { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };
enum : int {
  MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
  MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
};
enum : DWORD { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3 };

// Text alignment.
enum : UINT {
  // TA_LEFT, TA_TOP and TA_NOUPDATECP are 0 and can't be tested with AND; TA_CENTER (6) contains
  // TA_RIGHT's bit and TA_BASELINE (24) contains TA_BOTTOM's, so compare (align & TA_CENTER) with
  // TA_CENTER rather than testing single bits.
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
  TA_BOTTOM = 8, TA_BASELINE = 24,
};
enum : UINT { ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 0x10, ETO_PDY = 0x2000 };

// Regions.
enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = 0 };
// RGN_COPY takes the first region alone; the others combine two.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
constexpr DWORD RDH_RECTANGLES = 1;

// Fonts.
enum : int {
  FW_DONTCARE = 0, FW_THIN = 100, FW_NORMAL = 400, FW_MEDIUM = 500, FW_SEMIBOLD = 600,
  FW_BOLD = 700, FW_HEAVY = 900,
};
enum : BYTE {
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128,
  OEM_CHARSET = 255,
};
enum : BYTE {
  OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0, DEFAULT_PITCH = 0,
  FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0, FF_ROMAN = 0x10, FF_SWISS = 0x20,
  FF_MODERN = 0x30,
};

// GetDeviceCaps indices.
enum : int {
  // In Windows HORZSIZE and VERTSIZE are millimetres, HORZRES and VERTRES pixels, and LOGPIXELSX
  // and LOGPIXELSY pixels per inch.
  DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
  BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24,
  RASTERCAPS = 38, ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44, LOGPIXELSX = 88, LOGPIXELSY = 90,
  SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108, PHYSICALWIDTH = 110,
  PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113, SCALINGFACTORX = 114,
  SCALINGFACTORY = 115,
};
enum : int { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_METAFILE = 5 };
enum : int {
  // Bit flags ORed into the RASTERCAPS answer.
  RC_BITBLT = 1, RC_BANDING = 2, RC_SCALING = 4, RC_BITMAP64 = 8, RC_DI_BITMAP = 0x80,
  RC_PALETTE = 0x100, RC_DIBTODEV = 0x200, RC_STRETCHBLT = 0x800, RC_STRETCHDIB = 0x2000,
};

// Paths.
enum : BYTE { PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6 };
enum : UINT { FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1 };

// Alpha blending.
enum : BYTE { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };

constexpr int GDI_ERROR = -1;
// The handle table never issues 0xFFFFFFFF, because every handle it makes keeps bit 31 clear.
constexpr HGDIOBJ HGDI_ERROR = 0xFFFFFFFFu;
constexpr UINT CLR_NONE_VALUE = 0xFFFFFFFFu;

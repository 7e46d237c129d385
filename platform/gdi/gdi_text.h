// Text calls of the graphics layer (A forms, CP932 strings) and the font
// enumeration records. Fonts come from fontconfig and FreeType; see
// README.md ("Text") for the face table and the size rules.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

using LPARAM = intptr_t;

constexpr int LF_FULLFACESIZE = 64;

#pragma pack(push, 1)
struct ENUMLOGFONTEXA {
  LOGFONTA elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
  BYTE elfScript[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTEXA) == 188);
static_assert(offsetof(ENUMLOGFONTEXA, elfFullName) == 60);

struct NEWTEXTMETRICA {
  TEXTMETRICA tm;  // the 56-byte text metrics, as the enumeration reports them
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICA) == 72);

struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
static_assert(sizeof(FONTSIGNATURE) == 24);

struct NEWTEXTMETRICEXA {
  NEWTEXTMETRICA ntmTm;
  FONTSIGNATURE ntmFontSig;
};
static_assert(sizeof(NEWTEXTMETRICEXA) == 96);
#pragma pack(pop)

// Font types handed to the enumeration callback.
enum : DWORD { RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4 };
// Further character sets the enumeration reports.
enum : BYTE { HANGUL_CHARSET = 129, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136 };

// logfont is an ENUMLOGFONTEXA, metrics a NEWTEXTMETRICEXA; a 0 result
// stops the enumeration.
using FONTENUMPROCA = int (*)(const LOGFONTA* logfont, const TEXTMETRICA* metrics,
                              DWORD font_type, LPARAM data);

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                 UINT count, const INT* dx);
struct POLYTEXTA {
  int x;
  int y;
  UINT n;
  LPCSTR lpstr;
  UINT uiFlags;
  RECT rcl;
  const INT* pdx;
};
// ExtTextOutA for each entry in turn; FALSE at the first that fails.
BOOL PolyTextOutA(HDC hdc, const POLYTEXTA* texts, int count);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm);
// The face of the selected font as it was asked for.
int GetTextFaceA(HDC hdc, int count, LPSTR face);
// Widths of the characters first..last (single-byte codes), logical units.
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, INT* widths);
int EnumFontFamiliesExA(HDC hdc, LOGFONTA* match, FONTENUMPROCA proc, LPARAM data,
                        DWORD flags);

#include <string>
#include <vector>

namespace gdi {

// The characters of a CP932 text decoded to Unicode, one per character
// (a lead byte without its trail byte, or an undecodable pair, gives U+30FB).
std::vector<uint32_t> DecodeCp932(const char* text, size_t count);

// Our advances of a text in the DC's selected font: one per character, in
// logical units (the dx an EMR_EXTTEXTOUTW carries), and the characters in
// Unicode. False for a bad DC.
bool TextAdvances(HDC hdc, const char* text, int count, std::vector<INT>& dx,
                  std::vector<uint32_t>& unicode);

// Drops every cached face and size (tests that change vek.conf's face table).
void ResetFontCache();

}  // namespace gdi

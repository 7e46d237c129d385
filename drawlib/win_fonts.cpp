// Fonts by face name over the graphics layer.
#include "drawlib/win_fonts.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Carries the wanted face into the enumeration callback and the first matching description back
// out.
struct FaceSearch {
  const char* face;
  LOGFONTA found{};
  bool hit = false;
};

int MatchFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) {
  auto* s = reinterpret_cast<FaceSearch*>(data);
  const auto* elf = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
  // The enumerated names fill fixed arrays and need not end in a null. Each is copied into a
  // buffer one byte longer, whose last byte stays zero.
  char full[LF_FULLFACESIZE + 1] = {};
  std::memcpy(full, elf->elfFullName, LF_FULLFACESIZE);
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf->lfFaceName, LF_FACESIZE);
  // Returning 1 continues the enumeration, and 0 stops it at the first match.
  if (std::strcmp(name, s->face) != 0 && std::strcmp(full, s->face) != 0) return 1;
  s->found = *lf;
  s->hit = true;
  return 0;
}

}  // namespace

int Font_FindFace(const char* face, LOGFONTA* out) {
  if (!face) return -9398;
  if (!*face) return -9399;
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  FaceSearch s{face};
  LOGFONTA all{};
  // DEFAULT_CHARSET with an empty face name lists every face in every character set.
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExA(ic, &all, MatchFace, reinterpret_cast<LPARAM>(&s), 0);
  if (ic) DeleteDC(ic);
  if (!s.hit) return -9320;
  if (out) *out = s.found;
  return 0;
}

int Font_NormalWidth(int height, int width) {
  long long h = std::llabs(static_cast<long long>(height));
  long long w = std::llabs(static_cast<long long>(width));
  // The width counts as normal from half the height up to half rounded up: height 15 accepts 7 or
  // 8, height 16 only 8. Returning 0 then lets the font pick its own width.
  if (w >= h / 2 && w <= h / 2 + h % 2) return 0;
  return width;
}

HFONT Font_CreateIndirect(const LOGFONTA* lf) {
  if (!lf) return 0;
  LOGFONTA copy = *lf;
  copy.lfWidth = Font_NormalWidth(copy.lfHeight, copy.lfWidth);
  return CreateFontIndirectA(&copy);
}

HFONT Font_Create(const char* face, int width, int height, double angle, int weight, int italic,
                  int underline, int strike_out) {
  LOGFONTA lf{};
  if (Font_FindFace(face, &lf) != 0) return 0;
  // Radians become degrees within one turn, and fmod keeps the sign: -pi/2 gives -90, then an
  // escapement of -900 tenths.
  double degrees = std::fmod(angle * 180.0 / M_PI, 360.0);
  double tenths = std::round(degrees * 10.0);  // half away from zero
  // A NaN or infinite angle makes the text horizontal.
  if (!std::isfinite(tenths)) tenths = 0;
  lf.lfWidth = width;
  lf.lfHeight = height;
  lf.lfEscapement = static_cast<LONG>(tenths);
  // Orientation follows escapement, so each glyph turns with the line.
  lf.lfOrientation = lf.lfEscapement;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strike_out ? 1 : 0;
  return Font_CreateIndirect(&lf);
}

HFONT Font_CreateNormal(const char* face, int width, int height, double angle) {
  return Font_Create(face, width, height, angle, FW_NORMAL, 0, 0, 0);
}

int Font_SelectFace(HDC hdc, const char* face, HFONT* font, HFONT* previous) {
  HFONT f = Font_CreateNormal(face, 0, 0, 0.0);
  if (!f) return -9742;
  HGDIOBJ prev = SelectObject(hdc, f);
  if (prev == 0 || prev == HGDI_ERROR) {
    DeleteObject(f);
    return -9741;
  }
  if (font) *font = f;
  if (previous)
    *previous = prev;
  else
    DeleteObject(prev);  // stock fonts stay whatever is asked
  return 0;
}

HFONT Font_GetCurrent(HDC hdc) { return GetCurrentObject(hdc, OBJ_FONT); }

int Font_GetCurrentLogFont(HDC hdc, LOGFONTA* out) {
  if (!out) return -9327;
  HFONT f = Font_GetCurrent(hdc);
  if (!f || GetObjectA(f, sizeof(LOGFONTA), out) != static_cast<int>(sizeof(LOGFONTA))) return -9328;
  return 0;
}

// Fonts of the output stage: selecting a description, changing the current
// font's size, angle and style, the system's fonts and text extents.
#include <cmath>
#include <cstring>

#include "drawlib/win_fonts.h"
#include "driver/printout/prn_gdi.h"
#include "platform/user/window.h"

// The new font stays selected in dc. The replaced font goes to *previous for the caller to own, or
// is deleted when previous is null. If selection fails, the new font is deleted and dc is
// unchanged.
int DrvGdi_SelectLogFont(HDC dc, const LOGFONTA* lf, HFONT* previous) {
  if (!dc || !lf) return -9331;
  HFONT font = Font_CreateIndirect(lf);
  if (!font) return -9331;
  HGDIOBJ old = SelectObject(dc, font);
  if (!old) {
    DeleteObject(font);
    return -9332;
  }
  if (previous) {
    *previous = static_cast<HFONT>(old);
  } else {
    DeleteObject(old);
  }
  return 0;
}

namespace {

// Reads the current font, lets `change` edit its description and selects
// the result in its place.
template <typename Change>
int ChangeCurrentFont(HDC dc, int unreadable, int failed, Change change) {
  LOGFONTA lf{};
  // Without a readable current font, nothing is created and the caller's "unreadable" code comes
  // back.
  if (!dc || Font_GetCurrentLogFont(dc, &lf) != 0) return unreadable;
  change(lf);
  // Passing no previous slot deletes the replaced font, so each change leaves only the new one
  // selected.
  return DrvGdi_SelectLogFont(dc, &lf, nullptr) == 0 ? 0 : failed;
}

}  // namespace

int DrvGdi_SetFontSize(HDC dc, int width, int height) {
  return ChangeCurrentFont(dc, -9333, -9334, [&](LOGFONTA& lf) {
    lf.lfWidth = width;
    lf.lfHeight = height;
  });
}

// Returns tenths of a degree with whole turns removed; trunc keeps the sign. For example, 7π/2
// gives 630°, one turn is removed, leaving 270° and 2700; −π/2 gives −900.
int DrvGdi_Escapement(double radians) {
  double degrees = radians * 180.0 / M_PI;
  double turns = std::trunc(degrees / 360.0);
  return int(std::lround((degrees - turns * 360.0) * 10.0));
}

int DrvGdi_SetFontAngle(HDC dc, double radians) {
  int escapement = DrvGdi_Escapement(radians);
  return ChangeCurrentFont(dc, -9335, -9336, [&](LOGFONTA& lf) {
    // The characters turn with the line, as the advanced mode draws them.
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
  });
}

int DrvGdi_SetFontStyle(HDC dc, int weight, int italic, int underline, int strike_out) {
  // Uses the same error codes as DrvGdi_SetFontAngle.
  return ChangeCurrentFont(dc, -9335, -9336, [&](LOGFONTA& lf) {
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(strike_out ? 1 : 0);
  });
}

void DrvGdi_RestoreSystemFont(HDC dc) {
  if (!dc) return;
  // The previously selected font is deleted once the stock font replaces it.
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  if (old) DeleteObject(old);
}

int DrvGdi_TextExtent(HFONT font, const char* text, SIZE* out) {
  if (!font || !text || !out) return -9847;
  // Measuring happens in a screen-compatible memory DC, so the extent is in that DC's units, not
  // the printer's.
  HDC dc = CreateCompatibleDC(0);
  if (!dc) return -9847;
  HGDIOBJ old = SelectObject(dc, font);
  BOOL measured = old && GetTextExtentPoint32A(dc, text, int(std::strlen(text)), out);
  // The old object is put back before DeleteDC, so the caller's font is not left selected in a
  // deleted DC.
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return measured ? 0 : -9847;
}

int DrvGdi_MessageFont(int kind, LOGFONTA* out) {
  if (!out) return -9908;
  // Kind 1 is the icon-title font; kinds 2 to 6 come from the non-client metrics: caption, menu,
  // status, message and small caption.
  if (kind < 1 || kind > 6) return -9909;
  if (kind == 1) return SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof *out, out, 0) ? 0 : -9910;
  NONCLIENTMETRICSA metrics{};
  // cbSize must be filled in before SystemParametersInfoA reads the structure.
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return -9910;
  switch (kind) {
    case 2: *out = metrics.lfCaptionFont; break;
    case 3: *out = metrics.lfMenuFont; break;
    case 4: *out = metrics.lfStatusFont; break;
    case 5: *out = metrics.lfMessageFont; break;
    default: *out = metrics.lfSmCaptionFont; break;
  }
  return 0;
}

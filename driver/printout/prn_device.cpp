/*
 * Wraps a GDI DC, either a printer opened by name or a DC the caller lends, in a DrvDevice handle.
 * Every call is checked against a mutex-guarded set of live handles. Colour, pen, font and fill
 * settings live in the struct and are selected again by Restore after each page change. Page y
 * counts upward and is flipped into device rows by Row. After NextPage the next page starts only
 * when something is drawn. Outlines are built as GDI paths, turned into regions with holes
 * combined, and filled by a density brush or hatch lines. Calls go Open, drawing and NextPage,
 * EndDoc, then Release.
 */
#include "driver/printout/prn_device.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "drawlib/gdi_draw.h"
#include "drawlib/paint.h"
#include "drawlib/render/text_truetype.h"
#include "drawlib/win_fonts.h"
#include "driver/printout/prn_gdi.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/errors.h"
#include "platform/print/printers.h"
#include "platform/print/winspool.h"
#include "tools/images/dib_image.h"
#include "toolframe/geometry/plane.h"

// The state of one open device; only Open and OpenOnDc create it and only Release frees it.
struct DrvDevice {
  HDC dc = 0;
  // False for a lent DC: it is not deleted on release, and outside a document its size is not read
  // from the device.
  bool ownsDc = true;
  bool document = false;  // a document was started on the DC
  bool pageOpen = false;
  bool pagePending = false;  // the next page starts with its first drawing
  // A page that could not start (the print layer refused the document part
  // before it): the document is incomplete, and the error is kept for the
  // end of the document, whatever happened in between.
  bool pageFailed = false;
  // The code of the first page start that failed; later failures do not overwrite it.
  DWORD pageError = 0;
  std::string printerName;
  bool hasDevMode = false;
  DEVMODEA devMode{};
  // The pen, brush and font this code created; each is deleted on replacement only if it was still
  // the one selected.
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  // Device pixels, used by Row to flip y.
  int width = 0, height = 0;
  int kind = kDrvDevPrinter;
  int pathState = kDrvPathNone;
  int monochrome = 0;
  // The colour asked for, kept apart from usedR/G/B, which monochrome may force to black or white.
  int fillR = 0, fillG = 0, fillB = 0;
  // 1 until the current figure has a segment; it decides whether a line or arc moves to its start
  // or continues from the current position.
  int firstSegment = 1;
  // The union of figures collected by DrvDev_HoleStart, minus the holes cut by DrvDev_HoleEnd,
  // waiting for DrvDev_FillOutline.
  HRGN heldRegion = 0;
  std::string face;
  // charWidth holds half the width asked for, as DrvDev_SetCharSize stores it.
  int charWidth = 10, charHeight = 10;
  int weight = 400, italic = 0, underline = 0, strikeOut = 0;
  int fillKind = kDrvFillDensity;
  int density = 100;
  double hatchAngle = 0;
  int hatchPitch = 0, hatchWidth = 0;
  int usedR = 0, usedG = 0, usedB = 0;
  int bgR = 255, bgG = 255, bgB = 255;
  int penWidth = 1;
  // A non-empty output file is passed to the DC and the document, and makes DrvDev_IsPdfOutput
  // report 1.
  std::string output;
};

namespace {

std::mutex g_liveLock;
// Addresses of the devices between Open/OpenOnDc and Release, so a pointer that was never opened
// or is already released is refused with -1.
std::set<const DrvDevice*> g_live;

bool Valid(const DrvDevice* dev) {
  std::lock_guard<std::mutex> hold(g_liveLock);
  return dev && g_live.count(dev);
}

// With height 1000, y 0 is row 999 and y 999 is row 0.
double Row(const DrvDevice* dev, double y) { return dev->height - y - 1; }
int Row(const DrvDevice* dev, int y) { return dev->height - y - 1; }

// Darkness as the library measures it: white 0, black 100.
int Darkness(int r, int g, int b) { return 100 - (30 * r + 59 * g + 11 * b) / 255; }

void ReplacePen(DrvDevice* dev) {
  HPEN pen = CreatePen(PS_SOLID, dev->penWidth, RGB(dev->usedR, dev->usedG, dev->usedB));
  if (!pen) return;
  HGDIOBJ old = SelectObject(dev->dc, pen);
  // If CreatePen fails the old pen stays, and a pen selected by someone else through
  // DrvDev_DrawingDc is never deleted here.
  if (dev->pen && old == dev->pen) DeleteObject(dev->pen);
  dev->pen = pen;
}

void ReplaceBrush(DrvDevice* dev, HBRUSH brush) {
  if (!brush) return;
  HGDIOBJ old = SelectObject(dev->dc, brush);
  if (dev->brush && old == dev->brush) DeleteObject(dev->brush);
  dev->brush = brush;
}

void ApplyColour(DrvDevice* dev) {
  int r = dev->fillR, g = dev->fillG, b = dev->fillB;
  // In monochrome, any colour but the background is drawn opposite the background: a white
  // background (darkness 0, not over 50) makes it black.
  if (dev->monochrome && (r != dev->bgR || g != dev->bgG || b != dev->bgB)) {
    int v = Darkness(dev->bgR, dev->bgG, dev->bgB) > 50 ? 255 : 0;
    r = g = b = v;
  }
  dev->usedR = r, dev->usedG = g, dev->usedB = b;
  ReplacePen(dev);
  SetTextColor(dev->dc, RGB(r, g, b));
  ReplaceBrush(dev, CreateSolidBrush(RGB(r, g, b)));
}

void ApplyFont(DrvDevice* dev) {
  LOGFONTA lf{};
  // An unknown face leaves the current font selected and unchanged.
  if (Font_FindFace(dev->face.c_str(), &lf) != 0) return;
  lf.lfHeight = dev->charHeight;
  lf.lfWidth = dev->charWidth;
  lf.lfWeight = dev->weight;
  lf.lfItalic = static_cast<BYTE>(dev->italic);
  lf.lfUnderline = static_cast<BYTE>(dev->underline);
  lf.lfStrikeOut = static_cast<BYTE>(dev->strikeOut);
  // The font replaced is ours only when it is the one we made last.
  HFONT previous = 0;
  if (DrvGdi_SelectLogFont(dev->dc, &lf, &previous) != 0) return;
  if (dev->font && previous == dev->font) DeleteObject(dev->font);
  dev->font = static_cast<HFONT>(GetCurrentObject(dev->dc, OBJ_FONT));
}

// Drops the drawing objects before a page ends, so nothing of ours stays
// selected into a DC that is reset or deleted.
void ClearObjects(DrvDevice* dev) {
  // Stock objects go in first, because GDI objects must not be deleted while still selected into a
  // DC.
  SelectObject(dev->dc, GetStockObject(WHITE_PEN));
  SelectObject(dev->dc, GetStockObject(NULL_BRUSH));
  SelectObject(dev->dc, GetStockObject(SYSTEM_FONT));
  if (dev->pen) DeleteObject(dev->pen);
  if (dev->brush) DeleteObject(dev->brush);
  if (dev->font) DeleteObject(dev->font);
  dev->pen = 0, dev->brush = 0, dev->font = 0;
}

void DropHeld(DrvDevice* dev) {
  if (dev->heldRegion) DeleteObject(dev->heldRegion);
  dev->heldRegion = 0;
}

void ReadSize(DrvDevice* dev) {
  // A lent DC outside a document keeps the size given to DrvDev_OpenOnDc.
  if (dev->ownsDc || dev->document) {
    dev->width = GetDeviceCaps(dev->dc, HORZRES);
    dev->height = GetDeviceCaps(dev->dc, VERTRES);
  }
}

// After a page start: the state of the last page carries on.
void Restore(DrvDevice* dev) {
  ReadSize(dev);
  dev->pathState = kDrvPathNone;
  DropHeld(dev);
  DrvGdi_SetBackgroundMode(dev->dc, 1);
  SetBkColor(dev->dc, RGB(dev->bgR, dev->bgG, dev->bgB));
  // Font and colour come after the size and background so the new page draws as the last one did.
  ApplyFont(dev);
  ApplyColour(dev);
}

void Register(DrvDevice* dev) {
  std::lock_guard<std::mutex> hold(g_liveLock);
  g_live.insert(dev);
}

void Forget(DrvDevice* dev) {
  std::lock_guard<std::mutex> hold(g_liveLock);
  g_live.erase(dev);
}

// A page after a page change starts only when something is drawn on it, so
// a change at the end of a sheet leaves no blank page behind.
bool EnsurePage(DrvDevice* dev) {
  if (!dev->pagePending) return true;
  dev->pagePending = false;
  // The error is cleared first, so a failure that sets no code is recorded as 0.
  SetLastError(0);
  if (StartPage(dev->dc) <= 0) {
    if (!dev->pageFailed) dev->pageError = GetLastError();
    dev->pageFailed = true;
    // The pending flag is already cleared, so this failure is reported only once for the page.
    return false;
  }
  dev->pageOpen = true;
  Restore(dev);
  return true;
}

void InitState(DrvDevice* dev) {
  // The default face, 10 high with width 5, half of 10 as DrvDev_SetCharSize would store it;
  // density 100 is solid.
  dev->face = "ＭＳ ゴシック";
  dev->charWidth = 10 / 2, dev->charHeight = 10;
  dev->density = 100;
  Restore(dev);
}

}  // namespace

DrvDevice* DrvDev_Open(const char* printer, const DEVMODEA* devmode, const char* title, const char* output,
                       ABORTPROC abort_proc) {
  // A null or empty printer name is refused before anything is made.
  if (!printer || !*printer) return nullptr;
  auto* dev = new DrvDevice;
  dev->printerName = printer;
  if (devmode) {
    dev->devMode = *devmode;
    dev->hasDevMode = true;
  } else if (auto p = Prn_FindPrinter(printer); p && Prn_DefaultDevMode(*p, &dev->devMode)) {
    dev->hasDevMode = true;
  }
  dev->output = output ? output : "";
  dev->dc = CreateDCA("WINSPOOL", printer, dev->output.empty() ? nullptr : dev->output.c_str(),
                      dev->hasDevMode ? &dev->devMode : nullptr);
  if (!dev->dc) {
    delete dev;
    return nullptr;
  }
  if (abort_proc) SetAbortProc(dev->dc, abort_proc);
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = title;
  info.lpszOutput = dev->output.empty() ? nullptr : dev->output.c_str();
  // Each failure undoes what was already done: a failed document start deletes the DC, and a
  // failed first page aborts the document first.
  if (StartDocA(dev->dc, &info) <= 0) {
    DeleteDC(dev->dc);
    delete dev;
    return nullptr;
  }
  dev->document = true;
  if (StartPage(dev->dc) <= 0) {
    AbortDoc(dev->dc);
    DeleteDC(dev->dc);
    delete dev;
    return nullptr;
  }
  dev->pageOpen = true;
  // Registered only once the first page has started, so no failure path leaves a live pointer;
  // this first page starts at once, not pending.
  Register(dev);
  InitState(dev);
  return dev;
}

DrvDevice* DrvDev_OpenOnDc(HDC dc, int width, int height) {
  // No document is started on a lent DC, so NextPage and EndDoc only drop objects and restore
  // state.
  if (!dc || width < 1 || height < 1) return nullptr;
  auto* dev = new DrvDevice;
  dev->dc = dc;
  dev->ownsDc = false;
  dev->width = width, dev->height = height;
  Register(dev);
  InitState(dev);
  return dev;
}

int DrvDev_NextPage(DrvDevice* dev, const DEVMODEA* devmode) {
  if (!Valid(dev)) return -1;
  // Our objects are dropped before EndPage and ResetDC so none stays selected into a DC being
  // reset.
  ClearObjects(dev);
  DropHeld(dev);
  if (dev->document) {
    dev->pageOpen = false;
    // On failure the page is closed and no page is left pending.
    if (EndPage(dev->dc) <= 0) return -2;
    if (devmode) {
      dev->devMode = *devmode;
      dev->hasDevMode = true;
      // The new devmode applies from the next page on, and Restore re-reads the size it may
      // change; the result of ResetDC is not checked.
      ResetDCA(dev->dc, &dev->devMode);
    }
    dev->pagePending = true;
  }
  Restore(dev);
  return 0;
}

int DrvDev_EndDoc(DrvDevice* dev) {
  if (!Valid(dev)) return -1;
  ClearObjects(dev);
  DropHeld(dev);
  if (!dev->document) return 0;
  // A pending page that got no drawing is dropped, so no blank last page is printed.
  dev->pagePending = false;
  if (dev->pageOpen) {
    dev->pageOpen = false;
    if (EndPage(dev->dc) <= 0) return -2;
  }
  dev->document = false;
  bool ended = EndDoc(dev->dc) > 0;
  if (dev->pageFailed) {
    // A lost page fails the document even when its end went through.
    if (ended || GetLastError() == 0) SetLastError(dev->pageError);
    return -3;
  }
  return ended ? 0 : -3;
}

int DrvDev_Release(DrvDevice* dev) {
  if (!Valid(dev)) return -1;
  // Forgotten first, under the lock, so any later call with this pointer gets -1 before its
  // objects are gone.
  Forget(dev);
  ClearObjects(dev);
  DropHeld(dev);
  // A document that was not ended is thrown away: a stopped job leaves no
  // printout.
  if (dev->document) AbortDoc(dev->dc);
  if (dev->ownsDc) DeleteDC(dev->dc);
  delete dev;
  return 0;
}

bool DrvDev_HoldsMonoBitmap(HDC dc) {
  // A memory DC answers the display's depth; what it draws into is its
  // selected bitmap.
  if (GetObjectType(dc) == OBJ_MEMDC) {
    BITMAP bm{};
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
    return selected && GetObjectA(selected, sizeof bm, &bm) == int(sizeof bm) && bm.bmBitsPixel == 1;
  }
  return GetDeviceCaps(dc, BITSPIXEL) == 1;
}

HDC DrvDev_Dc(const DrvDevice* dev) { return Valid(dev) ? dev->dc : 0; }

HDC DrvDev_DrawingDc(DrvDevice* dev) {
  // Handing out the DC counts as drawing: a pending page starts here.
  if (!Valid(dev) || !EnsurePage(dev)) return 0;
  return dev->dc;
}
int DrvDev_Width(const DrvDevice* dev) { return Valid(dev) ? dev->width : 0; }
int DrvDev_Height(const DrvDevice* dev) { return Valid(dev) ? dev->height : 0; }
int DrvDev_IsPdfOutput(const DrvDevice* dev) { return Valid(dev) && !dev->output.empty() ? 1 : 0; }

int DrvDev_PrinterName(const DrvDevice* dev, char* out, int size) {
  if (!Valid(dev)) return -1;
  if (!out || size < 1) return -2;
  Prn_CopyText(out, size, dev->printerName);
  return 0;
}

bool DrvDev_DevModeCopy(const DrvDevice* dev, DEVMODEA* out) {
  if (!Valid(dev) || !out || !dev->hasDevMode) return false;
  *out = dev->devMode;
  return true;
}

int DrvDev_SetMonochrome(DrvDevice* dev, int flag) {
  if (!Valid(dev)) return -1;
  // A DC drawing into a one-bit bitmap is already two-colour, so the flag is left as it was and 0
  // returned.
  if (DrvDev_HoldsMonoBitmap(dev->dc)) return 0;
  dev->monochrome = flag ? 1 : 0;
  ApplyColour(dev);
  return 0;
}

int DrvDev_DrawsGrey(const DrvDevice* dev) {
  return Valid(dev) && dev->monochrome && !DrvDev_HoldsMonoBitmap(dev->dc) ? 1 : 0;
}

int DrvDev_SetColour(DrvDevice* dev, int red, int green, int blue) {
  if (!Valid(dev)) return -1;
  dev->fillR = red, dev->fillG = green, dev->fillB = blue;
  ApplyColour(dev);
  return 0;
}

int DrvDev_SetPenWidth(DrvDevice* dev, int width) {
  if (!Valid(dev)) return -1;
  // Widths below 1 become 1; the pen keeps the colour in use.
  dev->penWidth = width < 1 ? 1 : width;
  ReplacePen(dev);
  return 0;
}

int DrvDev_SetFace(DrvDevice* dev, const char* face) {
  if (!Valid(dev)) return -1;
  if (!face) return -2;
  // The same face with a font already made needs no new font.
  if (dev->face == face && dev->font) return 0;
  // An unknown face returns -2 and keeps the previous face.
  if (Font_FindFace(face, nullptr) != 0) return -2;
  dev->face = face;
  ApplyFont(dev);
  return 0;
}

int DrvDev_SetCharSize(DrvDevice* dev, int width, int height) {
  if (!Valid(dev)) return -1;
  dev->charHeight = height < 1 ? 1 : height;
  // Width is clamped, then halved: 20 becomes 10, and 1 becomes 0, which lets the font mapper
  // choose the width from the height.
  dev->charWidth = (width < 1 ? 1 : width) / 2;
  ApplyFont(dev);
  return 0;
}

int DrvDev_SetTextStyle(DrvDevice* dev, int weight, int italic, int underline, int strike_out) {
  if (!Valid(dev)) return -1;
  dev->weight = weight, dev->italic = italic, dev->underline = underline, dev->strikeOut = strike_out;
  ApplyFont(dev);
  return 0;
}

int DrvDev_Point(DrvDevice* dev, int x, int y) {
  if (!Valid(dev)) return -1;
  if (!EnsurePage(dev)) return -3;
  // Inside an open outline a point adds nothing to the path.
  if (dev->pathState == kDrvPathOpen) return 0;
  int row = Row(dev, y);
  MoveToEx(dev->dc, x, row, nullptr);
  // LineTo leaves out its end point, so this draws the single pixel at x.
  LineTo(dev->dc, x + 1, row);
  return 0;
}

int DrvDev_Line(DrvDevice* dev, int x1, int y1, int x2, int y2) {
  if (!Valid(dev)) return -1;
  if (!EnsurePage(dev)) return -3;
  // Inside an outline only the figure's first segment moves to its start; later ones continue from
  // the current position and x1, y1 are not used.
  if (dev->pathState != kDrvPathOpen || dev->firstSegment) MoveToEx(dev->dc, x1, Row(dev, y1), nullptr);
  LineTo(dev->dc, x2, Row(dev, y2));
  dev->firstSegment = 0;
  return 0;
}

int DrvDev_Circle(DrvDevice* dev, int x, int y, int r) {
  if (!Valid(dev)) return -1;
  if (!EnsurePage(dev)) return -3;
  // Inside an outline a circle is a figure of its own only.
  if (dev->pathState == kDrvPathOpen && !dev->firstSegment) return 0;
  MathPt c{double(x), double(Row(dev, y))};
  Gdi_DrawCircleF(dev->dc, &c, r, 5);
  dev->firstSegment = 0;
  return 0;
}

int DrvDev_ArcCentre(DrvDevice* dev, double sx, double sy, double cx, double cy, double ex, double ey, int ccw) {
  if (!Valid(dev)) return -1;
  if (!EnsurePage(dev)) return -3;
  MathPt s{sx, Row(dev, sy)}, c{cx, Row(dev, cy)}, e{ex, Row(dev, ey)};
  double radius = std::hypot(sx - cx, sy - cy);
  // The library's arcs turn as seen on the device, whichever way its rows
  // count, so the page's direction holds as it stands.
  int device_ccw = ccw;
  // Inside an outline, after the first segment, the arc continues from the current position.
  int use_position = dev->pathState == kDrvPathOpen && !dev->firstSegment;
  Gdi_DrawArc(dev->dc, &c, &s, &e, device_ccw, use_position, radius < 100 ? 2 : 5);
  dev->firstSegment = 0;
  return 0;
}

int DrvDev_Arc3(DrvDevice* dev, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!Valid(dev)) return -1;
  // The points stay in page coordinates: both paths below flip them themselves.
  MathPt a{x1, y1}, b{x2, y2}, c{x3, y3}, centre{};
  int ccw = 0;
  if (!Math_CircleBy3Points(&a, &b, &c, &centre, &ccw))
    return DrvDev_Line(dev, int(std::lround(x1)), int(std::lround(y1)), int(std::lround(x3)), int(std::lround(y3)));
  return DrvDev_ArcCentre(dev, x1, y1, centre.x, centre.y, x3, y3, ccw);
}

int DrvDev_Text(DrvDevice* dev, double x1, double y1, double x2, double y2, const char* text) {
  if (!Valid(dev)) return -1;
  if (!EnsurePage(dev)) return -3;
  // An empty text returns 0, but only after EnsurePage has already started a pending page.
  if (!text || !*text) return 0;
  MathPt s{x1, Row(dev, y1)}, e{x2, Row(dev, y2)};
  // Rows run downward, so the rise is negated: rows 500 to 400 over x 0 to 100 give +45 degrees.
  double angle = std::atan2(-(e.y - s.y), e.x - s.x);
  double h = dev->charHeight;
  // Characters hang from their top-left corner: one height above the base.
  DrvGdi_OffsetRun(&s, &e, h);
  TextPlacement placement;
  int length = int(std::strlen(text));
  if (Text_Layout(dev->dc, dev->face.c_str(), text, length, h, dev->charWidth, s, e, &placement) != 0) return -2;
  // Near-zero angles are passed as exactly 0; the font is made for this call only and deleted
  // after it.
  HFONT font = Font_Create(dev->face.c_str(), dev->charWidth, dev->charHeight,
                           std::fabs(angle) >= 0.00001 ? angle : 0.0, dev->weight, dev->italic, dev->underline,
                           dev->strikeOut);
  if (!font) return -2;
  HGDIOBJ old = SelectObject(dev->dc, font);
  // The old alignment and font are put back after the run.
  UINT align = SetTextAlign(dev->dc, TA_TOP | TA_LEFT);
  TextPiece piece;
  while (Text_NextPlacedChar(&placement, &piece))
    TextOutA(dev->dc, int(std::lround(piece.anchor.x)), int(std::lround(piece.anchor.y)), piece.text.data(),
             int(piece.text.size()));
  SetTextAlign(dev->dc, align);
  SelectObject(dev->dc, old);
  DeleteObject(font);
  return 0;
}

int DrvDev_BeginOutline(DrvDevice* dev) {
  if (!Valid(dev)) return -1;
  if (!EnsurePage(dev)) return -3;
  // Outlines do not nest: a second BeginOutline returns -2.
  if (dev->pathState != kDrvPathNone) return -2;
  DropHeld(dev);
  dev->pathState = kDrvPathOpen;
  dev->firstSegment = 1;
  // Each outline starts with a density fill, so a hatch must be set after BeginOutline to apply to
  // it.
  dev->fillKind = kDrvFillDensity;
  // Even-odd filling: an area covered by two figures of one path is left empty.
  SetPolyFillMode(dev->dc, ALTERNATE);
  BeginPath(dev->dc);
  return 0;
}

namespace {

// Closes the figure and ends the path; its region (or 0).
HRGN TakePath(DrvDevice* dev) {
  CloseFigure(dev->dc);
  EndPath(dev->dc);
  // The region follows the DC's fill mode; it is 0 when the path yields none.
  return PathToRegion(dev->dc);
}

void NextFigure(DrvDevice* dev) {
  // The next figure's first segment moves to its start again.
  dev->firstSegment = 1;
  BeginPath(dev->dc);
}

void FillHatchLines(DrvDevice* dev, HRGN region, double angle) {
  RECT box{};
  GetRgnBox(region, &box);
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  // The lines reach half the box diagonal plus 1 each way from its centre, so every angle covers
  // the box.
  double half = std::hypot(box.right - box.left, box.bottom - box.top) / 2 + 1;
  // Pitch 4 and width 2 put a line every 6 units; steps below 1 become 1.
  double step = dev->hatchPitch + dev->hatchWidth;
  if (step < 1) step = 1;
  angle = std::fmod(angle, 2 * M_PI);
  double dx = std::cos(angle), dy = -std::sin(angle);  // rows count downwards
  double nx = -dy, ny = dx;
  HPEN pen = CreatePen(PS_SOLID, dev->hatchWidth < 1 ? 1 : dev->hatchWidth, RGB(dev->usedR, dev->usedG, dev->usedB));
  // SaveDC and RestoreDC undo the clip to the region once the lines are stroked.
  int saved = SaveDC(dev->dc);
  ExtSelectClipRgn(dev->dc, region, RGN_AND);
  HGDIOBJ old = SelectObject(dev->dc, pen);
  // The lines are one path stroked at once: the face's clip is worked out
  // (and written to the page) once, not for each line.
  BeginPath(dev->dc);
  for (double t = -half; t <= half; t += step) {
    double px = cx + nx * t, py = cy + ny * t;
    MoveToEx(dev->dc, int(std::lround(px - dx * half)), int(std::lround(py - dy * half)), nullptr);
    LineTo(dev->dc, int(std::lround(px + dx * half)), int(std::lround(py + dy * half)));
  }
  EndPath(dev->dc);
  StrokePath(dev->dc);
  SelectObject(dev->dc, old);
  RestoreDC(dev->dc, saved);
  DeleteObject(pen);
}

}  // namespace

int DrvDev_HoleStart(DrvDevice* dev) {
  if (!Valid(dev)) return -1;
  if (dev->pathState != kDrvPathOpen) return -2;
  HRGN region = TakePath(dev);
  if (region) {
    if (dev->heldRegion) {
      // Each figure closed before a hole joins the held region.
      CombineRgn(dev->heldRegion, dev->heldRegion, region, RGN_OR);
      DeleteObject(region);
    } else {
      dev->heldRegion = region;
    }
  }
  NextFigure(dev);
  return 0;
}

int DrvDev_HoleEnd(DrvDevice* dev) {
  if (!Valid(dev)) return -1;
  if (dev->pathState != kDrvPathOpen) return -2;
  HRGN region = TakePath(dev);
  if (region) {
    // A hole is cut from the held region; with none held, the figure is simply dropped.
    if (dev->heldRegion) CombineRgn(dev->heldRegion, dev->heldRegion, region, RGN_DIFF);
    DeleteObject(region);
  }
  NextFigure(dev);
  return 0;
}

int DrvDev_FillOutline(DrvDevice* dev) {
  if (!Valid(dev)) return -1;
  if (dev->pathState != kDrvPathOpen) return -2;
  HRGN region = TakePath(dev);
  dev->pathState = kDrvPathNone;
  // The last figure joins the held region; without a last figure the held region is filled alone.
  if (region && dev->heldRegion) {
    CombineRgn(region, region, dev->heldRegion, RGN_OR);
  } else if (!region) {
    region = dev->heldRegion;
    dev->heldRegion = 0;
  }
  DropHeld(dev);
  // An outline that yields no region fills nothing and returns 0.
  if (!region) return 0;
  int r = dev->usedR, g = dev->usedG, b = dev->usedB;
  if (dev->monochrome && !DrvDev_HoldsMonoBitmap(dev->dc)) {
    // The grey of the colour asked for: the pen's colour is already forced
    // to black or white, and its grey filled every area solid black, over
    // the lines drawn on it.
    r = dev->fillR, g = dev->fillG, b = dev->fillB;
    double hue, chroma, luma;
    Color_RgbToHcy(r, g, b, &hue, &chroma, &luma);
    // A chroma of 0 keeps the luma: the fill becomes the grey of the asked colour.
    Color_HcyToRgb(hue, 0, luma, &r, &g, &b);
  }
  int saved_r = dev->usedR, saved_g = dev->usedG, saved_b = dev->usedB;
  // The fill colour stands in as the colour in use so the hatch pens take it, and the old colour
  // is put back after the fill.
  dev->usedR = r, dev->usedG = g, dev->usedB = b;
  if (dev->fillKind == kDrvFillDensity) {
    HBRUSH brush = 0;
    if (dev->density < 100) {
      // Every density below 100, 0 included, is drawn with the pattern from Paint_DensityBrush.
      HBITMAP bits = Paint_DensityBrush(dev->density);
      if (bits) {
        brush = CreatePatternBrush(bits);
        DeleteObject(bits);
      }
    } else {
      brush = CreateSolidBrush(RGB(r, g, b));
    }
    if (brush) {
      // A two-colour pattern takes its colours from the DC's text and background colours, so both
      // are set for the fill and then put back.
      COLORREF text = SetTextColor(dev->dc, RGB(dev->bgR, dev->bgG, dev->bgB));
      COLORREF back = SetBkColor(dev->dc, RGB(r, g, b));
      FillRgn(dev->dc, region, brush);
      SetTextColor(dev->dc, text);
      SetBkColor(dev->dc, back);
      DeleteObject(brush);
    }
  } else {
    FillHatchLines(dev, region, dev->hatchAngle);
    // A cross hatch is a second pass at a right angle to the first.
    if (dev->fillKind == kDrvFillCross) FillHatchLines(dev, region, dev->hatchAngle + M_PI / 2);
  }
  dev->usedR = saved_r, dev->usedG = saved_g, dev->usedB = saved_b;
  DeleteObject(region);
  return 0;
}

int DrvDev_AbortOutline(DrvDevice* dev) {
  if (!Valid(dev)) return -1;
  // Allowed whether or not an outline is open; the held region is always dropped.
  if (dev->pathState == kDrvPathOpen) AbortPath(dev->dc);
  dev->pathState = kDrvPathNone;
  DropHeld(dev);
  return 0;
}

int DrvDev_SetDensity(DrvDevice* dev, int percent) {
  if (!Valid(dev)) return -1;
  // A solid fill either way; a density outside 0..100 is refused and the
  // last one kept.
  dev->fillKind = kDrvFillDensity;
  if (percent < 0 || percent > 100) return -2;
  dev->density = percent;
  return 0;
}

int DrvDev_SetHatch(DrvDevice* dev, double angle, int pitch, int width) {
  if (!Valid(dev)) return -1;
  dev->fillKind = kDrvFillHatch;
  // Pitch and width are stored as given; FillHatchLines clamps them when it draws.
  dev->hatchAngle = angle, dev->hatchPitch = pitch, dev->hatchWidth = width;
  return 0;
}

int DrvDev_SetCrossHatch(DrvDevice* dev, double angle, int pitch, int width) {
  int rc = DrvDev_SetHatch(dev, angle, pitch, width);
  // The kind is overwritten only after SetHatch succeeded.
  if (rc == 0) dev->fillKind = kDrvFillCross;
  return rc;
}

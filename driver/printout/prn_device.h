// The output device layer: one printer document behind the drawing
// operations the record interpreter and the image placement use. Positions
// are device pixels with y growing upwards from the bottom edge of the
// printable area; the layer turns them into device rows.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_doc.h"
#include "platform/print/devmode.h"

struct DrvDevice;

enum : int {
  kDrvDevPrinter = 1022,
  kDrvPathNone = 1001,
  kDrvPathOpen = 1002,
  kDrvFillDensity = 1011,
  kDrvFillHatch = 1012,
  kDrvFillCross = 1013,
};

// Opens a document on the printer (default DEVMODE when none is given),
// starts the first page and sets the drawing state; null on any failure.
DrvDevice* DrvDev_Open(const char* printer, const DEVMODEA* devmode, const char* title, const char* output,
                       ABORTPROC abort_proc);
// A device over a DC the caller made (a recording or raster DC): no
// document is started or ended on it; Release leaves the DC alone.
DrvDevice* DrvDev_OpenOnDc(HDC dc, int width, int height);

// 0, -1 an invalid record, -2 the page end failed. The next page starts
// with the first drawing on it (drawing calls give -3 when that fails).
int DrvDev_NextPage(DrvDevice* dev, const DEVMODEA* devmode);
int DrvDev_EndDoc(DrvDevice* dev);
// Ends what is open without printing it (aborts the document) and frees.
int DrvDev_Release(DrvDevice* dev);

HDC DrvDev_Dc(const DrvDevice* dev);
// True when the DC draws into a 1-bit bitmap (a monochrome device).
bool DrvDev_HoldsMonoBitmap(HDC dc);
// The DC for drawing on it directly (images): the page is started first
// when a page change left it pending. 0 on failure.
HDC DrvDev_DrawingDc(DrvDevice* dev);
int DrvDev_Width(const DrvDevice* dev);
int DrvDev_Height(const DrvDevice* dev);
int DrvDev_IsPdfOutput(const DrvDevice* dev);  // 1 when writing into an output file
int DrvDev_PrinterName(const DrvDevice* dev, char* out, int size);
// A copy for the caller, or false.
bool DrvDev_DevModeCopy(const DrvDevice* dev, DEVMODEA* out);

int DrvDev_SetMonochrome(DrvDevice* dev, int flag);
// 1 in monochrome mode on a device with more than 1 bit a pixel, where
// colours are drawn as their grey.
int DrvDev_DrawsGrey(const DrvDevice* dev);
int DrvDev_SetColour(DrvDevice* dev, int red, int green, int blue);
int DrvDev_SetPenWidth(DrvDevice* dev, int width);
int DrvDev_SetFace(DrvDevice* dev, const char* face);
int DrvDev_SetCharSize(DrvDevice* dev, int width, int height);
int DrvDev_SetTextStyle(DrvDevice* dev, int weight, int italic, int underline, int strike_out);

int DrvDev_Point(DrvDevice* dev, int x, int y);
int DrvDev_Line(DrvDevice* dev, int x1, int y1, int x2, int y2);
int DrvDev_Circle(DrvDevice* dev, int x, int y, int r);
int DrvDev_Arc3(DrvDevice* dev, double x1, double y1, double x2, double y2, double x3, double y3);
int DrvDev_ArcCentre(DrvDevice* dev, double sx, double sy, double cx, double cy, double ex, double ey, int ccw);
// The text between the base-line points of a run, hanging from its top.
int DrvDev_Text(DrvDevice* dev, double x1, double y1, double x2, double y2, const char* text);

int DrvDev_BeginOutline(DrvDevice* dev);
int DrvDev_HoleStart(DrvDevice* dev);
int DrvDev_HoleEnd(DrvDevice* dev);
int DrvDev_FillOutline(DrvDevice* dev);
// Drops the outline and its held region without filling.
int DrvDev_AbortOutline(DrvDevice* dev);
int DrvDev_SetDensity(DrvDevice* dev, int percent);  // -2 outside 0..100
int DrvDev_SetHatch(DrvDevice* dev, double angle, int pitch, int width);
int DrvDev_SetCrossHatch(DrvDevice* dev, double angle, int pitch, int width);

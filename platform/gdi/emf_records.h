// Record layouts of enhanced (EMF) and Windows (WMF) metafiles, as they lie
// in files: little-endian, packed. Internal to the metafile code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_types.h"

namespace gdi::emr {

// Record types of enhanced metafiles.
enum : DWORD {
  // Builder writes one of these into the first word of each record. The list has no 69 and nothing
  // from 98 to 113, so these values are not a dense range and cannot index a table without a
  // bounds check.
  HEADER = 1, POLYBEZIER = 2, POLYGON = 3, POLYLINE = 4, POLYBEZIERTO = 5, POLYLINETO = 6,
  POLYPOLYLINE = 7, POLYPOLYGON = 8, SETWINDOWEXTEX = 9, SETWINDOWORGEX = 10,
  SETVIEWPORTEXTEX = 11, SETVIEWPORTORGEX = 12, SETBRUSHORGEX = 13, EOF_ = 14, SETPIXELV = 15,
  SETMAPPERFLAGS = 16, SETMAPMODE = 17, SETBKMODE = 18, SETPOLYFILLMODE = 19, SETROP2 = 20,
  SETSTRETCHBLTMODE = 21, SETTEXTALIGN = 22, SETCOLORADJUSTMENT = 23, SETTEXTCOLOR = 24,
  SETBKCOLOR = 25, OFFSETCLIPRGN = 26, MOVETOEX = 27, SETMETARGN = 28, EXCLUDECLIPRECT = 29,
  INTERSECTCLIPRECT = 30, SCALEVIEWPORTEXTEX = 31, SCALEWINDOWEXTEX = 32, SAVEDC = 33,
  RESTOREDC = 34, SETWORLDTRANSFORM = 35, MODIFYWORLDTRANSFORM = 36, SELECTOBJECT = 37,
  CREATEPEN = 38, CREATEBRUSHINDIRECT = 39, DELETEOBJECT = 40, ANGLEARC = 41, ELLIPSE = 42,
  RECTANGLE = 43, ROUNDRECT = 44, ARC = 45, CHORD = 46, PIE = 47, SELECTPALETTE = 48,
  CREATEPALETTE = 49, SETPALETTEENTRIES = 50, RESIZEPALETTE = 51, REALIZEPALETTE = 52,
  EXTFLOODFILL = 53, LINETO = 54, ARCTO = 55, POLYDRAW = 56, SETARCDIRECTION = 57,
  SETMITERLIMIT = 58, BEGINPATH = 59, ENDPATH = 60, CLOSEFIGURE = 61, FILLPATH = 62,
  STROKEANDFILLPATH = 63, STROKEPATH = 64, FLATTENPATH = 65, WIDENPATH = 66,
  SELECTCLIPPATH = 67, ABORTPATH = 68, GDICOMMENT = 70, FILLRGN = 71, FRAMERGN = 72,
  INVERTRGN = 73, PAINTRGN = 74, EXTSELECTCLIPRGN = 75, BITBLT = 76, STRETCHBLT = 77,
  MASKBLT = 78, PLGBLT = 79, SETDIBITSTODEVICE = 80, STRETCHDIBITS = 81,
  EXTCREATEFONTINDIRECTW = 82, EXTTEXTOUTA = 83, EXTTEXTOUTW = 84, POLYBEZIER16 = 85,
  POLYGON16 = 86, POLYLINE16 = 87, POLYBEZIERTO16 = 88, POLYLINETO16 = 89,
  POLYPOLYLINE16 = 90, POLYPOLYGON16 = 91, POLYDRAW16 = 92, CREATEMONOBRUSH = 93,
  CREATEDIBPATTERNBRUSHPT = 94, EXTCREATEPEN = 95, POLYTEXTOUTA = 96, POLYTEXTOUTW = 97,
  ALPHABLEND = 114, SETLAYOUT = 115, TRANSPARENTBLT = 116,
};

constexpr DWORD kSignature = 0x464D4520;  // " EMF"
// An object index with this bit set names a stock object by its number rather than a handle-table
// slot. Ensure writes stock object 5 as 0x80000005, and such indices never take a slot from
// NewSlot.
constexpr DWORD kStockFlag = 0x80000000u;

#pragma pack(push, 1)
// Common head of every record. Emit sets nSize, found at byte 4, to the whole record length after
// padding, which is always a multiple of 4. A reader reaches the next record by adding nSize.
struct Rec {
  DWORD iType;
  DWORD nSize;
};
// Each assert pins a packed struct to its size in the file. Adding or reordering a field then
// fails to compile instead of silently shifting every later field.
static_assert(sizeof(Rec) == 8);

// CloseEnhMetaFile writes nPalEntries 0 and offPalEntries 16, the byte where nSizeLast lies. It
// writes nSizeLast 20, the size of this struct, because no palette entries are stored.
struct Eof {
  Rec emr;
  DWORD nPalEntries;
  DWORD offPalEntries;
  DWORD nSizeLast;
};
static_assert(sizeof(Eof) == 20);

// Polyline, polygon, Bézier forms: cptl points follow.
struct Poly {
  // The points follow as 8-byte POINTs, so a record with cptl 3 is 28 + 24 = 52 bytes. rclBounds
  // is the inclusive bounding box that BoundsOf computes from those points.
  Rec emr;
  RECTL rclBounds;
  DWORD cptl;
};
static_assert(sizeof(Poly) == 28);

// PolyPolyline/PolyPolygon: nPolys counts, then cptl points.
struct PolyPoly {
  // After this head come nPolys 4-byte counts and then cptl points, where cptl is the sum of the
  // counts. Two polygons of 3 and 4 points make 32 + 8 + 56 = 96 bytes.
  Rec emr;
  RECTL rclBounds;
  DWORD nPolys;
  DWORD cptl;
};
static_assert(sizeof(PolyPoly) == 32);

// x and y are signed and in the caller's logical units. OffsetOrg turns an offset call into one of
// these, holding the absolute origin.
struct Pair {  // org/ext/moveto/lineto/offsetcliprgn/brush origin
  Rec emr;
  LONG x;
  LONG y;
};
static_assert(sizeof(Pair) == 16);

// MetaRecorder::Value skips type 0, so a call name that MetaRecordOf does not know writes nothing.
// RESTOREDC stores its negative relative level in this unsigned field.
struct Value {  // modes, colours, object indices, restore level
  Rec emr;
  DWORD value;
};
static_assert(sizeof(Value) == 12);

struct SetPixelV {
  Rec emr;
  POINTL ptl;
  COLORREF color;
};
static_assert(sizeof(SetPixelV) == 20);

// The rectangle is recorded exactly as given; left and right, or top and bottom, are not put in
// order.
struct Box {  // rectangle, ellipse, clip rectangles
  Rec emr;
  RECTL rcl;
};
static_assert(sizeof(Box) == 24);

// corner is written from the w and h arguments that MetaRecorder::RoundRect receives.
struct RoundRect {
  Rec emr;
  RECTL rcl;
  SIZEL corner;
};
static_assert(sizeof(RoundRect) == 32);

// The four coordinates of start and end are written in the order xs, ys, xe, ye, after the
// rectangle.
struct ArcRec {  // arc, arcto, chord, pie
  Rec emr;
  RECTL rcl;
  POINTL start;
  POINTL end;
};
static_assert(sizeof(ArcRec) == 40);

// radius is unsigned, while start and sweep are 4-byte floats copied bit for bit. Packing puts
// start at offset 20 and sweep at offset 24.
struct AngleArc {
  Rec emr;
  POINTL center;
  DWORD radius;
  FLOAT start;
  FLOAT sweep;
};
static_assert(sizeof(AngleArc) == 28);

// The four values go out in the order xNum, xDenom, yNum, yDenom, exactly as MetaRecorder::Scale
// receives them.
struct ScaleExt {
  Rec emr;
  LONG xNum, xDenom, yNum, yDenom;
};
static_assert(sizeof(ScaleExt) == 24);

// xform is six 4-byte floats, so the record is 8 + 24 = 32 bytes.
struct WorldXform {
  Rec emr;
  XFORM xform;
};
static_assert(sizeof(WorldXform) == 32);

// ModifyWorld writes an identity transform here when the caller passes none, so this record always
// has its fixed 36 bytes.
struct ModifyXform {
  Rec emr;
  XFORM xform;
  DWORD mode;
};
static_assert(sizeof(ModifyXform) == 36);

// ihPen is the slot that NewSlot gave the pen. The writer puts the pen width into the x of the
// LOGPEN width point and leaves y 0.
struct CreatePen {
  Rec emr;
  DWORD ihPen;
  LOGPEN lopn;
};
static_assert(sizeof(CreatePen) == 28);

// Also used for pattern brushes whose pattern has no width or height. WriteCreate then writes
// style BS_SOLID with the brush colour.
struct CreateBrush {
  Rec emr;
  DWORD ihBrush;
  LOGBRUSH lb;
};
static_assert(sizeof(CreateBrush) == 24);

// Mono and DIB pattern brushes: the DIB follows at offBmi/offBits.
struct DibBrush {
  // The four offsets count from the record's start. Builder::DibFields writes iUsage as
  // DIB_RGB_COLORS and leaves the offsets 0. DibRecordParts appends the header and pixels and then
  // fills them in.
  Rec emr;
  DWORD ihBrush;
  DWORD iUsage;
  DWORD offBmi, cbBmi, offBits, cbBits;
};
static_assert(sizeof(DibBrush) == 32);

struct ExtCreatePen {
  Rec emr;
  // The writer never stores a DIB for a pen, so the four DIB fields stay 0. elpNumEntries style
  // lengths of 4 bytes each follow, making the record 52 + 4 * n bytes.
  DWORD ihPen;
  DWORD offBmi, cbBmi, offBits, cbBits;
  DWORD elpPenStyle;
  DWORD elpWidth;
  DWORD elpBrushStyle;
  COLORREF elpColor;
  DWORD elpHatch;
  DWORD elpNumEntries;  // style entries follow
};
static_assert(sizeof(ExtCreatePen) == 52);

// palVersion is written as 0x300. At most 65535 four-byte PALETTEENTRY values follow.
struct CreatePalette {
  Rec emr;
  DWORD ihPal;
  WORD palVersion;
  WORD palNumEntries;  // entries follow
};
static_assert(sizeof(CreatePalette) == 16);

// Matches the layout of LOGFONTA up to the face name, which lets WriteCreate copy that prefix in
// one block by offsetof. Only the face name widens, to 32 UTF-16 units, giving 5 * 4 + 8 + 64 = 92
// bytes.
struct LogFontW {
  LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision,
      lfQuality, lfPitchAndFamily;
  uint16_t lfFaceName[32];
};
static_assert(sizeof(LogFontW) == 92);

// The writer emits only this 104-byte form.
struct CreateFontW {
  Rec emr;
  DWORD ihFont;
  LogFontW elfw;  // longer forms carry more names after it
};
static_assert(sizeof(CreateFontW) == 104);

// MetaRecorder::PathDraw always writes the empty bounds {0, 0, -1, -1} here rather than the path's
// extent.
struct PathDraw {  // fillpath, strokepath, strokeandfillpath
  Rec emr;
  RECTL rclBounds;
};
static_assert(sizeof(PathDraw) == 24);

// cbRgnData counts the RGNDATA that follows: a 32-byte header plus 16 bytes per rectangle, so 3
// rectangles give 80.
struct FillRgn {
  Rec emr;
  RECTL rclBounds;
  DWORD cbRgnData;
  DWORD ihBrush;  // RGNDATA follows
};
static_assert(sizeof(FillRgn) == 32);

// szlStroke carries the w and h that MetaRecorder::FrameRgn receives.
struct FrameRgn {
  Rec emr;
  RECTL rclBounds;
  DWORD cbRgnData;
  DWORD ihBrush;
  SIZEL szlStroke;  // RGNDATA follows
};
static_assert(sizeof(FrameRgn) == 40);

struct PaintRgn {  // invertrgn, paintrgn
  Rec emr;
  RECTL rclBounds;
  DWORD cbRgnData;  // RGNDATA follows
};
static_assert(sizeof(PaintRgn) == 28);

// When ClipRgn gets no region, cbRgnData is 0 and no data follows, but iMode is still recorded.
struct ExtSelectClipRgn {
  Rec emr;
  DWORD cbRgnData;
  DWORD iMode;  // RGNDATA follows
};
static_assert(sizeof(ExtSelectClipRgn) == 16);

// The writer records the source at (0, 0) with an identity xformSrc. The DIB holds only the
// captured source area, so xSrc and ySrc index that DIB, not the source DC. When the ROP reads no
// source, the four DIB fields stay 0.
struct BitBlt {
  Rec emr;
  RECTL rclBounds;
  LONG xDest, yDest, cxDest, cyDest;
  DWORD dwRop;
  LONG xSrc, ySrc;
  XFORM xformSrc;
  COLORREF crBkColorSrc;
  DWORD iUsageSrc;
  DWORD offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc;
};
static_assert(sizeof(BitBlt) == 100);

// cxSrc and cySrc are the captured DIB's size in device pixels, as CaptureSource returns it, not
// the caller's logical source size.
struct StretchBlt {
  BitBlt b;
  LONG cxSrc, cySrc;
};
static_assert(sizeof(StretchBlt) == 108);

// TransparentBlt keeps its colour and AlphaBlend its BLENDFUNCTION in dwRop.
using AlphaBlend = StretchBlt;

// The mask DIB follows the source DIB in the same record, each reached through its own offset
// fields. xMask and yMask are written as 0.
struct MaskBlt {
  BitBlt b;
  LONG xMask, yMask;
  DWORD iUsageMask;
  DWORD offBmiMask, cbBmiMask, offBitsMask, cbBitsMask;
};
static_assert(sizeof(MaskBlt) == 128);

// aptlDest holds the caller's three points as given. When no mask is passed, the mask fields all
// stay 0.
struct PlgBlt {
  Rec emr;
  RECTL rclBounds;
  POINTL aptlDest[3];
  LONG xSrc, ySrc, cxSrc, cySrc;
  XFORM xformSrc;
  COLORREF crBkColorSrc;
  DWORD iUsageSrc;
  DWORD offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc;
  LONG xMask, yMask;
  DWORD iUsageMask;
  DWORD offBmiMask, cbBmiMask, offBitsMask, cbBitsMask;
};
static_assert(sizeof(PlgBlt) == 140);

// MetaRecorder::FloodFill masks color to its low 24 bits before writing it.
struct FloodFill {
  Rec emr;
  POINTL ptl;
  COLORREF color;
  DWORD mode;
};
static_assert(sizeof(FloodFill) == 24);

// iStartScan and cScans are written from the caller's start and lines. DibPartSizes also caps the
// recorded pixel bytes at lines rows.
struct SetDiBitsToDevice {
  Rec emr;
  RECTL rclBounds;
  LONG xDest, yDest, xSrc, ySrc, cxSrc, cySrc;
  DWORD offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc, iUsageSrc, iStartScan, cScans;
};
static_assert(sizeof(SetDiBitsToDevice) == 76);

// Unlike the blit records, the DIB fields sit after the six coordinates and before iUsageSrc.
// StretchDib therefore fills them at a position it notes itself instead of going through BlitHead.
struct StretchDiBits {
  Rec emr;
  RECTL rclBounds;
  LONG xDest, yDest, xSrc, ySrc, cxSrc, cySrc;
  DWORD offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc, iUsageSrc, dwRop;
  LONG cxDest, cyDest;
};
static_assert(sizeof(StretchDiBits) == 80);

// Both offsets count from the start of the enclosing record, not of this struct. nChars counts
// UTF-16 units, and the array at offDx holds one 4-byte advance per unit.
struct EmrText {
  POINTL ptlReference;
  DWORD nChars;
  DWORD offString;  // from the record's start
  DWORD fOptions;
  RECTL rcl;
  DWORD offDx;      // from the record's start
};
static_assert(sizeof(EmrText) == 40);

// Text writes iGraphicsMode as GM_COMPATIBLE, exScale and eyScale as 0.0, and rclBounds as the
// empty {0, 0, -1, -1}.
struct ExtTextOut {
  Rec emr;
  RECTL rclBounds;
  DWORD iGraphicsMode;
  FLOAT exScale, eyScale;
  EmrText emrtext;
};
static_assert(sizeof(ExtTextOut) == 76);

struct Comment {
  Rec emr;
  DWORD cbData;
};
static_assert(sizeof(Comment) == 12);
#pragma pack(pop)

}  // namespace gdi::emr

// Windows metafile (WMF) functions: the low byte numbers the call, the
// high byte counts its parameter words in the 16-bit era.
namespace gdi::wmr {
// By the scheme described above, ELLIPSE 0x0418 is call 0x18 with 4 parameter words, and SAVEDC
// 0x001E is call 0x1E with none.
enum : uint16_t {
  EOF_ = 0x0000, SETBKCOLOR = 0x0201, SETBKMODE = 0x0102, SETMAPMODE = 0x0103,
  SETROP2 = 0x0104, SETRELABS = 0x0105, SETPOLYFILLMODE = 0x0106, SETSTRETCHBLTMODE = 0x0107,
  SETTEXTCHAREXTRA = 0x0108, SETTEXTCOLOR = 0x0209, SETTEXTJUSTIFICATION = 0x020A,
  SETWINDOWORG = 0x020B, SETWINDOWEXT = 0x020C, SETVIEWPORTORG = 0x020D,
  SETVIEWPORTEXT = 0x020E, OFFSETWINDOWORG = 0x020F, SCALEWINDOWEXT = 0x0410,
  OFFSETVIEWPORTORG = 0x0211, SCALEVIEWPORTEXT = 0x0412, LINETO = 0x0213, MOVETO = 0x0214,
  EXCLUDECLIPRECT = 0x0415, INTERSECTCLIPRECT = 0x0416, ARC = 0x0817, ELLIPSE = 0x0418,
  FLOODFILL = 0x0419, PIE = 0x081A, RECTANGLE = 0x041B, ROUNDRECT = 0x061C, PATBLT = 0x061D,
  SAVEDC = 0x001E, SETPIXEL = 0x041F, OFFSETCLIPRGN = 0x0220, TEXTOUT = 0x0521,
  BITBLT = 0x0922, STRETCHBLT = 0x0B23, POLYGON = 0x0324, POLYLINE = 0x0325, ESCAPE = 0x0626,
  RESTOREDC = 0x0127, FILLREGION = 0x0228, FRAMEREGION = 0x0429, INVERTREGION = 0x012A,
  PAINTREGION = 0x012B, SELECTCLIPREGION = 0x012C, SELECTOBJECT = 0x012D,
  SETTEXTALIGN = 0x012E, CHORD = 0x0830, SETMAPPERFLAGS = 0x0231, EXTTEXTOUT = 0x0A32,
  SETDIBTODEV = 0x0D33, SELECTPALETTE = 0x0234, REALIZEPALETTE = 0x0035,
  ANIMATEPALETTE = 0x0436, SETPALENTRIES = 0x0037, POLYPOLYGON = 0x0538,
  RESIZEPALETTE = 0x0139, DIBBITBLT = 0x0940, DIBSTRETCHBLT = 0x0B41,
  DIBCREATEPATTERNBRUSH = 0x0142, STRETCHDIB = 0x0F43, EXTFLOODFILL = 0x0548,
  DELETEOBJECT = 0x01F0, CREATEPALETTE = 0x00F7, CREATEPATTERNBRUSH = 0x01F9,
  CREATEPENINDIRECT = 0x02FA, CREATEFONTINDIRECT = 0x02FB, CREATEBRUSHINDIRECT = 0x02FC,
  CREATEREGION = 0x06FF,
};
}  // namespace gdi::wmr

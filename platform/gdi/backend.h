// The interface between the DC front and whatever draws: every call is in
// device space, already transformed, with the DC's effective clip region.
// See README.md for the contract each backend keeps.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

namespace gdi {

struct PointD {
  double x;
  double y;
};

// A brush resolved at drawing time (text and background colours applied).
struct Paint {
  enum class Kind { Null, Solid, Pattern };
  Kind kind = Kind::Null;
  COLORREF color = 0;       // Solid
  int width = 0;            // Pattern: cell size
  int height = 0;
  std::vector<COLORREF> colors;      // Pattern: row-major, top row first
  std::vector<uint8_t> transparent;  // Pattern: 1 = leave the pixel (empty: none)
  int hatch = -1;           // the hatch style when the pattern is a hatch
  POINT origin{0, 0};       // device pixel where the cell's (0, 0) lies
};

inline Paint SolidPaint(COLORREF color) {
  Paint p;
  p.kind = Paint::Kind::Solid;
  p.color = color;
  return p;
}

// Figure points name pixels: a one-pixel outline steps from the pixel
// nearest each point to the next. The fill of the same figure is that very
// polygon, the points rounded as the outline rounds them and moved to the
// pixels' centres in the corner coordinates FillPolygons takes, so the fill
// ends where the outline runs and never beyond it, at any slant.
inline std::vector<PointD> PixelCentrePolygon(const std::vector<PointD>& pixels) {
  std::vector<PointD> out;
  out.reserve(pixels.size());
  for (const PointD& p : pixels) out.push_back(PointD{std::round(p.x) + 0.5, std::round(p.y) + 0.5});
  return out;
}

// A cosmetic pen: one device pixel wide.
struct CosmeticPen {
  COLORREF color = 0;
  std::vector<int> dashes;  // on, off, on, off ... pixels; empty = solid
  bool opaqueGaps = false;  // gaps in gapColor (OPAQUE) or untouched
  COLORREF gapColor = 0;
};

// A geometric pen (wider than one device pixel) as the backend takes it:
// width in device pixels, the PS_ENDCAP_* and PS_JOIN_* bits, the miter
// limit (miter length / width), and the dash pattern in device pixels
// (on, off, ...; empty = solid), restarted at each line.
struct GeometricPen {
  COLORREF color = 0;
  double width = 1;
  DWORD cap = PS_ENDCAP_ROUND;
  DWORD join = PS_JOIN_ROUND;
  double miterLimit = 10;
  std::vector<double> dashes;
};

// One connected line a geometric pen strokes: device pixel positions.
struct WideLine {
  std::vector<PointD> pts;
  bool closed = false;
};

struct BlitSource {
  const Surface* surface = nullptr;  // null for pattern-only operations
  COLORREF textColor = 0;  // the source DC's colours: monochrome conversion
  COLORREF bkColor = 0xFFFFFF;
};

struct BlitRequest {
  int x = 0, y = 0, w = 0, h = 0;       // destination; negative extents mirror
  BlitSource src;
  int sx = 0, sy = 0, sw = 0, sh = 0;   // source rectangle in the source's pixels
  uint8_t rop3 = 0xCC;                  // truth table byte
  const Paint* pattern = nullptr;       // the DC's brush
  int stretchMode = COLORONCOLOR;
  COLORREF dstText = 0;                 // the destination DC's colours
  COLORREF dstBk = 0xFFFFFF;
  // MaskBlt: 1-bit mask, its origin; rop3Back for the 0 bits.
  const Surface* mask = nullptr;
  int mx = 0, my = 0;
  uint8_t rop3Back = 0xCC;
  // TransparentBlt: the source colour left out (none when CLR_INVALID).
  COLORREF transparentColor = CLR_INVALID;
  // AlphaBlend: constant alpha and whether the source carries alpha.
  bool alphaBlend = false;
  BYTE constantAlpha = 255;
  bool sourceAlpha = false;
};

// One line of text as every backend gets it: the text as the caller gave
// it, the font, and each glyph's place in device pixels at OUR advances
// (FreeType's, rounded to whole device pixels per character), so measured
// and drawn widths agree on every device. Vector backends draw the glyphs
// of `fontFile` at these positions; recorders keep text, face, size,
// escapement and reference point; raster backends fill GlyphCoverage(run)
// (the default DrawText below).
struct TextRun {
  std::string text;                 // CP932, as passed to TextOut/ExtTextOut
  std::vector<uint32_t> chars;      // the same, decoded to Unicode, one per character
  LOGFONTA logfont{};               // the selected font as created (face as asked)
  std::string family;               // fontconfig family used (UTF-8)
  std::string fontFile;             // the FreeType face: file and index in it
  int faceIndex = 0;
  double emPixels = 0;              // em height in device pixels
  double scaleX = 1;                // horizontal stretch from lfWidth
  double escapement = 0;            // degrees, counter-clockwise as seen on the device
  bool emboldened = false;          // weight >= 600 on a face without a bold style
  bool slanted = false;             // italic on a face without an italic style
  PointD reference{0, 0};           // the call's reference point (device, alignment applied before)
  PointD origin{0, 0};              // baseline start of the first glyph (device)
  std::vector<uint32_t> glyphs;     // glyph indices in the face
  std::vector<PointD> positions;    // baseline origin of each glyph (device)
  std::vector<double> advances;     // device pixels along the baseline, per glyph
  // Underline and strike-out as filled polygons (device, pixel corners).
  std::vector<std::vector<PointD>> decorations;
  COLORREF color = 0;               // text colour
  int rop2 = R2_COPYPEN;
  std::shared_ptr<const void> font; // internal: the layer's sized face (glyph masks)
};

struct DcState;

// The drawing call behind the primitives that follow, for backends that
// keep calls rather than pixels (the recorder). The front only builds one
// when WantsCalls() says so.
struct CallNote {
  const char* name = "";
  std::vector<PointD> pts;     // the call's points in device space
  std::vector<double> values;  // anglearc: radius (device), start and sweep (degrees)
  bool inPath = false;         // the figure goes into the open path
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool WantsCalls() const { return false; }
  virtual void BeginCall(const CallNote&, const DcState&) {}
  virtual void EndCall() {}
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The pixels behind this backend when it has any (a blit source).
  virtual const Surface* Pixels() const { return nullptr; }

  // Fills the region (already clipped) with the paint under ROP2.
  virtual void FillRegion(const Region& rgn, const Paint& paint, int rop2) = 0;
  // Fills polygons whose vertices lie on pixel corners: a pixel is inside
  // when its centre is, by the fill rule; centres on left/top edges count.
  virtual void FillPolygons(const std::vector<std::vector<PointD>>& polys, int fillMode,
                            const Paint& paint, int rop2, const Region& clip) = 0;
  // A connected cosmetic polyline through pixel positions; the last pixel
  // is left out. phase is the dash position, carried to the next call.
  virtual void StrokeCosmetic(const std::vector<PointD>& pts, const CosmeticPen& pen, int rop2,
                              const Region& clip, int64_t& phase) = 0;
  // Cosmetic polylines under one clip, each from the dash pattern's start.
  // The default strokes them one by one.
  virtual void StrokeCosmeticLines(const std::vector<std::vector<PointD>>& lines, const CosmeticPen& pen, int rop2,
                                   const Region& clip);
  // Lines of a geometric pen; overlaps of the lines are painted once. The
  // default fills the pen's outline (dashes, caps, joins) by WINDING
  // through FillPolygons.
  virtual void StrokeWide(const std::vector<WideLine>& lines, const GeometricPen& pen, int rop2,
                          const Region& clip);
  virtual bool Blit(const BlitRequest& req, const Region& clip) = 0;
  virtual COLORREF GetPixel(int x, int y) = 0;
  // Sets a pixel (ROP2 copy); returns the colour actually stored.
  virtual COLORREF SetPixel(int x, int y, COLORREF color) = 0;
  // Draws the glyphs and decorations of a run in run.color under run.rop2
  // within clip. The opaque background, when any, has already been filled
  // through FillRegion/FillPolygons. The default fills GlyphCoverage(run)
  // (the FreeType 1-bit masks) through FillRegion and the decorations
  // through FillPolygons, so text keeps every raster rule.
  virtual void DrawText(const TextRun& run, const Region& clip);
};

// The device pixels a run's glyph masks cover (decorations not included).
// With `within`, glyphs wholly outside that box are left out: a caller that
// clips to it gets the same pixels without building the region of glyphs it
// would cut away (a band of a large sheet meets few of a text's glyphs).
Region GlyphCoverage(const TextRun& run, const RECT* within = nullptr);

// The rasteriser on DIB memory.
std::unique_ptr<Backend> CreateRasterBackend(const Surface& surface);
// ROP2 code (1..16) as the ROP3 byte that ignores the source.
inline uint8_t Rop2ToRop3(int rop2) {
  unsigned t = static_cast<unsigned>(rop2 - 1) & 15;  // bit (2P + D)
  uint8_t r = 0;
  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < 2; ++s)
      for (int d = 0; d < 2; ++d)
        if ((t >> (2 * p + d)) & 1) r |= static_cast<uint8_t>(1 << (4 * p + 2 * s + d));
  return r;
}

}  // namespace gdi

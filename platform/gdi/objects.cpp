// Pens, brushes, fonts, palettes, stock objects; selecting and deleting.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/kernel/errors.h"
#include "platform/gdi/meta_hook.h"

namespace gdi {
namespace {

// Handles of the stock objects, indexed by the stock index constants. MakeStock fills the array
// once. Any index it never assigns keeps the zero of static initialisation, so StockObject returns
// 0 for it.
uint32_t g_stock[STOCK_LAST + 1];
uint32_t g_stockBitmap;

template <typename T>
uint32_t AddStock(std::shared_ptr<T> o) {
  // The stock flag is set before the object enters the handle table. DeleteObject then reports
  // success for it without removing it, and SelectBitmap skips the owner rule for it.
  o->stock = true;
  return AddObject(o);
}

// Builds every stock object in one pass. It runs only through EnsureStock's call_once, so each
// handle stored in g_stock and g_stockBitmap is created exactly once.
void MakeStock() {
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<BrushObject>();
    b->style = style;
    b->color = c;
    return AddStock(b);
  };
  auto pen = [](DWORD style, COLORREF c) {
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->color = c;
    return AddStock(p);
  };
  g_stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
  g_stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
  g_stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
  g_stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
  g_stock[BLACK_BRUSH] = brush(BS_SOLID, 0);
  g_stock[NULL_BRUSH] = brush(BS_NULL, 0);
  g_stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
  g_stock[BLACK_PEN] = pen(PS_SOLID, 0);
  g_stock[NULL_PEN] = pen(PS_NULL, 0);
  {
    auto b = std::make_shared<BrushObject>();
    // DC_BRUSH carries no colour of its own. BrushPaint reads the DC's dcBrush colour each time it
    // sees dcBrush set.
    b->dcBrush = true;
    g_stock[DC_BRUSH] = AddStock(b);
    // GetObjectA reports this pen's CLR_INVALID colour as 0.
    auto p = std::make_shared<PenObject>();
    p->color = CLR_INVALID;  // marks the DC pen
    g_stock[DC_PEN] = AddStock(p);
  }
  // Fonts are placeholders with the faces the text code maps.
  auto font = [](int height, const char* face, BYTE pitch) {
    auto f = std::make_shared<FontObject>();
    f->logfont.lfHeight = height;
    f->logfont.lfWeight = FW_NORMAL;
    f->logfont.lfCharSet = SHIFTJIS_CHARSET;
    f->logfont.lfPitchAndFamily = pitch;
    // strncpy copies at most LF_FACESIZE - 1 bytes. The last byte stays 0 from the
    // value-initialised logfont, so the face name is always terminated.
    std::strncpy(f->logfont.lfFaceName, face, LF_FACESIZE - 1);
    return AddStock(f);
  };
  const char* gothic = "ＭＳ ゴシック";
  // All seven stock fonts share one face and charset. Height is 16 except DEFAULT_GUI_FONT at 12,
  // and they otherwise differ only in pitch.
  g_stock[OEM_FIXED_FONT] = font(16, gothic, FIXED_PITCH);
  g_stock[ANSI_FIXED_FONT] = font(16, gothic, FIXED_PITCH);
  g_stock[ANSI_VAR_FONT] = font(16, gothic, VARIABLE_PITCH);
  g_stock[SYSTEM_FONT] = font(16, gothic, VARIABLE_PITCH);
  g_stock[DEVICE_DEFAULT_FONT] = font(16, gothic, VARIABLE_PITCH);
  g_stock[SYSTEM_FIXED_FONT] = font(16, gothic, FIXED_PITCH);
  g_stock[DEFAULT_GUI_FONT] = font(12, gothic, VARIABLE_PITCH);
  {
    auto pal = std::make_shared<PaletteObject>();
    // Sixteen RGB triples, copied in order into the default palette with peFlags 0.
    static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (auto& c : vga) pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    g_stock[DEFAULT_PALETTE] = AddStock(pal);
  }
  // The 1 x 1 monochrome bitmap every memory DC starts with. Because it is marked stock,
  // SelectBitmap never gives it an ownerDc, so any number of memory DCs can hold it at once.
  auto bmp = NewBitmap(1, 1, 1, true);
  bmp->stock = true;
  g_stockBitmap = AddObject(bmp);
}

void EnsureStock() {
  // call_once makes MakeStock run a single time even if several threads reach StockObject,
  // StockBitmap or InitDefaultSelections together.
  static std::once_flag once;
  std::call_once(once, MakeStock);
}

void Select(std::shared_ptr<GdiObject> o) {
  // selected counts the DC slots holding the object, and DeleteObject refuses to remove the object
  // while it is above 0. A null pointer from a failed lookup is ignored.
  if (o) ++o->selected;
}
void Deselect(uint32_t h) {
  auto o = FindObject(h);
  // The counter never goes below zero, and handles FindObject no longer knows are skipped.
  if (o && o->selected > 0) --o->selected;
}

}  // namespace

uint32_t StockBitmap() {
  EnsureStock();
  return g_stockBitmap;
}

uint32_t StockObject(int i) {
  EnsureStock();
  // An index outside 0..STOCK_LAST yields 0 instead of reading past the array.
  return (i >= 0 && i <= STOCK_LAST) ? g_stock[i] : 0;
}

// Selects a bitmap into a memory DC: it may live in one DC only.
bool SelectBitmap(DcObject& dc, HBITMAP h) {
  auto bmp = FindAs<BitmapObject>(h, OBJ_BITMAP);
  if (!bmp || dc.kind != DcKind::Memory) return false;
  // A non-stock bitmap already owned by another memory DC is refused. The stock bitmap always
  // passes because its ownerDc is never set.
  if (!bmp->stock && bmp->ownerDc && bmp->ownerDc != dc.handle) return false;
  // The old bitmap is released only when the handle changes. Selecting h twice leaves its counter
  // at 1, not 2.
  if (dc.st.bitmap && dc.st.bitmap != h) {
    auto old = FindAs<BitmapObject>(dc.st.bitmap, OBJ_BITMAP);
    if (old) {
      if (old->selected > 0) --old->selected;
      if (!old->stock) old->ownerDc = 0;
    }
  }
  if (dc.st.bitmap != h) {
    ++bmp->selected;
    if (!bmp->stock) bmp->ownerDc = dc.handle;
  }
  dc.st.bitmap = h;
  dc.bitmapObj = bmp;
  // The raster backend is rebuilt on every successful call, even for the same bitmap, so drawing
  // targets bmp->surface.
  dc.backend = CreateRasterBackend(bmp->surface);
  return true;
}

void InitDefaultSelections(DcObject& dc) {
  EnsureStock();
  // A new DC starts with black pen, white brush, system font and default palette, and each is
  // counted once in its selected field.
  dc.st.pen = g_stock[BLACK_PEN];
  dc.st.brush = g_stock[WHITE_BRUSH];
  dc.st.font = g_stock[SYSTEM_FONT];
  dc.st.palette = g_stock[DEFAULT_PALETTE];
  for (uint32_t h : {dc.st.pen, dc.st.brush, dc.st.font, dc.st.palette}) Select(FindObject(h));
  if (dc.kind == DcKind::Memory) {
    // Clearing the slot first makes SelectBitmap treat the stock bitmap as a change. Its counter
    // rises, and no earlier bitmap is released.
    dc.st.bitmap = 0;
    SelectBitmap(dc, g_stockBitmap);
  }
}

void ReleaseSelections(DcObject& dc) {
  // Undoes the DC's current selections, so deleted DCs stop holding objects alive against
  // DeleteObject.
  for (uint32_t h : {dc.st.pen, dc.st.brush, dc.st.font, dc.st.palette}) Deselect(h);
  if (dc.st.bitmap) {
    auto bmp = FindAs<BitmapObject>(dc.st.bitmap, OBJ_BITMAP);
    if (bmp) {
      if (bmp->selected > 0) --bmp->selected;
      // ownerDc is cleared only when it still names this DC.
      if (!bmp->stock && bmp->ownerDc == dc.handle) bmp->ownerDc = 0;
    }
  }
  // With every slot zeroed, a second call finds nothing to deselect.
  dc.st.pen = dc.st.brush = dc.st.font = dc.st.palette = dc.st.bitmap = 0;
}

// Restores a saved state. The current pen, brush, font and palette are released, and saved handles
// deleted since are replaced by the matching stock default. The result is then counted once per
// slot.
void Reselect(DcObject& dc, const DcState& from) {
  DcState st = from;
  HPEN pen = st.pen;
  HBRUSH brush = st.brush;
  HFONT font = st.font;
  HPALETTE pal = st.palette;
  HBITMAP bmp = st.bitmap;
  HBITMAP curBmp = dc.st.bitmap;
  for (uint32_t h : {dc.st.pen, dc.st.brush, dc.st.font, dc.st.palette}) Deselect(h);
  st.pen = FindObject(pen) ? pen : g_stock[BLACK_PEN];
  st.brush = FindObject(brush) ? brush : g_stock[WHITE_BRUSH];
  st.font = FindObject(font) ? font : g_stock[SYSTEM_FONT];
  st.palette = FindObject(pal) ? pal : g_stock[DEFAULT_PALETTE];
  for (uint32_t h : {st.pen, st.brush, st.font, st.palette}) Select(FindObject(h));
  // The bitmap slot keeps the current bitmap until SelectBitmap succeeds. A saved bitmap that is
  // now deleted, or owned by another DC, leaves the current one in place.
  st.bitmap = curBmp;
  dc.st = st;
  if (dc.kind == DcKind::Memory && bmp && bmp != curBmp && !SelectBitmap(dc, bmp))
    dc.st.bitmap = curBmp;
}

// Expands an 8x8 one-bit pattern with the most significant bit leftmost. A row byte of 0x80 gives
// x = 0 the on colour and x = 1..7 the off colour.
static void PatternFromBits(Paint& p, const uint8_t* bits8, COLORREF on, COLORREF off) {
  p.kind = Paint::Kind::Pattern;
  p.width = p.height = 8;
  p.colors.resize(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) p.colors[y * 8 + x] = ((bits8[y] >> (7 - x)) & 1) ? on : off;
}

Paint BrushPaint(const DcObject& dc, HBRUSH h) {
  Paint p;
  auto b = FindAs<BrushObject>(h, OBJ_BRUSH);
  // A handle that is unknown or not a brush yields a default-constructed Paint.
  if (!b) return p;
  // The pattern origin is the DC's brush origin offset by dc.origin.
  p.origin = POINT{dc.st.brushOrg.x + dc.origin.x, dc.st.brushOrg.y + dc.origin.y};
  if (b->dcBrush) {
    p.kind = Paint::Kind::Solid;
    p.color = dc.st.dcBrush;
    return p;
  }
  switch (b->style) {
    case BS_SOLID:
      p.kind = Paint::Kind::Solid;
      p.color = b->color;
      break;
    case BS_HATCHED: {
      static const uint8_t kHatch[6][8] = {
          {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},
          {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
          {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
          {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
          {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},
          {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}};
      // An out-of-range stored hatch picks the nearest table row: -3 becomes 0 and 9 becomes 5.
      int hs = std::clamp(b->hatch, 0, 5);
      // Set bits take the brush colour and clear bits the DC background colour.
      PatternFromBits(p, kHatch[hs], b->color, dc.st.bk);
      p.hatch = hs;
      // In TRANSPARENT mode each clear bit is marked 1 in p.transparent, leaving only the hatch
      // lines opaque.
      if (dc.st.bkMode == TRANSPARENT) {
        p.transparent.resize(64);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) p.transparent[y * 8 + x] = ((kHatch[hs][y] >> (7 - x)) & 1) ? 0 : 1;
      }
      break;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
      p.kind = Paint::Kind::Pattern;
      p.width = b->patW;
      p.height = b->patH;
      // A monochrome pattern takes its colours from the DC at paint time: set bits become the
      // background colour, clear bits the text colour.
      if (b->monoPattern) {
        p.colors.resize(b->patBits.size());
        for (size_t i = 0; i < b->patBits.size(); ++i)
          p.colors[i] = b->patBits[i] ? dc.st.bk : dc.st.text;
      } else {
        p.colors = b->patColors;
      }
      break;
    // BS_NULL and unknown styles return p with only its origin set.
    default:
      break;
  }
  return p;
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

HPEN CreatePen(int style, int width, COLORREF color) {
  // The style must be non-negative, with its style part at most PS_INSIDEFRAME. PS_USERSTYLE and
  // PS_ALTERNATE are refused here and need ExtCreatePen.
  if (style < 0 || (style & PS_STYLE_MASK) > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto p = std::make_shared<PenObject>();
  p->style = static_cast<DWORD>(style);
  // A negative width becomes 0, and the colour keeps only its low 24 bits.
  p->width = std::max(0, width);
  p->color = color & 0xFFFFFF;
  return AddObject(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return 0;
  return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count,
                  const DWORD* user) {
  // User dash entries are required exactly when the style is PS_USERSTYLE, limited to 16 with a
  // non-null array. Cosmetic pens need width 1, and geometric pens may not use PS_ALTERNATE.
  if (!brush || ((style & PS_STYLE_MASK) == PS_USERSTYLE) != (count > 0) || count > 16 ||
      (count && !user) || ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) ||
      ((style & PS_TYPE_MASK) == PS_GEOMETRIC && (style & PS_STYLE_MASK) == PS_ALTERNATE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto p = std::make_shared<PenObject>();
  p->style = style;
  // The clamp keeps a DWORD width inside int range.
  p->width = static_cast<int>(std::min<DWORD>(width, 0x7FFFFFFF));
  p->color = brush->lbColor & 0xFFFFFF;
  p->extended = true;
  p->brushStyle = brush->lbStyle;
  p->hatch = brush->lbHatch;
  // With count 0 this copies an empty range, leaving userStyle empty.
  p->userStyle.assign(user, user + count);
  return AddObject(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<BrushObject>();
  b->color = color & 0xFFFFFF;
  return AddObject(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // Only the six hatch styles pass, so brushes made here never need BrushPaint's clamp.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto b = std::make_shared<BrushObject>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color & 0xFFFFFF;
  return AddObject(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bmp = FindAs<BitmapObject>(bitmap, OBJ_BITMAP);
  if (!bmp) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const Surface& s = bmp->surface;
  auto b = std::make_shared<BrushObject>();
  b->style = BS_PATTERN;
  b->patW = s.width;
  b->patH = s.height;
  b->monoPattern = s.IsMono();
  // The pixel count is computed in size_t. Anything above 2^24 pixels is rejected, for example
  // 4097 x 4096.
  size_t n = static_cast<size_t>(s.width) * s.height;
  if (n > (1u << 24)) return 0;
  // Only one of the two vectors is filled, and BrushPaint picks between them by monoPattern.
  if (b->monoPattern) b->patBits.resize(n);
  else b->patColors.resize(n);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = GetStored(s, x, y);
      size_t i = static_cast<size_t>(y) * s.width + x;
      // Monochrome surfaces store 0 or 1, copied as is.
      if (b->monoPattern) b->patBits[i] = static_cast<uint8_t>(v);
      else b->patColors[i] = StoredToColor(s, v);
    }
  return AddObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return 0;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // BS_NULL hands back the shared stock brush, so no handle is created and deleting it changes
    // nothing.
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    // For BS_PATTERN, lbHatch carries the bitmap handle.
    case BS_PATTERN: return CreatePatternBrush(lb->lbHatch);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return 0;
  auto f = std::make_shared<FontObject>();
  f->logfont = *lf;
  // Forces a terminator on the copied face name whatever the caller passed.
  f->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddObject(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strike_out, DWORD charset,
                  DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // A null face leaves the zeroed name from lf{}.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  // A palette with no entries is refused.
  if (!lp || lp->palNumEntries == 0) return 0;
  auto p = std::make_shared<PaletteObject>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return AddObject(p);
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
  auto p = FindAs<PaletteObject>(pal, OBJ_PAL);
  if (!p) return 0;
  // A null buffer asks only for the entry count.
  if (!out) return static_cast<UINT>(p->entries.size());
  UINT n = 0;
  // Copies from start until count entries or the end of the palette. A start past the end returns
  // 0.
  for (UINT i = start; i < p->entries.size() && n < count; ++i) out[n++] = p->entries[i];
  return n;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
  GDI_META(hdc, SelectPalette(pal));
  auto dc = FindDc(hdc);
  auto p = FindAs<PaletteObject>(pal, OBJ_PAL);
  if (!dc || !p) return 0;
  HPALETTE old = dc->st.palette;
  // Counters move only when the handle changes; the old palette's counter drops by one.
  if (old != pal) {
    ++p->selected;
    auto o = FindObject(old);
    if (o && o->selected > 0) --o->selected;
  }
  dc->st.palette = pal;
  return old;
}

// Returns 0 for any valid DC and maps no colours.
UINT RealizePalette(HDC hdc) { return FindDc(hdc) ? 0 : GDI_ERROR; }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  GDI_META(hdc, SelectObject(obj));
  auto dc = FindDc(hdc);
  auto o = FindObject(obj);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  uint32_t* slot = nullptr;
  switch (o->type) {
    case OBJ_PEN: case OBJ_EXTPEN: slot = &dc->st.pen; break;
    case OBJ_BRUSH: slot = &dc->st.brush; break;
    case OBJ_FONT: slot = &dc->st.font; break;
    case OBJ_REGION: {
      // A region takes no slot: selecting it sets the clip. SelectClipRgn's result comes back as
      // the handle value, or HGDI_ERROR on ERROR.
      int k = SelectClipRgn(hdc, obj);
      return static_cast<HGDIOBJ>(k == ERROR ? HGDI_ERROR : static_cast<HGDIOBJ>(k));
    }
    case OBJ_BITMAP: {
      HBITMAP old = dc->st.bitmap;
      // Bitmaps go through SelectBitmap's memory-DC and owner rules, and a refusal returns 0.
      if (!SelectBitmap(*dc, obj)) return 0;
      return old;
    }
    // Palettes and any other type return 0 here; palettes are selected with SelectPalette.
    default: return 0;
  }
  uint32_t old = *slot;
  // Selecting the handle already in the slot leaves both counters as they were.
  if (old != obj) {
    ++o->selected;
    auto prev = FindObject(old);
    if (prev && prev->selected > 0) --prev->selected;
    *slot = obj;
  }
  return old;
}

BOOL DeleteObject(HGDIOBJ obj) {
  auto o = FindObject(obj);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Stock objects report success but stay in the table.
  if (o->stock) return TRUE;
  if (o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  // An object still selected in any DC returns FALSE and its handle stays valid.
  if (o->selected > 0) return FALSE;  // still in a DC: kept
  MetaObjectDeleted(obj);
  return RemoveObject(obj) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ obj) {
  auto o = FindObject(obj);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Extended pens are stored as OBJ_PEN with extended set, and only here are they reported as
  // OBJ_EXTPEN.
  if (o->type == OBJ_PEN && static_cast<PenObject&>(*o).extended) return OBJ_EXTPEN;
  return o->type;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  switch (type) {
    // Both pen types share the one pen slot.
    case OBJ_PEN: case OBJ_EXTPEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_PAL: return dc->st.palette;
    case OBJ_BITMAP: return dc->st.bitmap;
    default: return 0;
  }
}

BOOL UnrealizeObject(HGDIOBJ obj) { return FindObject(obj) ? TRUE : FALSE; }

int GetObjectA(HGDIOBJ obj, int size, void* out) {
  auto o = FindObject(obj);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // With a null buffer, give returns the full size. A smaller buffer gets a truncated copy of size
  // bytes, and a size of 0 or less copies nothing and returns 0.
  auto give = [&](const void* data, int n) {
    if (!out) return n;
    if (size < n) {
      if (size <= 0) return 0;
      n = size;
    }
    std::memcpy(out, data, static_cast<size_t>(n));
    return n;
  };
  switch (o->type) {
    case OBJ_PEN: {
      auto& p = static_cast<PenObject&>(*o);
      if (p.extended) {
        // The header is followed by at least one DWORD entry even without a user style. With three
        // entries the size is the header offset plus 12 bytes.
        size_t n = offsetof(EXTLOGPEN, elpStyleEntry) + std::max<size_t>(1, p.userStyle.size()) * 4;
        std::vector<uint8_t> buf(n, 0);
        EXTLOGPEN e{};
        e.elpPenStyle = p.style;
        e.elpWidth = static_cast<DWORD>(p.width);
        e.elpBrushStyle = p.brushStyle;
        e.elpColor = p.color;
        e.elpHatch = p.hatch;
        e.elpNumEntries = static_cast<DWORD>(p.userStyle.size());
        std::memcpy(buf.data(), &e, offsetof(EXTLOGPEN, elpStyleEntry));
        if (!p.userStyle.empty())
          std::memcpy(buf.data() + offsetof(EXTLOGPEN, elpStyleEntry), p.userStyle.data(), p.userStyle.size() * 4);
        return give(buf.data(), static_cast<int>(n));
      }
      // The DC pen's CLR_INVALID marker is reported as colour 0.
      LOGPEN lp{p.style, POINT{p.width, 0}, p.color == CLR_INVALID ? 0 : p.color};
      return give(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
      auto& b = static_cast<BrushObject&>(*o);
      // lbHatch holds the hatch only for hatched brushes, and 0 otherwise.
      LOGBRUSH lb{b.style, b.color, static_cast<uint32_t>(b.style == BS_HATCHED ? b.hatch : 0)};
      return give(&lb, sizeof lb);
    }
    case OBJ_FONT: return give(&static_cast<FontObject&>(*o).logfont, sizeof(LOGFONTA));
    case OBJ_PAL: {
      // Palettes report just their entry count, as a WORD.
      WORD n = static_cast<WORD>(static_cast<PaletteObject&>(*o).entries.size());
      return give(&n, sizeof n);
    }
    case OBJ_BITMAP: {
      auto& b = static_cast<BitmapObject&>(*o);
      const Surface& s = b.surface;
      // A device bitmap 10 pixels wide at 1 bpp reports (10 + 15) / 16 * 2 = 2 bytes per row.
      BITMAP bm{0, s.width, s.height, 0, 1, static_cast<WORD>(s.bpp), nullptr};
      if (b.dibSection) {
        bm.bmWidthBytes = static_cast<LONG>(s.stride);
        bm.bmBits = s.bits;
        // The full DIBSECTION is written only when the caller's buffer can hold it; otherwise just
        // the BITMAP part is given.
        if (out && size >= static_cast<int>(sizeof(DIBSECTION))) {
          DIBSECTION ds{};
          ds.dsBm = bm;
          ds.dsBmih = b.header;
          // biSizeImage is recomputed from the surface: stride 12 and height 10 give 120.
          ds.dsBmih.biSizeImage = static_cast<DWORD>(s.stride * s.height);
          return give(&ds, sizeof ds);
        }
      } else {
        // Device bitmaps report WORD-aligned rows, as GetBitmapBits gives them.
        bm.bmWidthBytes = static_cast<LONG>((static_cast<int64_t>(s.width) * s.bpp + 15) / 16 * 2);
      }
      return give(&bm, sizeof bm);
    }
    default: return 0;
  }
}

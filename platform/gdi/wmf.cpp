// Windows metafiles become enhanced ones: their records are played onto an
// enhanced-metafile DC, which writes them again as EMF records. Objects
// take the lowest free slot of the WMF object table, as in GDI.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/emf_internal.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/printer_hook.h"
#include "platform/kernel/errors.h"

namespace gdi {
namespace {

// Plays one WMF's records onto an enhanced-metafile DC; object indices in the records refer to
// table, whose slots Add fills lowest first.
struct WmfPlayer {
  HDC hdc = 0;
  // One slot per object the header announces (mtNoObjects); 0 marks a free slot.
  std::vector<HGDIOBJ> table;
  // SaveDC levels the file has taken, so RESTOREDC never goes below the file's own first level.
  int depth = 0;

  // Parameter words of one record; every read is checked.
  struct Params {
    const uint8_t* p;
    size_t words;
    // Sticky: a read past words clears it and yields 0, so Record can make several reads and check
    // once.
    bool ok = true;
    int16_t S(size_t i) {
      if (i >= words) { ok = false; return 0; }
      int16_t v;
      std::memcpy(&v, p + 2 * i, 2);
      return v;
    }
    uint16_t W(size_t i) { return static_cast<uint16_t>(S(i)); }
    // A 32-bit value is stored low word first.
    uint32_t D(size_t i) { return W(i) | (static_cast<uint32_t>(W(i + 1)) << 16); }
    const uint8_t* Bytes(size_t wordAt, size_t n) {
      // No sum here can wrap: wordAt is checked against words before the remaining byte count is
      // taken. n of 0 at the record's end passes.
      if (wordAt > words || n > (words - wordAt) * 2) { ok = false; return nullptr; }
      return p + 2 * wordAt;
    }
  };

  // Each created object, even a failed one, takes the lowest free slot, since later records name
  // objects by slot number; a failed one holds a stock brush there. A full table deletes the
  // object and stops playback.
  bool Add(HGDIOBJ obj) {
    for (HGDIOBJ& slot : table)
      if (!slot) {
        slot = obj ? obj : GetStockObject(NULL_BRUSH);  // a failed object still takes its slot
        return true;
      }
    if (obj) DeleteObject(obj);
    return false;
  }
  void Drop(size_t i) {
    HGDIOBJ o = table[i];
    // The slot is freed first, so the next Add can reuse it; an empty slot does nothing more.
    table[i] = 0;
    if (!o) return;
    DeselectObject(hdc, o);
    DeleteObject(o);
  }

  // The packed DIB is the rest of the record from word at. The first check gets the whole tail and
  // reports bmiSize, the header and colour table; the second gets that span as header and the
  // bytes after it as bits. Callers cast packed to BITMAPINFO and find the bits bmiSize bytes in.
  bool Dib(Params& a, size_t at, UINT usage, std::vector<uint8_t>& packed, uint64_t& bmiSize) {
    if (at > a.words) return false;
    size_t bytes = (a.words - at) * 2;
    const uint8_t* d = a.Bytes(at, bytes);
    if (!d || !CheckRecordDib(d, bytes, bytes, usage, -1, &bmiSize)) return false;
    if (!CheckRecordDib(d, bmiSize, bytes - bmiSize, usage, -1, &bmiSize)) return false;
    packed.assign(d, d + bytes);
    return true;
  }

  // False stops playback and fails the whole conversion.
  bool Record(uint16_t fn, Params a);
};

bool WmfPlayer::Record(uint16_t fn, Params a) {
  using namespace wmr;
  // Parameters are stored last argument first, so for a point S(1) is x and S(0) is y; most cases
  // pass their reads straight on and the final return of a.ok reports a record too short for them.
  switch (fn) {
    case SETBKCOLOR: SetBkColor(hdc, a.D(0)); break;
    case SETTEXTCOLOR: SetTextColor(hdc, a.D(0)); break;
    case SETBKMODE: SetBkMode(hdc, a.W(0)); break;
    case SETMAPMODE: SetMapMode(hdc, a.W(0)); break;
    case SETROP2: SetROP2(hdc, a.W(0)); break;
    case SETPOLYFILLMODE: SetPolyFillMode(hdc, a.W(0)); break;
    case SETSTRETCHBLTMODE: SetStretchBltMode(hdc, a.W(0)); break;
    case SETTEXTALIGN: SetTextAlign(hdc, a.W(0)); break;
    case SETWINDOWORG: SetWindowOrgEx(hdc, a.S(1), a.S(0), nullptr); break;
    case SETWINDOWEXT: SetWindowExtEx(hdc, a.S(1), a.S(0), nullptr); break;
    case SETVIEWPORTORG: SetViewportOrgEx(hdc, a.S(1), a.S(0), nullptr); break;
    case SETVIEWPORTEXT: SetViewportExtEx(hdc, a.S(1), a.S(0), nullptr); break;
    case OFFSETWINDOWORG: OffsetWindowOrgEx(hdc, a.S(1), a.S(0), nullptr); break;
    case OFFSETVIEWPORTORG: OffsetViewportOrgEx(hdc, a.S(1), a.S(0), nullptr); break;
    case SCALEWINDOWEXT: ScaleWindowExtEx(hdc, a.S(3), a.S(2), a.S(1), a.S(0), nullptr); break;
    case SCALEVIEWPORTEXT: ScaleViewportExtEx(hdc, a.S(3), a.S(2), a.S(1), a.S(0), nullptr); break;
    case LINETO: LineTo(hdc, a.S(1), a.S(0)); break;
    case MOVETO: MoveToEx(hdc, a.S(1), a.S(0), nullptr); break;
    case EXCLUDECLIPRECT: ExcludeClipRect(hdc, a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case INTERSECTCLIPRECT: IntersectClipRect(hdc, a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case OFFSETCLIPRGN: OffsetClipRgn(hdc, a.S(1), a.S(0)); break;
    case ARC: case PIE: case CHORD: {
      int v[8];
      // Reversing the eight words gives left, top, right, bottom and then the two radial end
      // points.
      for (int i = 0; i < 8; ++i) v[i] = a.S(7 - i);
      if (!a.ok) return false;
      auto f = fn == ARC ? Arc : fn == PIE ? Pie : Chord;
      f(hdc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      break;
    }
    case ELLIPSE: Ellipse(hdc, a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case RECTANGLE: Rectangle(hdc, a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case ROUNDRECT: RoundRect(hdc, a.S(5), a.S(4), a.S(3), a.S(2), a.S(1), a.S(0)); break;
    // The ROP is the first two words, then height, width, y and x.
    case PATBLT: PatBlt(hdc, a.S(5), a.S(4), a.S(3), a.S(2), a.D(0)); break;
    case SAVEDC:
      // Nesting beyond kMetaMaxSaveDepth fails the file; depth counts only levels SaveDC gave.
      if (depth >= kMetaMaxSaveDepth) return false;
      if (SaveDC(hdc)) ++depth;
      break;
    case RESTOREDC: {
      int rel = a.S(0);
      if (!a.ok) return false;
      // Only relative restores within the file's own levels are played. Example: depth 3, rel -2
      // restores and leaves depth 1; rel -4 or any positive value is ignored.
      if (rel < 0 && -rel <= depth) {
        RestoreDC(hdc, rel);
        depth += rel;
      }
      break;
    }
    case SETPIXEL: SetPixelV(hdc, a.S(3), a.S(2), a.D(0)); break;
    case POLYGON: case POLYLINE: {
      int n = a.S(0);
      // One count word and two per point must fit; the count is read signed, so a negative one
      // fails.
      if (!a.ok || n < 0 || static_cast<size_t>(n) * 2 + 1 > a.words) return false;
      std::vector<POINT> pts(n);
      for (int i = 0; i < n; ++i) pts[i] = POINT{a.S(1 + 2 * i), a.S(2 + 2 * i)};
      if (fn == POLYGON) Polygon(hdc, pts.data(), n);
      else Polyline(hdc, pts.data(), n);
      break;
    }
    case POLYPOLYGON: {
      int polys = a.S(0);
      if (!a.ok || polys < 0 || static_cast<size_t>(polys) + 1 > a.words) return false;
      std::vector<INT> counts(polys);
      size_t total = 0;
      for (int i = 0; i < polys; ++i) {
        // Counts are read unsigned, and all points must fit before any is read: polygons of 3 and
        // 4 points need 1 + 2 + 14 = 17 words.
        counts[i] = a.W(1 + i);
        total += counts[i];
      }
      if (1 + static_cast<size_t>(polys) + total * 2 > a.words) return false;
      std::vector<POINT> pts(total);
      for (size_t i = 0; i < total; ++i) pts[i] = POINT{a.S(1 + polys + 2 * i), a.S(2 + polys + 2 * i)};
      if (polys) PolyPolygon(hdc, pts.data(), counts.data(), polys);
      break;
    }
    case TEXTOUT: {
      int n = a.S(0);
      if (!a.ok || n < 0) return false;
      // The string takes its byte count rounded up to whole words, y and x follow: n = 5 takes 3
      // words, so y is word 4 and x word 5.
      size_t sw = (static_cast<size_t>(n) + 1) / 2;
      const uint8_t* s = a.Bytes(1, n);
      int y = a.S(1 + sw), x = a.S(2 + sw);
      if (!a.ok) return false;
      TextOutA(hdc, x, y, reinterpret_cast<const char*>(s), n);
      break;
    }
    case EXTTEXTOUT: {
      int y = a.S(0), x = a.S(1), n = a.S(2);
      UINT opt = a.W(3);
      if (!a.ok || n < 0) return false;
      size_t at = 4;
      RECT rc{};
      // The rectangle, four words, is present only with the opaque or clipped option; only these
      // two option bits are passed on.
      bool hasRect = opt & (ETO_OPAQUE | ETO_CLIPPED);
      if (hasRect) {
        rc = RECT{a.S(4), a.S(5), a.S(6), a.S(7)};
        at = 8;
      }
      const uint8_t* s = a.Bytes(at, n);
      if (!a.ok) return false;
      at += (static_cast<size_t>(n) + 1) / 2;
      std::vector<INT> dx;
      // Character advances are used only when the record holds one word per character after the
      // string; otherwise null is passed.
      if (a.words >= at + n && n) {
        for (int i = 0; i < n; ++i) dx.push_back(a.S(at + i));
      }
      ExtTextOutA(hdc, x, y, opt & (ETO_OPAQUE | ETO_CLIPPED), hasRect ? &rc : nullptr,
                  reinterpret_cast<const char*>(s), n, dx.empty() ? nullptr : dx.data());
      break;
    }
    case SELECTOBJECT: case DELETEOBJECT: case SELECTPALETTE: {
      size_t i = a.W(0);
      // Indices past the table fail the file; an empty slot selects nothing.
      if (!a.ok || i >= table.size()) return false;
      if (fn == DELETEOBJECT) Drop(i);
      else if (table[i] && fn == SELECTPALETTE) SelectPalette(hdc, table[i], FALSE);
      else if (table[i]) SelectObject(hdc, table[i]);
      break;
    }
    case SELECTCLIPREGION: {
      size_t i = a.W(0);
      if (!a.ok) return false;
      // Index 0 with no object there resets the clip with a null region; any other index must name
      // an object.
      if (i == 0 && (table.empty() || !table[0])) SelectClipRgn(hdc, 0);
      else if (i < table.size() && table[i]) SelectClipRgn(hdc, table[i]);
      else return false;
      break;
    }
    case FILLREGION: case FRAMEREGION: case INVERTREGION: case PAINTREGION: {
      size_t r = a.W(0);
      // Indices are checked, but an empty slot's 0 is passed on as it is.
      if (!a.ok || r >= table.size()) return false;
      if (fn == FILLREGION || fn == FRAMEREGION) {
        size_t b = a.W(1);
        if (!a.ok || b >= table.size()) return false;
        if (fn == FILLREGION) FillRgn(hdc, table[r], table[b]);
        else FrameRgn(hdc, table[r], table[b], a.S(3), a.S(2));
      } else if (fn == INVERTREGION) {
        InvertRgn(hdc, table[r]);
      } else {
        PaintRgn(hdc, table[r]);
      }
      break;
    }
    case CREATEPENINDIRECT: {
      // Style, width (x only; word 2 is not read) and colour in words 3 and 4.
      LOGPEN lp{a.W(0), POINT{a.S(1), 0}, a.D(3)};
      if (!a.ok) return false;
      if (!Add(CreatePenIndirect(&lp))) return false;
      break;
    }
    case CREATEBRUSHINDIRECT: {
      LOGBRUSH lb{a.W(0), a.D(1), a.W(3)};
      if (!a.ok) return false;
      // Styles needing a bitmap become solid brushes of the recorded colour.
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
      if (!Add(CreateBrushIndirect(&lb))) return false;
      break;
    }
    case CREATEFONTINDIRECT: {
      LOGFONTA lf{};
      lf.lfHeight = a.S(0);
      lf.lfWidth = a.S(1);
      lf.lfEscapement = a.S(2);
      lf.lfOrientation = a.S(3);
      lf.lfWeight = a.S(4);
      const uint8_t* b = a.Bytes(5, 8);
      if (!a.ok) return false;
      // The eight bytes from word 5 fill lfItalic through lfPitchAndFamily, the byte fields that
      // follow lfItalic in LOGFONTA.
      std::memcpy(&lf.lfItalic, b, 8);
      // Bytes(5, 8) passed, so words is at least 9 and the subtraction cannot wrap; the face is
      // cut at its first NUL or LF_FACESIZE - 1 bytes, and lf's zeroing terminates it.
      size_t faceBytes = std::min<size_t>((a.words - 9) * 2, LF_FACESIZE - 1);
      if (a.words > 9) {
        const uint8_t* f = a.Bytes(9, faceBytes);
        if (f) std::memcpy(lf.lfFaceName, f, strnlen(reinterpret_cast<const char*>(f), faceBytes));
      }
      if (!Add(CreateFontIndirectA(&lf))) return false;
      break;
    }
    case CREATEPALETTE: {
      // Word 1 is the entry count, four bytes per entry from word 2; word 0 is not read.
      int n = a.W(1);
      const uint8_t* e = a.Bytes(2, static_cast<size_t>(n) * 4);
      if (!a.ok) return false;
      // At least one entry is allocated so a zero count still gives a whole LOGPALETTE; head is
      // its version and count.
      std::vector<uint8_t> lp(4 + std::max(1, n) * 4, 0);
      uint16_t head[2] = {0x300, static_cast<uint16_t>(n)};
      std::memcpy(lp.data(), head, 4);
      std::memcpy(lp.data() + 4, e, static_cast<size_t>(n) * 4);
      if (!Add(CreatePalette(reinterpret_cast<const LOGPALETTE*>(lp.data())))) return false;
      break;
    }
    case DIBCREATEPATTERNBRUSH: {
      // Word 0 is not read; word 1 is the colour usage and the packed DIB starts at word 2.
      UINT usage = a.W(1);
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      if (!Dib(a, 2, usage, packed, bmiSize)) return false;
      if (!Add(CreateDIBPatternBrushPt(packed.data(), usage))) return false;
      break;
    }
    case CREATEPATTERNBRUSH: case CREATEREGION:
      // Device-dependent bitmaps and 16-bit regions are not carried over,
      // but the slot is taken all the same.
      if (!Add(fn == CREATEREGION ? CreateRectRgn(0, 0, 0, 0) : CreateSolidBrush(0))) return false;
      break;
    // With a bitmap, fixed words precede the DIB: ROP, source height and width only when
    // stretching, source y and x, then destination height, width, y and x.
    case DIBBITBLT: case DIBSTRETCHBLT: {
      bool stretch = fn == DIBSTRETCHBLT;
      size_t fixed = stretch ? 10 : 8;
      DWORD rop = a.D(0);
      if (!a.ok) return false;
      if (a.words == fixed + 1) {  // no source: a pattern fill
        // That form holds one word more ahead of the destination, so its height is word 5 (7 when
        // stretching) rather than 4 (6).
        int base = stretch ? 7 : 5;
        PatBlt(hdc, a.S(base + 3), a.S(base + 2), a.S(base + 1), a.S(base), rop);
        break;
      }
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      if (!Dib(a, fixed, DIB_RGB_COLORS, packed, bmiSize)) return false;
      int v[8];
      if (stretch) {
        for (int i = 0; i < 8; ++i) v[i] = a.S(9 - i);  // x, y, w, h, sx, sy, sw, sh
      } else {
        int s[6];
        for (int i = 0; i < 6; ++i) s[i] = a.S(7 - i);  // x, y, w, h, sx, sy
        // A plain blit copies a source as large as its destination.
        v[0] = s[0], v[1] = s[1], v[2] = s[2], v[3] = s[3], v[4] = s[4], v[5] = s[5], v[6] = s[2], v[7] = s[3];
      }
      const auto* bmi = reinterpret_cast<const BITMAPINFO*>(packed.data());
      int sy = v[5];
      // For a bottom-up DIB (positive biHeight) the source y is counted from the other edge:
      // height 100, sy 10, sh 20 give 100 - 10 - 20 = 70.
      if (bmi->bmiHeader.biHeight > 0) sy = bmi->bmiHeader.biHeight - v[5] - v[7];
      StretchDIBits(hdc, v[0], v[1], v[2], v[3], v[4], sy, v[6], v[7], packed.data() + bmiSize, bmi, DIB_RGB_COLORS, rop);
      break;
    }
    case STRETCHDIB: {
      // ROP in words 0 and 1, usage in word 2, the eight coordinates in words 3 to 10 last first,
      // the DIB from word 11.
      DWORD rop = a.D(0);
      UINT usage = a.W(2);
      int v[8];
      for (int i = 0; i < 8; ++i) v[i] = a.S(10 - i);  // x, y, w, h, sx, sy, sw, sh
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      if (!a.ok || !Dib(a, 11, usage, packed, bmiSize)) return false;
      StretchDIBits(hdc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], packed.data() + bmiSize,
                    reinterpret_cast<const BITMAPINFO*>(packed.data()), usage, rop);
      break;
    }
    case SETDIBTODEV: {
      UINT usage = a.W(0);
      int scans = a.W(1), start = a.W(2), sy = a.S(3), sx = a.S(4), h = a.S(5), w = a.S(6), y = a.S(7), x = a.S(8);
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      if (!a.ok || !Dib(a, 9, usage, packed, bmiSize)) return false;
      // Negative sizes skip the drawing but the record still counts as played.
      if (w >= 0 && h >= 0)
        SetDIBitsToDevice(hdc, x, y, w, h, sx, sy, start, scans, packed.data() + bmiSize,
                          reinterpret_cast<const BITMAPINFO*>(packed.data()), usage);
      break;
    }
    default: return true;  // escapes, palettes animation, old bitmaps: nothing to draw
  }
  return a.ok;
}

// A reference device of 0.01 mm pixels, 167.772 m square (a larger
// picture is cut to it): far beyond any sheet.
DeviceInfo HundredthMmGrid() {
  constexpr int kMillimetres = 167772;
  DeviceInfo grid;
  // 2540 dpi is 100 pixels per millimetre, one pixel per 0.01 mm; each side is 167772 × 100 =
  // 16,777,200 pixels.
  grid.width = grid.height = kMillimetres * 100;
  grid.sizeMmX = grid.sizeMmY = kMillimetres;
  grid.dpiX = grid.dpiY = 2540;
  return grid;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC reference, const METAFILEPICT* picture) {
  size_t used = 0;
  // CheckWmfHeader reports in used how many bytes the records span; playback never reads beyond
  // it.
  if (!data || !CheckWmfHeader(data, size, used)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  METAHEADER mh;
  std::memcpy(&mh, data, sizeof(mh));
  // Only the scalable mapping modes with positive extents give a size; otherwise the METAFILEPICT
  // is ignored.
  const bool sized = picture && (picture->mm == MM_ANISOTROPIC || picture->mm == MM_ISOTROPIC) &&
                     picture->xExt > 0 && picture->yExt > 0;
  // A picture that states its size is recorded on a grid of 0.01 mm, the
  // unit of the frame: its frame is that size exactly and the drawing fills
  // it (rounded through the pixels of a screen, a one-inch picture would
  // lose a pixel in a hundred). Without a size the picture spans the
  // reference device.
  HDC ref = sized       ? CreateInfoDC(HundredthMmGrid())
            : reference ? reference
                        : CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  // Only references made here are deleted here; the caller's stays open.
  const bool ownRef = sized || !reference;
  int devX = GetDeviceCaps(ref, HORZRES), devY = GetDeviceCaps(ref, VERTRES);
  int mmX = GetDeviceCaps(ref, HORZSIZE), mmY = GetDeviceCaps(ref, VERTSIZE);
  // Any non-positive capability fails, which also keeps kx and ky below from dividing by zero.
  if (devX <= 0 || devY <= 0 || mmX <= 0 || mmY <= 0) {
    if (ownRef) DeleteDC(ref);
    return 0;
  }
  // The picture in reference pixels: the METAFILEPICT's extents (0.01 mm,
  // one pixel each on the grid) or the whole device; the frame spans it,
  // right and bottom inclusive, as the player maps it.
  long pw = devX, ph = devY;
  RECT frame;
  if (sized) {
    // Extents beyond the grid are cut to it. Example: a one-inch picture, xExt 2540, gets frame
    // right 2540 and pw 2541.
    const LONG w = std::min<LONG>(picture->xExt, devX - 1), h = std::min<LONG>(picture->yExt, devY - 1);
    frame = RECT{0, 0, w, h};
    pw = w + 1, ph = h + 1;
  } else {
    // kx is reference pixels per 0.01 mm. Example: 1920 pixels over 508 mm give kx = 0.0378 and
    // frame right round(1919 / 0.0378) = 50774.
    const double kx = double(devX) / (mmX * 100.0), ky = double(devY) / (mmY * 100.0);
    frame = RECT{0, 0, static_cast<LONG>(std::lround((pw - 1) / kx)), static_cast<LONG>(std::lround((ph - 1) / ky))};
  }
  HDC dc = CreateEnhMetaFileA(ref, nullptr, &frame, nullptr);
  // Only the creation uses the reference, so one made here is deleted now, also when creation
  // failed.
  if (ownRef) DeleteDC(ref);
  if (!dc) return 0;
  // Equal window and viewport extents map the file's logical units one to one onto reference
  // pixels until its own records change the mapping.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, static_cast<int>(pw), static_cast<int>(ph), nullptr);
  SetViewportExtEx(dc, static_cast<int>(pw), static_cast<int>(ph), nullptr);

  WmfPlayer pl;
  pl.hdc = dc;
  pl.table.assign(mh.mtNoObjects, 0);
  bool ok = true;
  size_t off = sizeof(METAHEADER);
  // Each record starts with its size in words (its 3-word header included) and its function; a
  // header cut short, or a size below 3 or past the data, fails the file.
  while (off < used) {
    if (used - off < 6) {
      ok = false;
      break;
    }
    uint32_t words;
    uint16_t fn;
    std::memcpy(&words, data + off, 4);
    std::memcpy(&fn, data + off + 4, 2);
    if (words < 3 || words > (used - off) / 2) {
      ok = false;
      break;
    }
    // The end record stops playback even before used is reached.
    if (fn == wmr::EOF_) break;
    WmfPlayer::Params a{data + off + 6, words - 3};
    if (!pl.Record(fn, a)) {
      ok = false;
      break;
    }
    off += static_cast<size_t>(words) * 2;
  }
  // Stock objects go in first so no object from the table is still selected when the loop deletes
  // them.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  for (size_t i = 0; i < pl.table.size(); ++i) pl.Drop(i);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  // A failed playback discards the partly written metafile.
  if (!ok && emf) {
    DeleteEnhMetaFile(emf);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return emf;
}

// Plays enhanced metafiles into a DC. The file is outside input: each
// record lies within the file, each count, offset and object index within
// its record; a record that breaks this ends the play with failure.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/emf_internal.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/errors.h"

namespace gdi {

namespace {

// Counters for the calling thread: Run resets them at its start, Play adds one to played for each
// record it is given, and GDICOMMENT records and unknown types move that one from played to
// skipped.
thread_local MetaPlayStats t_stats;

// The metafile's own page state: its mapping records change this, and the
// DC gets world x page x (frame -> rectangle) as its world transform.
struct PageState {
  // Starts as MM_TEXT with 1x1 extents and zero origins, so Page() is the identity until a mapping
  // record changes it.
  int mapMode = MM_TEXT;
  POINT wOrg{0, 0}, vOrg{0, 0};
  // Kept non-zero by the record handlers, which ignore zero extents; Page() still falls back to a
  // scale of 1 if a window extent is zero.
  SIZE wExt{1, 1}, vExt{1, 1};
  // Set by SETWORLDTRANSFORM and MODIFYWORLDTRANSFORM, and applied before the page mapping.
  Matrix world;
};

struct Player;
// Stack of the plays running on this thread, pushed and popped by PlayGuard; PlayEnhMetaFileRecord
// searches it from the newest entry, so a nested enumeration finds its own player first.
thread_local std::vector<Player*> t_players;

// The state of one play: the target DC, the transforms fixed when the play began, the metafile's
// page state with its save stack, and a handle table it borrows from Run's vector or from the
// caller's HANDLETABLE.
struct Player {
  HDC hdc = 0;
  std::shared_ptr<DcObject> dc;
  Matrix frameMap;   // reference pixels -> the DC's logical units
  Matrix destWorld;  // the DC's own world transform when the play began
  Matrix toDevice;   // reference pixels -> the DC's device pixels
  // From the header's szlDevice and szlMillimeters; MapModeExtents uses them for the fixed mapping
  // modes. A standalone record play sets both to 1x1.
  SIZE dev{}, mm{};
  PageState st;
  // Pushed by SAVEDC only after the DC's own SaveDC succeeds, and cut back by RESTOREDC, so its
  // depth matches the saves made on the DC during the play.
  std::vector<PageState> saved;
  // Not owned. Slot 0 is never used, because Object and Store reject index 0.
  HGDIOBJ* table = nullptr;
  uint32_t handles = 0;

  // Window-to-viewport map: x' = vOrg.x + (x - wOrg.x) * vExt.cx / wExt.cx, and the same for y.
  // Example: wOrg 0, wExt 1000, vExt 500, vOrg 10 gives sx 0.5, so x 200 maps to 10 + 100 = 110.
  Matrix Page() const {
    Matrix p;
    double sx = st.wExt.cx ? double(st.vExt.cx) / st.wExt.cx : 1.0;
    double sy = st.wExt.cy ? double(st.vExt.cy) / st.wExt.cy : 1.0;
    p.m11 = sx;
    p.m22 = sy;
    p.dx = st.vOrg.x - st.wOrg.x * sx;
    p.dy = st.vOrg.y - st.wOrg.y * sy;
    return p;
  }
  // Pushes the composed transform to the DC after every mapping change; without a DC (check-only
  // play) nothing is kept.
  void Apply() {
    if (!dc) return;
    // Composition order: the metafile's world transform, its page mapping, the frame-to-rectangle
    // map, then the world transform the DC had before the play.
    Matrix m = st.world.Then(Page()).Then(frameMap).Then(destWorld);
    // A non-finite entry, for example from extreme extents, leaves the DC with its previous
    // transform.
    if (!std::isfinite(m.m11) || !std::isfinite(m.m12) || !std::isfinite(m.m21) || !std::isfinite(m.m22) ||
        !std::isfinite(m.dx) || !std::isfinite(m.dy))
      return;
    // A metafile DC gets the transform through the API calls so that it is written out as records.
    if (dc->kind == DcKind::Metafile) {
      // A metafile DC keeps the transform as records of its own.
      SetGraphicsMode(hdc, GM_ADVANCED);
      XFORM x{float(m.m11), float(m.m12), float(m.m21), float(m.m22), float(m.dx), float(m.dy)};
      SetWorldTransform(hdc, &x);
      return;
    }
    // Other DCs take the matrix directly into their state, in advanced mode so that rotation and
    // shear survive.
    dc->st.graphicsMode = GM_ADVANCED;
    dc->st.world = m;
  }
  // Sets wExt and vExt for the current mode from the reference device's millimetre and pixel sizes
  // through the shared helper.
  void MapModeExtents() { gdi::MapModeExtents(st.mapMode, mm, dev, st.wExt, st.vExt); }
  // In MM_ISOTROPIC, scales down the viewport extent on the axis with the larger ratio so that
  // both axes scale equally, and keeps that extent's sign. Example: wExt 100x100 and vExt 200x50
  // give xr 2 and yr 0.5; since xr >= yr, vExt.cx becomes 0.5 * 100 = 50, so vExt is 50x50.
  void Isotropic() {
    if (st.mapMode != MM_ISOTROPIC || !st.wExt.cx || !st.wExt.cy) return;
    double xr = std::fabs(double(st.vExt.cx) / st.wExt.cx), yr = std::fabs(double(st.vExt.cy) / st.wExt.cy);
    auto sgn = [](LONG v) { return v < 0 ? -1.0 : 1.0; };
    if (xr < yr)
      st.vExt.cy = static_cast<LONG>(std::lround(sgn(st.vExt.cy) * xr * std::fabs(double(st.wExt.cy))));
    else
      st.vExt.cx = static_cast<LONG>(std::lround(sgn(st.vExt.cx) * yr * std::fabs(double(st.wExt.cx))));
  }

  // Reference-device rectangles (regions) in the DC's device pixels.
  HRGN RegionFrom(const uint8_t* data, uint64_t size, bool& ok) {
    // Cleared first so that every early return reports failure to the caller, which then ends the
    // play.
    ok = false;
    if (size < sizeof(RGNDATAHEADER)) return 0;
    RGNDATAHEADER h;
    std::memcpy(&h, data, sizeof(h));
    // Only a header of its own size and of the rectangle type is accepted.
    if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return 0;
    // nCount * 16 bytes must fit after the header. The product is formed in 64 bits, so a huge
    // count cannot wrap past the check.
    if (static_cast<uint64_t>(h.nCount) * sizeof(RECT) > size - sizeof(h)) return 0;
    std::vector<RECT> rects;
    rects.reserve(h.nCount);
    for (DWORD i = 0; i < h.nCount; ++i) {
      RECT r;
      std::memcpy(&r, data + sizeof(h) + i * sizeof(RECT), sizeof(r));
      // Both corners go through toDevice, which can mirror, so min and max put the edges back in
      // order.
      PointD a = toDevice.Apply(r.left, r.top), b = toDevice.Apply(r.right, r.bottom);
      // Rounds to the nearest pixel and clamps to +/-2^30, so the conversion to LONG stays defined
      // for huge coordinates.
      auto c = [](double v) { return static_cast<LONG>(std::clamp(std::floor(v + 0.5), -1073741824.0, 1073741824.0)); };
      RECT d{c(std::min(a.x, b.x)), c(std::min(a.y, b.y)), c(std::max(a.x, b.x)), c(std::max(a.y, b.y))};
      // Rectangles that are empty after rounding are dropped; a region with no rectangles is still
      // returned with ok set.
      if (d.left < d.right && d.top < d.bottom) rects.push_back(d);
    }
    auto o = std::make_shared<RegionObject>();
    o->region = Region::FromRects(rects);
    ok = true;
    // The callers in Play delete this region once they have used it.
    return AddObject(o);
  }

  // A handle index with the stock flag names a stock object up to STOCK_LAST; any other index must
  // be a table slot from 1 to handles - 1. An empty slot returns 0 with ok true, and the callers
  // then do nothing.
  HGDIOBJ Object(uint32_t ih, bool& ok) {
    ok = true;
    if (ih & emr::kStockFlag) {
      uint32_t i = ih & ~emr::kStockFlag;
      if (i > static_cast<uint32_t>(STOCK_LAST)) {
        ok = false;
        return 0;
      }
      return GetStockObject(static_cast<int>(i));
    }
    if (ih == 0 || ih >= handles) {
      ok = false;
      return 0;
    }
    return table[ih];
  }
  // A new object at ih; what was there goes.
  bool Store(uint32_t ih, HGDIOBJ obj) {
    // On a bad index the new object is deleted so that it does not leak, and the false result ends
    // the play.
    if (ih == 0 || ih >= handles || (ih & emr::kStockFlag)) {
      if (obj) DeleteObject(obj);
      return false;
    }
    // Replacing a slot frees its old object first, with the same deselection as DELETEOBJECT.
    Drop(ih);
    table[ih] = obj;
    return true;
  }
  // The slot is cleared before the object is deleted, and DeselectObject swaps in the stock object
  // of its kind so the DC never keeps a deleted handle selected.
  void Drop(uint32_t ih) {
    HGDIOBJ o = table[ih];
    if (!o) return;
    table[ih] = 0;
    if (hdc) DeselectObject(hdc, o);
    DeleteObject(o);
  }

  bool Play(const uint8_t* p, uint32_t size);
  bool PlayText(const uint8_t* p, uint32_t size, const emr::EmrText& t, bool wide);
};

// Copies the fixed part of a record only when the record is long enough; memcpy makes no
// assumption about alignment in the byte buffer.
template <typename T>
bool Get(const uint8_t* p, uint32_t size, T& out) {
  if (size < sizeof(T)) return false;
  std::memcpy(&out, p, sizeof(T));
  return true;
}

// True when [off, off + len) lies inside size. Testing len <= size - off only after off <= size
// keeps the test free of overflow. Example: off 8, len 16, size 20 fails, since 16 > 12.
bool Within(uint64_t off, uint64_t len, uint32_t size) { return off <= size && len <= size - off; }

// The caller must already have checked that count * 4 (16-bit) or count * 8 bytes lie inside the
// record; 16-bit POINTS are widened to POINT.
std::vector<POINT> ReadPoints(const uint8_t* p, uint64_t count, bool small) {
  std::vector<POINT> out(count);
  for (uint64_t i = 0; i < count; ++i) {
    if (small) {
      POINTS s;
      std::memcpy(&s, p + 4 * i, 4);
      out[i] = POINT{s.x, s.y};
    } else {
      std::memcpy(&out[i], p + 8 * i, 8);
    }
  }
  return out;
}

// A packed DIB (header, colours, pixels) from a record's two parts.
bool RecordDib(const uint8_t* p, uint32_t size, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage,
               int64_t lines, std::vector<uint8_t>& packed, uint64_t& bmiSize) {
  // Both the header part and the pixel part must lie inside the record before CheckRecordDib reads
  // either.
  if (!Within(offBmi, cbBmi, size) || !Within(offBits, cbBits, size)) return false;
  // bmiSize comes back as the bytes of header and colour table; only that much is copied, and the
  // pixels follow directly, so packed is one contiguous packed DIB.
  if (!CheckRecordDib(p + offBmi, cbBmi, cbBits, usage, lines, &bmiSize)) return false;
  packed.assign(p + offBmi, p + offBmi + bmiSize);
  packed.insert(packed.end(), p + offBits, p + offBits + cbBits);
  return true;
}


// A memory DC holding a record's DIB as a section of the same size: 32 bits
// (alpha kept) for a 32-bit DIB, else 24 bits; 1 bit with black and white
// for a mask (mono). Empty when the DIB cannot be made.
struct DibSource {
  // A memory DC with the section selected, or 0 when building failed; callers test dc (or bm for
  // masks) before using it.
  HDC dc = 0;
  HBITMAP bm = 0;
  // The bitmap the new DC had, put back before the DC is deleted.
  HGDIOBJ old = 0;
  DibSource(const std::vector<uint8_t>& packed, uint64_t bmiSize, UINT usage, bool mono) {
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(packed.data());
    const BITMAPINFOHEADER& in = bmi->bmiHeader;
    // Rejects a non-positive width, a zero height and INT32_MIN, whose negation would overflow.
    if (in.biWidth <= 0 || in.biHeight == 0 || in.biHeight == INT32_MIN) return;
    int64_t h = in.biHeight < 0 ? -int64_t{in.biHeight} : in.biHeight;
    // Caps the section at 2^28 pixels.
    if (int64_t{in.biWidth} * h > (int64_t{1} << 28)) return;
    int bpp = mono ? 1 : in.biBitCount == 32 ? 32 : 24;
    // The two-entry colour table, black then white, counts only for a mask, where biClrUsed is 2;
    // other depths take 0 colours.
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[2];
    } info{{sizeof(BITMAPINFOHEADER), in.biWidth, in.biHeight, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0,
            mono ? 2u : 0u, 0},
           {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    void* bits = nullptr;
    bm = CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, 0, 0);
    if (!bm || !bits) return;
    dc = CreateCompatibleDC(0);
    old = SelectObject(dc, bm);
    // Byte size of the new section's pixels, using the same row rounding as the DIB.
    uint64_t bytes = DibRowBytes(in.biWidth, bpp) * static_cast<uint64_t>(h);
    // Fast path: an uncompressed non-mask DIB already at the section's depth has the same row
    // layout, so its bits are copied whole, which also keeps 32-bit alpha.
    if (in.biCompression == BI_RGB && in.biBitCount == bpp && packed.size() - bmiSize >= bytes && !mono) {
      std::memcpy(bits, packed.data() + bmiSize, static_cast<size_t>(bytes));
    } else {
      // Other forms, and masks (by their colour table), go through the DIB
      // reader; alpha is not kept then.
      int hh = static_cast<int>(h);
      // Draws into the section through the DIB reader, which converts compression, depth and
      // palette.
      StretchDIBits(dc, 0, 0, in.biWidth, hh, 0, 0, in.biWidth, hh, packed.data() + bmiSize, bmi, usage, SRCCOPY);
    }
  }
  // Puts the old bitmap back before deleting the DC, so the section is no longer selected when it
  // is deleted.
  ~DibSource() {
    if (dc) {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bm) DeleteObject(bm);
  }
  // Not copyable, because it owns a DC and a bitmap.
  DibSource(const DibSource&) = delete;
  DibSource& operator=(const DibSource&) = delete;
};

// One EMRTEXT of a text record (offsets from the record's start).
bool Player::PlayText(const uint8_t* p, uint32_t size, const emr::EmrText& t, bool wide) {
  // At most 2^20 characters; the string takes 2 bytes per character in the W form and 1 in the A
  // form, and must lie inside the record.
  if (t.nChars > (1u << 20) || !Within(t.offString, uint64_t{t.nChars} * (wide ? 2 : 1), size)) return false;
  // An offDx of 0 means the record has no spacing array, and the text is drawn with the font's own
  // advances.
  bool hasDx = t.offDx != 0;
  if (hasDx && !Within(t.offDx, uint64_t{t.nChars} * 4, size)) return false;
  std::vector<INT> dxIn(hasDx ? t.nChars : 0);
  if (hasDx && t.nChars) std::memcpy(dxIn.data(), p + t.offDx, dxIn.size() * 4);
  std::string text;
  std::vector<INT> dx;
  if (wide) {
    std::vector<uint16_t> w(t.nChars);
    if (t.nChars) std::memcpy(w.data(), p + t.offString, w.size() * 2);
    // A-form spacing is per byte: a double-byte character keeps its
    // advance on the lead byte.
    for (size_t i = 0; i < w.size();) {
      // A high surrogate followed by another unit is converted as a pair; a high surrogate at the
      // end is converted alone.
      size_t n = (w[i] >= 0xD800 && w[i] < 0xDC00 && i + 1 < w.size()) ? 2 : 1;
      std::string c = Utf16ToCp932(w.data() + i, n);
      // A character with no CP932 form becomes "?", so it still takes its advance.
      if (c.empty()) c = "?";
      INT a = 0;
      // The advances of both units of a pair are summed.
      for (size_t k = 0; k < n && hasDx; ++k) a += dxIn[i + k];
      // The summed advance goes on the first output byte and 0 on the rest. Example: one character
      // with dx 12 that becomes two bytes gives dx {12, 0}.
      for (size_t k = 0; k < c.size(); ++k) dx.push_back(k == 0 ? a : 0);
      text += c;
      i += n;
    }
  } else {
    // A-form text and its spacing pass through unchanged.
    text.assign(reinterpret_cast<const char*>(p + t.offString), t.nChars);
    dx = dxIn;
  }
  // Without a DC the record is only checked.
  if (hdc) {
    RECT rc = t.rcl;
    // Only the opaque and clipped options pass to the DC, and the rectangle is given only when one
    // of them is set.
    ExtTextOutA(hdc, t.ptlReference.x, t.ptlReference.y, t.fOptions & (ETO_OPAQUE | ETO_CLIPPED),
                (t.fOptions & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr, text.data(),
                static_cast<UINT>(text.size()), hasDx ? dx.data() : nullptr);
  }
  return true;
}

bool Player::Play(const uint8_t* p, uint32_t size) {
  emr::Rec head;
  // Every record starts with the type and size head; the size given here is the one the caller has
  // checked.
  if (!Get(p, size, head)) return false;
  DWORD type = head.iType;
  bool ok = true;
  // Counted before dispatch; a record that then fails still counts as played.
  ++t_stats.played;
  switch (type) {
    // The header was read by Run, and EOF stops Run's loop, so neither draws anything here.
    case emr::HEADER: case emr::EOF_: return true;
    case emr::POLYBEZIER: case emr::POLYGON: case emr::POLYLINE: case emr::POLYBEZIERTO: case emr::POLYLINETO:
    case emr::POLYBEZIER16: case emr::POLYGON16: case emr::POLYLINE16: case emr::POLYBEZIERTO16:
    case emr::POLYLINETO16: {
      emr::Poly r;
      if (!Get(p, size, r)) return false;
      // Within this case list the 16-bit kinds are the types at or above POLYBEZIER16.
      bool small = type >= emr::POLYBEZIER16;
      uint64_t each = small ? 4 : 8;
      // cptl * each is computed in 64 bits; counts above INT_MAX are refused because the drawing
      // calls take int counts.
      if (!Within(sizeof(r), r.cptl * each, size) || r.cptl > 0x7FFFFFFF) return false;
      auto pts = ReadPoints(p + sizeof(r), r.cptl, small);
      // With no DC the checks above are all a play does.
      if (!hdc) return true;
      int n = static_cast<int>(pts.size());
      // Maps a 16-bit type onto its 32-bit twin by the distance from POLYBEZIER16, which relies on
      // both groups being numbered in the same order.
      switch (small ? type - emr::POLYBEZIER16 + emr::POLYBEZIER : type) {
        case emr::POLYBEZIER: PolyBezier(hdc, pts.data(), r.cptl); break;
        case emr::POLYGON: Polygon(hdc, pts.data(), n); break;
        case emr::POLYLINE: Polyline(hdc, pts.data(), n); break;
        case emr::POLYBEZIERTO: PolyBezierTo(hdc, pts.data(), r.cptl); break;
        default: PolylineTo(hdc, pts.data(), r.cptl); break;
      }
      return true;
    }
    case emr::POLYPOLYLINE: case emr::POLYPOLYGON: case emr::POLYPOLYLINE16: case emr::POLYPOLYGON16: {
      emr::PolyPoly r;
      if (!Get(p, size, r)) return false;
      bool small = type == emr::POLYPOLYLINE16 || type == emr::POLYPOLYGON16;
      uint64_t each = small ? 4 : 8;
      // Layout: the fixed part, nPolys DWORD counts, then cptl points.
      uint64_t countsEnd = sizeof(r) + uint64_t{r.nPolys} * 4;
      if (!Within(sizeof(r), uint64_t{r.nPolys} * 4, size) || !Within(countsEnd, r.cptl * each, size)) return false;
      std::vector<DWORD> counts(r.nPolys);
      if (r.nPolys) std::memcpy(counts.data(), p + sizeof(r), counts.size() * 4);
      uint64_t total = 0;
      for (DWORD c : counts) total += c;
      // The per-polygon counts together may not ask for more points than the record holds.
      if (total > r.cptl) return false;
      auto pts = ReadPoints(p + countsEnd, r.cptl, small);
      // With no polygons there is nothing to draw, though the record is still valid.
      if (!hdc || counts.empty()) return true;
      if (type == emr::POLYPOLYLINE || type == emr::POLYPOLYLINE16) {
        PolyPolyline(hdc, pts.data(), counts.data(), r.nPolys);
      } else {
        std::vector<INT> ic(counts.begin(), counts.end());
        // PolyPolygon takes int counts, so a count above INT_MAX ends the play.
        for (DWORD c : counts)
          if (c > 0x7FFFFFFF) return false;
        if (r.nPolys <= 0x7FFFFFFF) PolyPolygon(hdc, pts.data(), ic.data(), static_cast<int>(r.nPolys));
      }
      return true;
    }
    // Origins always change; extents change only in MM_ISOTROPIC and MM_ANISOTROPIC, as in GDI,
    // and a zero extent is ignored.
    case emr::SETWINDOWEXTEX: case emr::SETWINDOWORGEX: case emr::SETVIEWPORTEXTEX: case emr::SETVIEWPORTORGEX: {
      emr::Pair r;
      if (!Get(p, size, r)) return false;
      if (type == emr::SETWINDOWORGEX) st.wOrg = POINT{r.x, r.y};
      else if (type == emr::SETVIEWPORTORGEX) st.vOrg = POINT{r.x, r.y};
      else if (st.mapMode == MM_ISOTROPIC || st.mapMode == MM_ANISOTROPIC) {
        if (r.x == 0 || r.y == 0) return true;
        (type == emr::SETWINDOWEXTEX ? st.wExt : st.vExt) = SIZE{r.x, r.y};
        // Isotropic correction runs after each extent change, so the viewport extent can differ
        // from the value in the record.
        Isotropic();
      }
      Apply();
      return true;
    }
    // New extent = old * num / denom with 64-bit integer division, which truncates. Example: 100 *
    // 3 / 2 = 150. A zero denominator, or a result that is zero or outside 32 bits, leaves the
    // extents as they were.
    case emr::SCALEVIEWPORTEXTEX: case emr::SCALEWINDOWEXTEX: {
      emr::ScaleExt r;
      if (!Get(p, size, r)) return false;
      if (st.mapMode != MM_ISOTROPIC && st.mapMode != MM_ANISOTROPIC) return true;
      if (!r.xDenom || !r.yDenom) return true;
      SIZE& e = type == emr::SCALEWINDOWEXTEX ? st.wExt : st.vExt;
      int64_t cx = int64_t{e.cx} * r.xNum / r.xDenom, cy = int64_t{e.cy} * r.yNum / r.yDenom;
      if (!cx || !cy || cx < INT32_MIN || cx > INT32_MAX || cy < INT32_MIN || cy > INT32_MAX) return true;
      e = SIZE{static_cast<LONG>(cx), static_cast<LONG>(cy)};
      Isotropic();
      Apply();
      return true;
    }
    case emr::SETMAPMODE: {
      emr::Value r;
      if (!Get(p, size, r)) return false;
      // Values outside MM_TEXT..MM_ANISOTROPIC are ignored rather than failing the play.
      if (r.value < MM_TEXT || r.value > MM_ANISOTROPIC) return true;
      int old = st.mapMode;
      st.mapMode = static_cast<int>(r.value);
      // Entering MM_ISOTROPIC from a fixed mode starts from MM_LOMETRIC's extents; in every other
      // case the helper sets the extents for the new mode.
      if (st.mapMode == MM_ISOTROPIC && old != MM_ANISOTROPIC && old != MM_ISOTROPIC) {
        st.mapMode = MM_LOMETRIC;
        MapModeExtents();
        st.mapMode = MM_ISOTROPIC;
      } else {
        MapModeExtents();
      }
      Apply();
      return true;
    }
    case emr::SETWORLDTRANSFORM: {
      emr::WorldXform r;
      if (!Get(p, size, r)) return false;
      st.world = FromXform(r.xform);
      Apply();
      return true;
    }
    // MWT_LEFTMULTIPLY applies the record's matrix before the current world, MWT_RIGHTMULTIPLY
    // after it, and mode 4 replaces it; any other mode leaves the world as it was.
    case emr::MODIFYWORLDTRANSFORM: {
      emr::ModifyXform r;
      if (!Get(p, size, r)) return false;
      Matrix x = FromXform(r.xform);
      if (r.mode == MWT_IDENTITY) st.world = Matrix();
      else if (r.mode == MWT_LEFTMULTIPLY) st.world = x.Then(st.world);
      else if (r.mode == MWT_RIGHTMULTIPLY) st.world = st.world.Then(x);
      else if (r.mode == 4) st.world = x;
      Apply();
      return true;
    }
    case emr::SETBRUSHORGEX: {
      emr::Pair r;
      if (!Get(p, size, r)) return false;
      // The brush origin is in reference pixels and is turned into the DC's device pixels; values
      // beyond 1e9 are not applied.
      PointD d = toDevice.Apply(r.x, r.y);
      if (hdc && std::fabs(d.x) < 1e9 && std::fabs(d.y) < 1e9)
        SetBrushOrgEx(hdc, static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)), nullptr);
      return true;
    }
    case emr::MOVETOEX: case emr::LINETO: case emr::OFFSETCLIPRGN: {
      emr::Pair r;
      if (!Get(p, size, r)) return false;
      if (!hdc) return true;
      // These coordinates go to the DC unchanged; the world transform set by Apply maps them.
      if (type == emr::MOVETOEX) MoveToEx(hdc, r.x, r.y, nullptr);
      else if (type == emr::LINETO) LineTo(hdc, r.x, r.y);
      else OffsetClipRgn(hdc, r.x, r.y);
      return true;
    }
    case emr::SETPIXELV: {
      emr::SetPixelV r;
      if (!Get(p, size, r)) return false;
      if (hdc) SetPixelV(hdc, r.ptl.x, r.ptl.y, r.color);
      return true;
    }
    case emr::SETBKMODE: case emr::SETPOLYFILLMODE: case emr::SETROP2: case emr::SETSTRETCHBLTMODE:
    case emr::SETTEXTALIGN: case emr::SETTEXTCOLOR: case emr::SETBKCOLOR: case emr::SETARCDIRECTION:
    case emr::SETMITERLIMIT: case emr::SELECTCLIPPATH: {
      emr::Value r;
      if (!Get(p, size, r)) return false;
      if (!hdc) return true;
      int v = static_cast<int>(r.value);
      switch (type) {
        case emr::SETBKMODE: SetBkMode(hdc, v); break;
        case emr::SETPOLYFILLMODE: SetPolyFillMode(hdc, v); break;
        case emr::SETROP2: SetROP2(hdc, v); break;
        case emr::SETSTRETCHBLTMODE: SetStretchBltMode(hdc, v); break;
        case emr::SETTEXTALIGN: SetTextAlign(hdc, r.value); break;
        case emr::SETTEXTCOLOR: SetTextColor(hdc, r.value); break;
        case emr::SETBKCOLOR: SetBkColor(hdc, r.value); break;
        case emr::SETARCDIRECTION: SetArcDirection(hdc, v); break;
        case emr::SELECTCLIPPATH: SelectClipPath(hdc, v); break;
        // SETMITERLIMIT is the only case here without its own branch.
        default: {
          // Written as a float by most writers, as an integer by a few.
          float f;
          std::memcpy(&f, &r.value, 4);
          // The bits are used as a float if that float is finite and in [1, 1e6); otherwise the
          // integer is used. Example: the integer 10 read as a float is a tiny denormal below 1,
          // so the limit becomes 10.0.
          if (!(std::isfinite(f) && f >= 1.0f && f < 1e6f)) f = static_cast<float>(r.value);
          SetMiterLimit(hdc, f, nullptr);
        }
      }
      return true;
    }
    case emr::SETMETARGN: {
      if (hdc) SetMetaRgn(hdc);
      return true;
    }
    case emr::EXCLUDECLIPRECT: case emr::INTERSECTCLIPRECT: case emr::ELLIPSE: case emr::RECTANGLE: {
      emr::Box r;
      if (!Get(p, size, r)) return false;
      if (!hdc) return true;
      const RECT& b = r.rcl;
      if (type == emr::EXCLUDECLIPRECT) ExcludeClipRect(hdc, b.left, b.top, b.right, b.bottom);
      else if (type == emr::INTERSECTCLIPRECT) IntersectClipRect(hdc, b.left, b.top, b.right, b.bottom);
      else if (type == emr::ELLIPSE) Ellipse(hdc, b.left, b.top, b.right, b.bottom);
      else Rectangle(hdc, b.left, b.top, b.right, b.bottom);
      return true;
    }
    case emr::ROUNDRECT: {
      emr::RoundRect r;
      if (!Get(p, size, r)) return false;
      if (hdc) RoundRect(hdc, r.rcl.left, r.rcl.top, r.rcl.right, r.rcl.bottom, r.corner.cx, r.corner.cy);
      return true;
    }
    case emr::ARC: case emr::ARCTO: case emr::CHORD: case emr::PIE: {
      emr::ArcRec r;
      if (!Get(p, size, r)) return false;
      if (!hdc) return true;
      auto f = type == emr::ARC ? Arc : type == emr::ARCTO ? ArcTo : type == emr::CHORD ? Chord : Pie;
      f(hdc, r.rcl.left, r.rcl.top, r.rcl.right, r.rcl.bottom, r.start.x, r.start.y, r.end.x, r.end.y);
      return true;
    }
    case emr::ANGLEARC: {
      emr::AngleArc r;
      if (!Get(p, size, r)) return false;
      if (hdc && std::isfinite(r.start) && std::isfinite(r.sweep))
        AngleArc(hdc, r.center.x, r.center.y, r.radius, r.start, r.sweep);
      return true;
    }
    case emr::SAVEDC: {
      // Nesting deeper than kMetaMaxSaveDepth ends the play.
      if (saved.size() >= static_cast<size_t>(kMetaMaxSaveDepth)) return false;
      // The page state is pushed only once the DC save succeeds, keeping both stacks in step.
      if (hdc && !SaveDC(hdc)) return false;
      saved.push_back(st);
      return true;
    }
    case emr::RESTOREDC: {
      emr::Value r;
      if (!Get(p, size, r)) return false;
      int rel = static_cast<int>(r.value);
      // Only relative restores are allowed: rel must be negative and no deeper than this play's
      // saves.
      if (rel >= 0 || static_cast<size_t>(-static_cast<int64_t>(rel)) > saved.size()) return false;
      if (hdc) RestoreDC(hdc, rel);
      // Example: three saves and rel -2 restore saved[1] and leave one save on the stack.
      st = saved[saved.size() + rel];
      saved.resize(saved.size() + rel);
      return true;
    }
    case emr::SELECTOBJECT: {
      emr::Value r;
      if (!Get(p, size, r)) return false;
      // A valid index with an empty slot selects nothing and the play goes on.
      HGDIOBJ o = Object(r.value, ok);
      if (!ok) return false;
      if (o && hdc) SelectObject(hdc, o);
      return true;
    }
    case emr::DELETEOBJECT: {
      emr::Value r;
      if (!Get(p, size, r)) return false;
      // The index must name a table slot; anything else, stock handles included, ends the play.
      if (r.value == 0 || r.value >= handles) return false;
      Drop(r.value);
      return true;
    }
    case emr::SELECTPALETTE: {
      emr::Value r;
      if (!Get(p, size, r)) return false;
      HGDIOBJ o = Object(r.value, ok);
      if (!ok) return false;
      if (o && hdc) SelectPalette(hdc, o, FALSE);
      return true;
    }
    case emr::CREATEPEN: {
      emr::CreatePen r;
      if (!Get(p, size, r)) return false;
      return Store(r.ihPen, CreatePenIndirect(&r.lopn));
    }
    case emr::EXTCREATEPEN: {
      emr::ExtCreatePen r;
      if (!Get(p, size, r)) return false;
      // The dash entries follow the fixed part, four bytes each.
      if (!Within(sizeof(r), uint64_t{r.elpNumEntries} * 4, size)) return false;
      std::vector<DWORD> entries(r.elpNumEntries);
      if (!entries.empty()) std::memcpy(entries.data(), p + sizeof(r), entries.size() * 4);
      // Only hatched or solid brush styles are used for the pen.
      LOGBRUSH lb{r.elpBrushStyle == BS_HATCHED ? BS_HATCHED : BS_SOLID, r.elpColor, r.elpHatch};
      HPEN pen = ExtCreatePen(r.elpPenStyle, r.elpWidth, &lb, r.elpNumEntries, entries.empty() ? nullptr : entries.data());
      // When the pen cannot be made, a solid width-0 pen in the record's colour takes its slot.
      if (!pen) pen = CreatePen(PS_SOLID, 0, r.elpColor);
      return Store(r.ihPen, pen);
    }
    case emr::CREATEBRUSHINDIRECT: {
      emr::CreateBrush r;
      if (!Get(p, size, r)) return false;
      LOGBRUSH lb = r.lb;
      // Brush styles other than solid, hatched and null become solid.
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
      HBRUSH b = CreateBrushIndirect(&lb);
      // When the brush cannot be made, a black solid brush fills the slot.
      return Store(r.ihBrush, b ? b : CreateSolidBrush(0));
    }
    case emr::CREATEMONOBRUSH: case emr::CREATEDIBPATTERNBRUSHPT: {
      emr::DibBrush r;
      if (!Get(p, size, r)) return false;
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      // lines -1 requires pixel rows for the header's full height.
      if (!RecordDib(p, size, r.offBmi, r.cbBmi, r.offBits, r.cbBits, r.iUsage, -1, packed, bmiSize)) return false;
      BITMAPINFOHEADER h;
      std::memcpy(&h, packed.data(), sizeof(h));
      HBRUSH b = 0;
      // Only an uncompressed 1-bit pattern no larger than 4096 on either side takes the monochrome
      // bitmap path; everything else is a DIB pattern brush.
      if (type == emr::CREATEMONOBRUSH && h.biBitCount == 1 && h.biCompression == BI_RGB && h.biWidth <= 4096 &&
          h.biHeight > -4096 && h.biHeight < 4096) {
        // One bit per pixel: 0 takes the text colour and 1 the background
        // colour when drawn, so the pattern becomes a monochrome bitmap.
        int w = h.biWidth, hh = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        HBITMAP bm = CreateBitmap(w, hh, 1, 1, nullptr);
        const Surface* s = BitmapSurface(bm);
        if (s) {
          size_t stride = static_cast<size_t>(DibRowBytes(w, 1));
          for (int y = 0; y < hh; ++y) {
            // A top-down DIB stores row y at y, a bottom-up one at hh - 1 - y. Example: hh 8,
            // bottom-up, y 0 reads stored row 7.
            const uint8_t* row = packed.data() + bmiSize + stride * static_cast<size_t>(h.biHeight < 0 ? y : hh - 1 - y);
            // Bit x is in byte x >> 3, most significant bit first.
            for (int x = 0; x < w; ++x) SetStored(*s, x, y, (row[x >> 3] >> (7 - (x & 7))) & 1);
          }
          b = CreatePatternBrush(bm);
        }
        if (bm) DeleteObject(bm);
      } else {
        b = CreateDIBPatternBrushPt(packed.data(), r.iUsage);
      }
      return Store(r.ihBrush, b ? b : CreateSolidBrush(0));
    }
    case emr::EXTCREATEFONTINDIRECTW: {
      emr::CreateFontW r;
      if (!Get(p, size, r)) return false;
      LOGFONTA lf{};
      // Copies every field before the face name; the code relies on these fields having the same
      // layout in the W and A structures.
      std::memcpy(&lf, &r.elfw, offsetof(LOGFONTA, lfFaceName));
      size_t n = 0;
      while (n < 32 && r.elfw.lfFaceName[n]) ++n;
      std::string face = Utf16ToCp932(r.elfw.lfFaceName, n);
      // At most LF_FACESIZE - 1 bytes are copied into the zeroed structure, so the face name stays
      // terminated.
      std::memcpy(lf.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
      HFONT f = CreateFontIndirectA(&lf);
      // When the font cannot be made, the stock system font takes the slot.
      return Store(r.ihFont, f ? f : GetStockObject(SYSTEM_FONT));
    }
    case emr::CREATEPALETTE: {
      emr::CreatePalette r;
      if (!Get(p, size, r)) return false;
      if (!Within(sizeof(r), uint64_t{r.palNumEntries} * 4, size)) return false;
      // A LOGPALETTE in bytes: the four bytes of version and count, then the entries, with room
      // for at least one entry.
      std::vector<uint8_t> lp(4 + std::max<size_t>(1, r.palNumEntries) * 4, 0);
      std::memcpy(lp.data(), &r.palVersion, 4);
      std::memcpy(lp.data() + 4, p + sizeof(r), uint64_t{r.palNumEntries} * 4);
      HPALETTE pal = CreatePalette(reinterpret_cast<const LOGPALETTE*>(lp.data()));
      // When the palette cannot be made, the default palette takes the slot.
      return Store(r.ihPal, pal ? pal : GetStockObject(DEFAULT_PALETTE));
    }
    // The path records have no parameters beyond the head.
    case emr::BEGINPATH: if (hdc) BeginPath(hdc); return true;
    case emr::ENDPATH: if (hdc) EndPath(hdc); return true;
    case emr::CLOSEFIGURE: if (hdc) CloseFigure(hdc); return true;
    case emr::FLATTENPATH: if (hdc) FlattenPath(hdc); return true;
    case emr::ABORTPATH: if (hdc) AbortPath(hdc); return true;
    case emr::FILLPATH: if (hdc) FillPath(hdc); return true;
    case emr::STROKEPATH: if (hdc) StrokePath(hdc); return true;
    case emr::STROKEANDFILLPATH: if (hdc) StrokeAndFillPath(hdc); return true;
    case emr::FILLRGN: case emr::FRAMERGN: case emr::INVERTRGN: case emr::PAINTRGN: {
      // The three record kinds have different fixed sizes; only the fixed part of the actual kind
      // is copied into a zeroed FrameRgn, so fields a shorter kind lacks read as zero.
      size_t fixed = type == emr::FILLRGN ? sizeof(emr::FillRgn) : type == emr::FRAMERGN ? sizeof(emr::FrameRgn)
                                                                                             : sizeof(emr::PaintRgn);
      emr::FrameRgn r{};
      if (size < fixed) return false;
      std::memcpy(&r, p, fixed);
      // The region data must follow the fixed part within the record.
      if (!Within(fixed, r.cbRgnData, size)) return false;
      HGDIOBJ brush = 0;
      if (type == emr::FILLRGN || type == emr::FRAMERGN) {
        // Only fill and frame use a brush; an empty slot means nothing is drawn, but the region is
        // still checked.
        brush = Object(r.ihBrush, ok);
        if (!ok) return false;
      }
      HRGN rgn = RegionFrom(p + fixed, r.cbRgnData, ok);
      if (!ok) return false;
      if (hdc) {
        if (type == emr::FILLRGN) { if (brush) FillRgn(hdc, rgn, brush); }
        else if (type == emr::FRAMERGN) {
          // The stroke size is converted to device pixels as the difference of two mapped points,
          // clamped to 0..65536 and then raised to at least 1.
          PointD s = toDevice.Apply(r.szlStroke.cx, r.szlStroke.cy), o = toDevice.Apply(0, 0);
          int w = static_cast<int>(std::clamp(std::lround(std::fabs(s.x - o.x)), 0L, 65536L));
          int h = static_cast<int>(std::clamp(std::lround(std::fabs(s.y - o.y)), 0L, 65536L));
          if (brush) FrameRgn(hdc, rgn, brush, std::max(w, 1), std::max(h, 1));
        } else if (type == emr::INVERTRGN) InvertRgn(hdc, rgn);
        else PaintRgn(hdc, rgn);
      }
      // The temporary region is deleted whether or not anything was drawn.
      DeleteObject(rgn);
      return true;
    }
    case emr::EXTSELECTCLIPRGN: {
      emr::ExtSelectClipRgn r;
      if (!Get(p, size, r)) return false;
      if (!Within(sizeof(r), r.cbRgnData, size)) return false;
      // The mode must lie in RGN_AND..RGN_COPY.
      if (r.iMode < RGN_AND || r.iMode > RGN_COPY) return false;
      // Empty region data is valid only with RGN_COPY, which resets the clip; the limit set by
      // MoveClipToMeta still holds.
      if (r.cbRgnData == 0) {
        if (r.iMode != RGN_COPY) return false;
        if (hdc) ExtSelectClipRgn(hdc, 0, RGN_COPY);
        return true;
      }
      HRGN rgn = RegionFrom(p + sizeof(r), r.cbRgnData, ok);
      if (!ok) return false;
      if (hdc) ExtSelectClipRgn(hdc, rgn, static_cast<int>(r.iMode));
      DeleteObject(rgn);
      return true;
    }
    case emr::BITBLT: case emr::STRETCHBLT: {
      emr::StretchBlt r{};
      // A BITBLT record is the first part of a STRETCHBLT record, so it is read into the longer
      // struct and its source size is set to the destination size.
      size_t fixed = type == emr::BITBLT ? sizeof(emr::BitBlt) : sizeof(emr::StretchBlt);
      if (size < fixed) return false;
      std::memcpy(&r, p, fixed);
      const emr::BitBlt& b = r.b;
      if (type == emr::BITBLT) {
        r.cxSrc = b.cxDest;
        r.cySrc = b.cyDest;
      }
      // With no source bitmap the ROP applies to the pattern only.
      if (b.cbBmiSrc == 0) {
        if (hdc) PatBlt(hdc, b.xDest, b.yDest, b.cxDest, b.cyDest, b.dwRop);
        return true;
      }
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      if (!RecordDib(p, size, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc, -1, packed, bmiSize))
        return false;
      if (!hdc) return true;
      const auto* bmi = reinterpret_cast<const BITMAPINFO*>(packed.data());
      // The record counts source rows from the top; a bottom-up DIB from its bottom.
      int64_t sy = b.ySrc;
      // Example: height 100, ySrc 10, cySrc 20 give sy = 100 - 10 - 20 = 70.
      if (bmi->bmiHeader.biHeight > 0) sy = int64_t{bmi->bmiHeader.biHeight} - b.ySrc - r.cySrc;
      // Clamped so that the cast to int is defined.
      sy = std::clamp<int64_t>(sy, INT32_MIN / 2, INT32_MAX / 2);
      StretchDIBits(hdc, b.xDest, b.yDest, b.cxDest, b.cyDest, b.xSrc, static_cast<int>(sy), r.cxSrc, r.cySrc,
                    packed.data() + bmiSize, bmi, b.iUsageSrc, b.dwRop);
      return true;
    }
    case emr::TRANSPARENTBLT: case emr::ALPHABLEND: {
      emr::StretchBlt r;
      if (!Get(p, size, r)) return false;
      const emr::BitBlt& b = r.b;
      // With no bitmap there is nothing to blend or copy, and the play goes on.
      if (b.cbBmiSrc == 0) return true;
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      if (!RecordDib(p, size, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc, -1, packed, bmiSize))
        return false;
      if (!hdc) return true;
      // These calls take a source DC, so the DIB goes through a memory DC; if it cannot be built,
      // the record is skipped.
      DibSource src(packed, bmiSize, b.iUsageSrc, false);
      if (!src.dc) return true;
      if (type == emr::TRANSPARENTBLT) {
        TransparentBlt(hdc, b.xDest, b.yDest, b.cxDest, b.cyDest, src.dc, b.xSrc, b.ySrc, r.cxSrc, r.cySrc, b.dwRop);
      } else {
        BLENDFUNCTION bf;
        // For AlphaBlend the dwRop field carries the blend function's four bytes.
        std::memcpy(&bf, &b.dwRop, sizeof(bf));
        AlphaBlend(hdc, b.xDest, b.yDest, b.cxDest, b.cyDest, src.dc, b.xSrc, b.ySrc, r.cxSrc, r.cySrc, bf);
      }
      return true;
    }
    case emr::MASKBLT: {
      emr::MaskBlt r;
      if (!Get(p, size, r)) return false;
      const emr::BitBlt& b = r.b;
      std::vector<uint8_t> packed, mpacked;
      uint64_t bmiSize = 0, mbmiSize = 0;
      bool hasSrc = b.cbBmiSrc != 0, hasMask = r.cbBmiMask != 0;
      if (hasSrc && !RecordDib(p, size, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc, -1, packed,
                               bmiSize))
        return false;
      // A mask DIB is checked with the same rules as the source.
      if (hasMask && !RecordDib(p, size, r.offBmiMask, r.cbBmiMask, r.offBitsMask, r.cbBitsMask, r.iUsageMask, -1,
                                mpacked, mbmiSize))
        return false;
      if (!hdc) return true;
      if (!hasSrc) {
        // Without a source only the foreground ROP can apply.
        if (!hasMask) PatBlt(hdc, b.xDest, b.yDest, b.cxDest, b.cyDest, b.dwRop & 0xFFFFFF);
        return true;
      }
      DibSource src(packed, bmiSize, b.iUsageSrc, false);
      if (!src.dc) return true;
      // With no mask a plain BitBlt applies the foreground ROP, the low 24 bits.
      if (!hasMask) {
        BitBlt(hdc, b.xDest, b.yDest, b.cxDest, b.cyDest, src.dc, b.xSrc, b.ySrc, b.dwRop & 0xFFFFFF);
        return true;
      }
      // The mask becomes a 1-bit section with black and white colours.
      DibSource mask(mpacked, mbmiSize, r.iUsageMask, true);
      if (mask.bm)
        MaskBlt(hdc, b.xDest, b.yDest, b.cxDest, b.cyDest, src.dc, b.xSrc, b.ySrc, mask.bm, r.xMask, r.yMask, b.dwRop);
      return true;
    }
    case emr::STRETCHDIBITS: {
      emr::StretchDiBits r;
      if (!Get(p, size, r)) return false;
      if (r.cbBmiSrc == 0) return true;
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      if (!RecordDib(p, size, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, -1, packed, bmiSize))
        return false;
      if (hdc)
        StretchDIBits(hdc, r.xDest, r.yDest, r.cxDest, r.cyDest, r.xSrc, r.ySrc, r.cxSrc, r.cySrc,
                      packed.data() + bmiSize, reinterpret_cast<const BITMAPINFO*>(packed.data()), r.iUsageSrc, r.dwRop);
      return true;
    }
    case emr::SETDIBITSTODEVICE: {
      emr::SetDiBitsToDevice r;
      if (!Get(p, size, r)) return false;
      if (r.cbBmiSrc == 0) return true;
      std::vector<uint8_t> packed;
      uint64_t bmiSize = 0;
      // cScans rows are enough here, instead of the header's full height.
      if (!RecordDib(p, size, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, r.cScans, packed, bmiSize))
        return false;
      // Negative source sizes are not drawn.
      if (hdc && r.cxSrc >= 0 && r.cySrc >= 0)
        SetDIBitsToDevice(hdc, r.xDest, r.yDest, r.cxSrc, r.cySrc, r.xSrc, r.ySrc, r.iStartScan, r.cScans,
                          packed.data() + bmiSize, reinterpret_cast<const BITMAPINFO*>(packed.data()), r.iUsageSrc);
      return true;
    }
    case emr::EXTTEXTOUTW: case emr::EXTTEXTOUTA: {
      emr::ExtTextOut r;
      if (!Get(p, size, r)) return false;
      return PlayText(p, size, r.emrtext, type == emr::EXTTEXTOUTW);
    }
    case emr::POLYTEXTOUTA: case emr::POLYTEXTOUTW: {
      // The ExtTextOut head with a count of texts, then that many EMRTEXTs.
      constexpr size_t kHead = sizeof(emr::ExtTextOut) - sizeof(emr::EmrText);
      if (size < kHead + 4) return false;
      DWORD n;
      std::memcpy(&n, p + kHead, 4);
      // The whole array of EMRTEXTs must lie inside the record; each text is then checked by
      // PlayText, and the first failure ends the play.
      if (!Within(kHead + 4, uint64_t{n} * sizeof(emr::EmrText), size)) return false;
      for (DWORD i = 0; i < n; ++i) {
        emr::EmrText t;
        std::memcpy(&t, p + kHead + 4 + uint64_t{i} * sizeof(t), sizeof(t));
        if (!PlayText(p, size, t, type == emr::POLYTEXTOUTW)) return false;
      }
      return true;
    }
    case emr::POLYDRAW: case emr::POLYDRAW16: {
      emr::Poly r;
      if (!Get(p, size, r)) return false;
      bool small = type == emr::POLYDRAW16;
      uint64_t each = small ? 4 : 8;
      // Each point is followed, after the whole point array, by one type byte, so each + 1 bytes
      // per point must fit.
      if (r.cptl > 0x7FFFFFFF || !Within(sizeof(r), r.cptl * (each + 1), size)) return false;
      auto pts = ReadPoints(p + sizeof(r), r.cptl, small);
      // The type bytes start right after the cptl points.
      std::vector<BYTE> types(p + sizeof(r) + r.cptl * each, p + sizeof(r) + r.cptl * each + r.cptl);
      if (hdc) PolyDraw(hdc, pts.data(), types.data(), static_cast<int>(r.cptl));
      return true;
    }
    case emr::EXTFLOODFILL: {
      emr::FloodFill r;
      if (!Get(p, size, r)) return false;
      if (hdc) ExtFloodFill(hdc, r.ptl.x, r.ptl.y, r.color, r.mode);
      return true;
    }
    case emr::PLGBLT: {
      emr::PlgBlt r;
      if (!Get(p, size, r)) return false;
      // With no source bitmap there is nothing to draw, and the play goes on.
      if (r.cbBmiSrc == 0) return true;
      std::vector<uint8_t> packed, mpacked;
      uint64_t bmiSize = 0, mbmiSize = 0;
      bool hasMask = r.cbBmiMask != 0;
      if (!RecordDib(p, size, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, -1, packed, bmiSize))
        return false;
      if (hasMask && !RecordDib(p, size, r.offBmiMask, r.cbBmiMask, r.offBitsMask, r.cbBitsMask, r.iUsageMask, -1,
                                mpacked, mbmiSize))
        return false;
      if (!hdc) return true;
      DibSource src(packed, bmiSize, r.iUsageSrc, false);
      if (!src.dc) return true;
      if (!hasMask) {
        PlgBlt(hdc, r.aptlDest, src.dc, r.xSrc, r.ySrc, r.cxSrc, r.cySrc, 0, 0, 0);
        return true;
      }
      DibSource mask(mpacked, mbmiSize, r.iUsageMask, true);
      // A mask that could not be built means nothing is drawn, and the play goes on.
      if (mask.bm) PlgBlt(hdc, r.aptlDest, src.dc, r.xSrc, r.ySrc, r.cxSrc, r.cySrc, mask.bm, r.xMask, r.yMask);
      return true;
    }
    case emr::GDICOMMENT: {
      emr::Comment r;
      if (!Get(p, size, r)) return false;
      // The comment data must fit in the record, and then the record counts as skipped rather than
      // played.
      if (!Within(sizeof(r), r.cbData, size)) return false;
      --t_stats.played;
      ++t_stats.skipped;
      return true;
    }
    // Records recognised here are accepted without drawing anything and still count as played.
    case emr::SETMAPPERFLAGS: case emr::REALIZEPALETTE: case emr::SETCOLORADJUSTMENT: case emr::SETLAYOUT:
    case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106:
      return true;
    // Unknown types are skipped, not failed, so one new record kind does not end the play.
    default:
      --t_stats.played;
      ++t_stats.skipped;
      return true;
  }
}

// Pops in its destructor, so t_players stays in step on every path out of the loop.
struct PlayGuard {
  explicit PlayGuard(Player* p) { t_players.push_back(p); }
  ~PlayGuard() { t_players.pop_back(); }
};

// Shared by play and enumeration: with a DC it fixes the transforms and saves the DC, then walks
// the records, giving each to the callback or to Player::Play, and restores the DC and frees every
// created object at the end.
BOOL Run(HDC hdc, HENHMETAFILE emf, ENHMFENUMPROC proc, LPARAM data, const RECT* rect) {
  t_stats = MetaPlayStats();
  auto meta = FindEnhMeta(emf);
  if (!meta) return FALSE;
  const std::vector<uint8_t>& bytes = meta->bytes;
  ENHMETAHEADER h{};
  // Copies as much of the header as the bytes hold; any shorter part stays zero.
  std::memcpy(&h, bytes.data(), std::min<size_t>(bytes.size(), sizeof(h)));
  Player pl;
  pl.hdc = hdc;
  // At least one slot, because slot 0 is reserved and the callback always gets a non-empty table.
  std::vector<HGDIOBJ> table(std::max<uint32_t>(1, h.nHandles), 0);
  pl.table = table.data();
  pl.handles = static_cast<uint32_t>(table.size());
  int level = 0;
  if (hdc) {
    pl.dc = FindDc(hdc);
    // Drawing needs both the DC's state and a target rectangle.
    if (!pl.dc || !rect) return FALSE;
    pl.dev = h.szlDevice;
    pl.mm = h.szlMillimeters;
    // The reference sizes divide the frame scale, so zero or negative values end the play.
    if (pl.dev.cx <= 0 || pl.dev.cy <= 0 || pl.mm.cx <= 0 || pl.mm.cy <= 0) return FALSE;
    // The frame (0.01 mm, inclusive) in reference pixels onto the
    // rectangle, both taken as whole pixel spans.
    double kx = double(pl.dev.cx) / (pl.mm.cx * 100.0), ky = double(pl.dev.cy) / (pl.mm.cy * 100.0);
    double fl = h.rclFrame.left * kx, ft = h.rclFrame.top * ky;
    double fw = (double(h.rclFrame.right) - h.rclFrame.left) * kx + 1;
    double fh = (double(h.rclFrame.bottom) - h.rclFrame.top) * ky + 1;
    if (!(fw > 0) || !(fh > 0)) return FALSE;
    double dw = double(rect->right) - rect->left, dh = double(rect->bottom) - rect->top;
    double ox = rect->left, oy = rect->top;
    // The rectangle is inclusive too: its span grows by one pixel in its own direction, and a
    // mirrored rectangle starts one pixel further along. Example: left 0, right 99 gives a width
    // of 100.
    dw += dw >= 0 ? 1 : -1;
    dh += dh >= 0 ? 1 : -1;
    if (dw < 0) ox += 1;
    if (dh < 0) oy += 1;
    Matrix fm;
    // Scales the frame span onto the rectangle span and moves the frame's left-top corner onto the
    // rectangle's origin.
    fm.m11 = dw / fw;
    fm.m22 = dh / fh;
    fm.dx = ox - fl * fm.m11;
    fm.dy = oy - ft * fm.m22;
    pl.frameMap = fm;
    // The DC's own world transform counts only in advanced mode.
    pl.destWorld = pl.dc->st.graphicsMode == GM_ADVANCED ? pl.dc->st.world : Matrix();
    // Reference pixels straight to device pixels, used for regions, brush origins and stroke
    // sizes.
    pl.toDevice = fm.Then(DcToDevice(*pl.dc));
    // Everything the records change on the DC is undone by the RestoreDC after the loop.
    level = SaveDC(hdc);
    if (!level) return FALSE;
    // What the DC was clipped to stays the limit for every clip record.
    MoveClipToMeta(pl.dc->st);
    // Sets the starting transform before the first record is played.
    pl.Apply();
  }
  BOOL result = TRUE;
  {
    PlayGuard guard(&pl);
    size_t off = 0, n = bytes.size();
    bool first = true;
    while (off < n) {
      // Fewer than 8 bytes left cannot hold a record head, so the play fails.
      if (n - off < 8) {
        result = FALSE;
        break;
      }
      uint32_t type, size;
      std::memcpy(&type, bytes.data() + off, 4);
      std::memcpy(&size, bytes.data() + off + 4, 4);
      // Each record must be at least 8 bytes, a multiple of 4 and inside what is left, and the
      // first record, and only the first, must be the header.
      if (size < 8 || size % 4 || size > n - off || (first != (type == emr::HEADER))) {
        result = FALSE;
        break;
      }
      first = false;
      const uint8_t* rec = bytes.data() + off;
      if (proc) {
        // The callback gets the live table; a call to PlayEnhMetaFileRecord with this table and DC
        // finds this player through t_players.
        if (!proc(hdc, reinterpret_cast<HANDLETABLE*>(pl.table), reinterpret_cast<const ENHMETARECORD*>(rec),
                  static_cast<int>(pl.handles), data)) {
          result = FALSE;
          break;
        }
      } else if (!pl.Play(rec, size)) {
        result = FALSE;
        break;
      }
      off += size;
      // The play stops at EOF, and any bytes after it are not read.
      if (type == emr::EOF_) break;
    }
  }
  // The DC is restored before the objects are freed, and DeselectObject in Drop swaps out any the
  // restored DC still has selected.
  if (hdc) RestoreDC(hdc, level);
  pl.hdc = hdc;
  for (uint32_t i = 1; i < pl.handles; ++i) pl.Drop(i);
  return result;
}

}  // namespace

// Returns the calling thread's counters from its last Run, or from records played since.
MetaPlayStats LastMetaPlayStats() { return t_stats; }

}  // namespace gdi

using namespace gdi;

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, const RECT* rect) {
  // Playing needs a DC; enumeration may run without one.
  if (!hdc) return FALSE;
  return Run(hdc, emf, nullptr, 0, rect);
}

BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE emf, ENHMFENUMPROC proc, LPARAM data, const RECT* rect) {
  // With no DC, Run skips the transform set-up and records played through the callback are only
  // checked.
  if (!proc) return FALSE;
  return Run(hdc, emf, proc, data, rect);
}

BOOL PlayEnhMetaFileRecord(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, UINT handles) {
  // A record shorter than its 8-byte head is refused.
  if (!record || !table || record->nSize < 8) return FALSE;
  // Searches newest first and matches both the table and the DC, so a record from an active
  // enumeration is played with that enumeration's state.
  for (auto it = t_players.rbegin(); it != t_players.rend(); ++it) {
    Player* p = *it;
    if (reinterpret_cast<HANDLETABLE*>(p->table) == table && p->hdc == hdc) {
      // Within the play's table the record's own size is what it claims;
      // the enumeration has checked it against the file.
      return p->Play(reinterpret_cast<const uint8_t*>(record), record->nSize) ? TRUE : FALSE;
    }
  }
  // A record outside an enumeration plays untransformed.
  Player p;
  // Outside an enumeration the frame map is the identity, so the coordinates go through only the
  // DC's own transforms.
  p.hdc = hdc;
  p.dc = FindDc(hdc);
  if (!p.dc) return FALSE;
  // The caller's table and count are used as given; Object and Store bound each index by handles.
  p.table = table->objectHandle;
  p.handles = handles;
  p.destWorld = p.dc->st.graphicsMode == GM_ADVANCED ? p.dc->st.world : Matrix();
  p.toDevice = DcToDevice(*p.dc);
  // 1x1 reference sizes, so a fixed mapping mode in the record has sizes to work with.
  p.dev = SIZE{1, 1};
  p.mm = SIZE{1, 1};
  return p.Play(reinterpret_cast<const uint8_t*>(record), record->nSize) ? TRUE : FALSE;
}

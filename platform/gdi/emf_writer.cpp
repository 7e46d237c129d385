// The enhanced-metafile DC: each call the front takes is written as its
// record in the caller's logical units; the front still runs the call on a
// backend that only measures, which gives the header's device bounds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <span>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib_view.h"
#include "platform/gdi/emf_internal.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/meta_hook.h"
#include "platform/gdi/rop.h"
#include "platform/gdi/utf.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

namespace gdi {

// Counts the recorders in g_registry and changes only under g_registryLock. MetaObjectDeleted
// reads it first without the lock, so deleting an object skips the lock entirely while no metafile
// DC is open.
std::atomic<int> g_metaDcCount{0};

namespace {

// Per-thread nesting count for MetaScope. Only the outermost Enter on a thread looks up a
// recorder.
thread_local int t_metaDepth = 0;

// Builds one record in memory. The constructor writes iType and a placeholder nSize of 0 in bytes
// 0 to 7, and fields are appended in file order. MetaRecorderImpl::Emit then pads the record and
// patches nSize at byte 4.
struct Builder {
  std::vector<uint8_t> b;
  explicit Builder(DWORD type) {
    U32(type);
    U32(0);
  }
  void Put(const void* p, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(p);
    b.insert(b.end(), s, s + n);
  }
  // U32 and I32 copy the value's bytes as they lie in memory, which yields the little-endian file
  // order only on a little-endian host.
  void U32(uint32_t v) { Put(&v, 4); }
  void I32(int32_t v) { Put(&v, 4); }
  void Rect(const RECT& r) { Put(&r, sizeof(r)); }
  // Pads with zeros to the next multiple of 4, so a 30-byte record gains 2 bytes.
  void Pad() {
    while (b.size() % 4) b.push_back(0);
  }
  size_t Size() const { return b.size(); }
  // Overwrites 4 bytes that were already written. Every caller first writes a placeholder at that
  // spot, so at + 4 stays within the buffer.
  void Set32(size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
  // A DIB's usage (DIB_RGB_COLORS) and its four offset fields, left 0 for
  // DibRecordParts; returns where the offsets lie.
  size_t DibFields() {
    U32(DIB_RGB_COLORS);
    size_t at = Size();
    for (int i = 0; i < 4; ++i) U32(0);
    return at;
  }
};

// Returns the inclusive bounding box of the points: (3,5) and (1,9) give {1, 5, 3, 9}. With no
// points it returns {0, 0, -1, -1}, the empty bounds that the records use elsewhere.
RECT BoundsOf(const POINT* pts, size_t n) {
  if (!n) return RECT{0, 0, -1, -1};
  RECT r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (size_t i = 1; i < n; ++i) {
    r.left = std::min(r.left, pts[i].x);
    r.top = std::min(r.top, pts[i].y);
    r.right = std::max(r.right, pts[i].x);
    r.bottom = std::max(r.bottom, pts[i].y);
  }
  return r;
}

// Produces a 32-byte RGNDATAHEADER followed by the region's rectangles at 16 bytes each, so three
// rectangles make 32 + 48 = 80 bytes. nRgnSize counts only the rectangles, and an empty region
// gets a zero box and no rectangles.
std::vector<uint8_t> RegionData(const Region& rgn) {
  std::vector<RECT> rects = rgn.Rects();
  RGNDATAHEADER h{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                  static_cast<DWORD>(rects.size() * sizeof(RECT)), rgn.Empty() ? RECT{0, 0, 0, 0} : rgn.Box()};
  std::vector<uint8_t> out(sizeof(h) + rects.size() * sizeof(RECT));
  std::memcpy(out.data(), &h, sizeof(h));
  if (!rects.empty()) std::memcpy(out.data() + sizeof(h), rects.data(), rects.size() * sizeof(RECT));
  return out;
}

// Size of a caller's packed DIB parts: colour table end and pixel bytes.
bool DibPartSizes(const BITMAPINFO* bmi, UINT usage, int64_t lines, uint64_t& bmiSize, uint64_t& bitsSize) {
  // Fails for a null pointer, a header size outside 40 to 4096, a width of 0 or less, or a height
  // of 0 or INT32_MIN. The INT32_MIN case matters because the height is negated below.
  if (!bmi) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096 || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == INT32_MIN)
    return false;
  // A BI_BITFIELDS header shorter than 52 bytes has its three 4-byte masks after it, hence the 12
  // extra bytes. The colour table follows at 2 bytes per entry for DIB_PAL_COLORS and 4 otherwise.
  bmiSize = h.biSize + (h.biCompression == BI_BITFIELDS && h.biSize < 52 ? 12 : 0) +
            static_cast<uint64_t>(DibColorCount(h)) * (usage == DIB_PAL_COLORS ? 2 : 4);
  // RLE data has no fixed row size, so its length comes from biSizeImage and must be nonzero.
  if (h.biCompression == BI_RLE4 || h.biCompression == BI_RLE8) {
    bitsSize = h.biSizeImage;
    return bitsSize > 0;
  }
  int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (lines >= 0) height = std::min(height, lines);
  uint64_t row = DibRowBytes(h.biWidth, h.biBitCount);
  bitsSize = row * static_cast<uint64_t>(height);
  return row && bitsSize <= kMaxPixelBytes;
}

}  // namespace

// Holds the state of one metafile. buf collects finished records that go after the header, and
// index maps each recorded non-stock object to its handle-table slot. used marks taken slots, with
// slot 0 reserved. The BoundsBackend owns this object, and CloseEnhMetaFile reads it to build the
// header.
struct MetaRecorderImpl : MetaRecorder {
  HDC hdc = 0;
  std::vector<uint8_t> buf;
  // Counts the records in buf; the header adds one for itself.
  uint32_t records = 0;
  std::map<HGDIOBJ, uint32_t> index;
  std::vector<uint8_t> used{1};  // slot 0 is the metafile itself
  // Highest slot ever handed out, kept even after slots are freed. The header's nHandles is this
  // value plus 1.
  uint32_t maxIndex = 0;
  // When false, CloseEnhMetaFile derives rclFrame from the measured device bounds.
  bool hasFrame = false;
  RECT frame{};
  std::string file;
  // UTF-16 units of the description, terminators included, ready to copy after the header.
  std::vector<uint16_t> description;
  SIZE device{}, millimeters{};

  // Nothing may be added to the Builder after this call, because those bytes would not reach buf
  // and nSize would not count them.
  void Emit(Builder& r) {
    r.Pad();
    r.Set32(4, static_cast<uint32_t>(r.Size()));
    buf.insert(buf.end(), r.b.begin(), r.b.end());
    ++records;
  }
  // Only the handle is kept, so the DC is looked up again on each call. Callers return without
  // writing when it is gone.
  std::shared_ptr<DcObject> Dc() const { return FindDc(hdc); }

  // Reuses the lowest free slot above 0 before growing the table. For example, with slot 2 freed
  // and slots 1 and 3 in use, the next call returns 2. Returns 0, meaning failure, once the table
  // holds 65535 entries, slot 0 included.
  uint32_t NewSlot() {
    for (uint32_t i = 1; i < used.size(); ++i)
      if (!used[i]) {
        used[i] = 1;
        return i;
      }
    if (used.size() >= 0xFFFF) return 0;
    used.push_back(1);
    maxIndex = std::max<uint32_t>(maxIndex, static_cast<uint32_t>(used.size() - 1));
    return static_cast<uint32_t>(used.size() - 1);
  }

  // The metafile's index of an object, writing its creation the first time.
  uint32_t Ensure(HGDIOBJ obj) {
    // Returns 0 in four cases: the handle is unknown, a stock object cannot be matched, no slot is
    // free, or WriteCreate rejects the type. In the last case the slot is released again. Later
    // calls for an indexed object return its slot without writing its creation again.
    auto o = FindObject(obj);
    if (!o) return 0;
    if (o->stock) {
      // Stock objects are matched by comparing against GetStockObject for each number up to
      // STOCK_LAST. They are never created in the metafile.
      for (int i = 0; i <= STOCK_LAST; ++i)
        if (GetStockObject(i) == obj) return emr::kStockFlag | static_cast<uint32_t>(i);
      return 0;
    }
    auto it = index.find(obj);
    if (it != index.end()) return it->second;
    uint32_t ih = NewSlot();
    if (!ih) return 0;
    if (!WriteCreate(o, ih)) {
      used[ih] = 0;
      return 0;
    }
    index[obj] = ih;
    return ih;
  }

  // Appends the header bytes and then the pixel bytes at the current end. It then patches the four
  // fields at offFields with their offsets, counted from the record's start, and their sizes. Call
  // it only after every fixed field has been written, and once per DIB, source before mask.
  void DibRecordParts(Builder& r, size_t offFields, std::span<const uint8_t> bmi,
                      std::span<const uint8_t> bits) {
    uint32_t offBmi = static_cast<uint32_t>(r.Size());
    r.Put(bmi.data(), bmi.size());
    uint32_t offBits = static_cast<uint32_t>(r.Size());
    r.Put(bits.data(), bits.size());
    r.Set32(offFields, offBmi);
    r.Set32(offFields + 4, static_cast<uint32_t>(bmi.size()));
    r.Set32(offFields + 8, offBits);
    r.Set32(offFields + 12, static_cast<uint32_t>(bits.size()));
  }

  bool WriteCreate(const std::shared_ptr<GdiObject>& o, uint32_t ih) {
    switch (o->type) {
      // A pen that is not extended becomes CREATEPEN. An extended one becomes EXTCREATEPEN with no
      // DIB, its brush style reduced to BS_HATCHED or BS_SOLID, and its user style entries
      // appended.
      case OBJ_PEN: case OBJ_EXTPEN: {
        auto& p = static_cast<PenObject&>(*o);
        if (!p.extended) {
          Builder r(emr::CREATEPEN);
          r.U32(ih);
          LOGPEN lp{p.style, POINT{p.width, 0}, p.color};
          r.Put(&lp, sizeof(lp));
          Emit(r);
        } else {
          Builder r(emr::EXTCREATEPEN);
          r.U32(ih);
          for (int i = 0; i < 4; ++i) r.U32(0);
          r.U32(p.style);
          r.U32(static_cast<uint32_t>(p.width));
          r.U32(p.brushStyle == BS_HATCHED ? BS_HATCHED : BS_SOLID);
          r.U32(p.color);
          r.U32(p.hatch);
          r.U32(static_cast<uint32_t>(p.userStyle.size()));
          for (DWORD d : p.userStyle) r.U32(d);
          Emit(r);
        }
        return true;
      }
      case OBJ_BRUSH: {
        auto& b = static_cast<BrushObject&>(*o);
        // Solid, hatched and null brushes, and any brush whose pattern lacks width or height, are
        // written as CREATEBRUSHINDIRECT. Any other style written here becomes BS_SOLID with the
        // brush's colour.
        if (b.style == BS_SOLID || b.style == BS_HATCHED || b.style == BS_NULL || b.patW <= 0 || b.patH <= 0) {
          Builder r(emr::CREATEBRUSHINDIRECT);
          r.U32(ih);
          UINT style = b.style == BS_HATCHED || b.style == BS_NULL ? b.style : BS_SOLID;
          LOGBRUSH lb{style, b.color, static_cast<uint32_t>(b.hatch)};
          r.Put(&lb, sizeof(lb));
          Emit(r);
          return true;
        }
        // Pattern brushes carry their pattern as a bottom-up DIB: a
        // monochrome one as one bit per pixel, so the DC's text and
        // background colours still apply when it is played.
        bool mono = b.monoPattern;
        int bpp = mono ? 1 : 24;
        // Rows are stored bottom-up, so pattern row y lands at DIB row patH - 1 - y. In a 2x2
        // pattern, the first row is stored second in the bits.
        size_t stride = static_cast<size_t>(DibRowBytes(b.patW, bpp));
        std::vector<uint8_t> bmi(sizeof(BITMAPINFOHEADER) + (mono ? 8 : 0));
        BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), b.patW, b.patH, 1, static_cast<WORD>(bpp), BI_RGB,
                           static_cast<DWORD>(stride * b.patH), 0, 0, mono ? 2u : 0u, 0};
        std::memcpy(bmi.data(), &h, sizeof(h));
        if (mono) {
          RGBQUAD t[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
          std::memcpy(bmi.data() + sizeof(h), t, sizeof(t));
        }
        std::vector<uint8_t> bits(stride * b.patH, 0);
        for (int y = 0; y < b.patH; ++y) {
          uint8_t* row = bits.data() + static_cast<size_t>(b.patH - 1 - y) * stride;
          for (int x = 0; x < b.patW; ++x) {
            size_t k = static_cast<size_t>(y) * b.patW + x;
            if (mono) {
              // A nonzero patBits entry sets its bit, counting from the most significant bit of
              // each byte: pixel x = 10 sets 0x80 >> 2 = 0x20 in byte 1. That bit selects table
              // entry 1, which is white.
              if (k < b.patBits.size() && b.patBits[k]) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            } else {
              // Missing colour entries read as 0. The 24-bit row stores blue, green and red in
              // that order.
              COLORREF c = k < b.patColors.size() ? b.patColors[k] : 0;
              row[3 * x] = GetBValue(c);
              row[3 * x + 1] = GetGValue(c);
              row[3 * x + 2] = GetRValue(c);
            }
          }
        }
        Builder r(mono ? emr::CREATEMONOBRUSH : emr::CREATEDIBPATTERNBRUSHPT);
        r.U32(ih);
        size_t fields = r.DibFields();
        DibRecordParts(r, fields, bmi, bits);
        Emit(r);
        return true;
      }
      case OBJ_FONT: {
        auto& f = static_cast<FontObject&>(*o);
        emr::LogFontW w{};
        // Copies every LOGFONTA field before the face name unchanged. The face name goes through
        // Cp932ToUtf16 and is cut to 31 units, so the zeroed struct keeps a terminating 0 in
        // lfFaceName.
        std::memcpy(&w, &f.logfont, offsetof(LOGFONTA, lfFaceName));
        size_t len = strnlen(f.logfont.lfFaceName, LF_FACESIZE);
        auto face = Cp932ToUtf16(f.logfont.lfFaceName, len);
        for (size_t i = 0; i < face.size() && i < 31; ++i) w.lfFaceName[i] = face[i];
        Builder r(emr::EXTCREATEFONTINDIRECTW);
        r.U32(ih);
        r.Put(&w, sizeof(w));
        Emit(r);
        return true;
      }
      case OBJ_PAL: {
        auto& p = static_cast<PaletteObject&>(*o);
        Builder r(emr::CREATEPALETTE);
        r.U32(ih);
        // palNumEntries saturates at 0xFFFF, and the copy uses that capped count. A larger palette
        // is truncated instead of wrapping the 16-bit field.
        uint16_t v[2] = {0x300, static_cast<uint16_t>(std::min<size_t>(p.entries.size(), 0xFFFF))};
        r.Put(v, 4);
        r.Put(p.entries.data(), v[1] * sizeof(PALETTEENTRY));
        Emit(r);
        return true;
      }
      // For any other type Ensure frees the slot and returns 0, so the selection or fill that
      // needed the object is not recorded.
      default: return false;
    }
  }

  // Called for every open recorder whenever any object is deleted. Only objects this metafile has
  // created get a DELETEOBJECT record. Their slot then becomes free for NewSlot, and a later
  // Ensure of the same handle writes a fresh creation.
  void Deleted(HGDIOBJ obj) {
    auto it = index.find(obj);
    if (it == index.end()) return;
    Builder r(emr::DELETEOBJECT);
    r.U32(it->second);
    Emit(r);
    used[it->second] = 0;
    index.erase(it);
  }

  // Writes the bounds, cbRgnData, the brush index and stroke size if given, then the region data.
  // Which pointers are non-null decides whether the layout matches FillRgn, FrameRgn or PaintRgn.
  // An empty region gets bounds {0, 0, -1, -1}, and an unknown handle writes nothing.
  void RegionRecord(DWORD type, HRGN rgn, const uint32_t* brush, const SIZE* stroke) {
    auto ro = FindAs<RegionObject>(rgn, OBJ_REGION);
    if (!ro) return;
    auto data = RegionData(ro->region);
    Builder r(type);
    r.Rect(ro->region.Empty() ? RECT{0, 0, -1, -1} : ro->region.Box());
    r.U32(static_cast<uint32_t>(data.size()));
    if (brush) r.U32(*brush);
    if (stroke) r.Put(stroke, sizeof(SIZE));
    r.Put(data.data(), data.size());
    Emit(r);
  }
};

namespace {

// Guards g_registry and every change to g_metaDcCount. MetaObjectDeleted holds it while it appends
// DELETEOBJECT records to the recorders.
std::mutex g_registryLock;
std::set<MetaRecorderImpl*> g_registry;

// Whether the erase removed anything decides the decrement, so a second call for a recorder that
// is already unregistered leaves the count alone.
void Unregister(MetaRecorderImpl* r) {
  std::lock_guard<std::mutex> lock(g_registryLock);
  if (g_registry.erase(r)) --g_metaDcCount;
}

// Downcasts to the implementation that CreateEnhMetaFileA creates; the recorder calls below depend
// on this.
MetaRecorderImpl& Impl(MetaRecorder* r) { return static_cast<MetaRecorderImpl&>(*r); }

// Measures what the front draws, in the reference device's pixels.
class BoundsBackend : public Backend {
  // Size of the reference device, in pixels.
  int w_, h_;

 public:
  BoundsBackend(int w, int h, std::unique_ptr<MetaRecorderImpl> rec) : w_(w), h_(h), rec(std::move(rec)) {}
  // A metafile DC deleted without CloseEnhMetaFile leaves the registry too.
  ~BoundsBackend() override { Unregister(rec.get()); }
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  // Region boxes have exclusive right and bottom edges, hence the - 1. The box {2, 3, 7, 9} adds
  // columns 2 to 6 and rows 3 to 8.
  void FillRegion(const Region& rgn, const Paint&, int) override {
    if (!rgn.Empty()) {
      RECT b = rgn.Box();
      Add(b.left, b.top, int64_t{b.right} - 1, int64_t{b.bottom} - 1);
    }
  }
  void FillPolygons(const std::vector<std::vector<PointD>>& polys, int, const Paint&, int,
                    const Region& clip) override {
    // The sentinels start inverted, so l > r after the loops means there were no points.
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (const auto& p : polys)
      for (const PointD& q : p) {
        l = std::min(l, q.x);
        t = std::min(t, q.y);
        r = std::max(r, q.x);
        b = std::max(b, q.y);
      }
    if (l > r) return;
    // Takes the floor of the low edges and treats the high edges as exclusive. For example, x from
    // 1.2 to 4.0 adds columns 1 to 3.
    AddClipped(std::floor(l), std::floor(t), std::ceil(r) - 1, std::ceil(b) - 1, clip);
  }
  void StrokeCosmetic(const std::vector<PointD>& pts, const CosmeticPen&, int, const Region& clip,
                      int64_t&) override {
    if (pts.empty()) return;
    double l = pts[0].x, t = pts[0].y, r = l, b = t;
    for (const PointD& q : pts) {
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      r = std::max(r, q.x);
      b = std::max(b, q.y);
    }
    // Cosmetic strokes round each extreme to the nearest pixel and keep it inclusive. For example,
    // x from 1.4 to 3.6 adds columns 1 to 4.
    AddClipped(std::floor(l + 0.5), std::floor(t + 0.5), std::floor(r + 0.5), std::floor(b + 0.5), clip);
  }
  bool Blit(const BlitRequest& q, const Region& clip) override {
    // A negative width or height mirrors the blit, so the covered range runs back from the anchor.
    // With x 10, w -4 covers 7 to 10 and w 4 covers 10 to 13, and a zero size adds nothing.
    double x0 = q.w < 0 ? double(q.x) + q.w + 1 : q.x, x1 = q.w < 0 ? q.x : double(q.x) + q.w - 1;
    double y0 = q.h < 0 ? double(q.y) + q.h + 1 : q.y, y1 = q.h < 0 ? q.y : double(q.y) + q.h - 1;
    if (q.w && q.h) AddClipped(x0, y0, x1, y1, clip);
    return true;
  }
  // This backend stores no pixels, so every read returns CLR_INVALID.
  COLORREF GetPixel(int, int) override { return CLR_INVALID; }
  COLORREF SetPixel(int x, int y, COLORREF c) override {
    Add(x, y, x, y);
    return c;
  }

  // Accumulated device bounds, inclusive on all sides. any stays false until something is drawn,
  // and if nothing is, CloseEnhMetaFile writes the empty {0, 0, -1, -1}.
  bool any = false;
  int64_t l = 0, t = 0, r = -1, b = -1;
  // Owns the recorder, so the recorder lives as long as this backend. MetaScope and
  // CloseEnhMetaFile reach the recorder through this field.
  std::unique_ptr<MetaRecorderImpl> rec;

 private:
  // Clips only to the clip region's bounding box, not its exact shape, so the bounds can exceed
  // what is really drawn. An empty clip adds nothing, and the clip's right and bottom are
  // exclusive, hence the - 1.0.
  void AddClipped(double x0, double y0, double x1, double y1, const Region& clip) {
    if (clip.Empty()) return;
    RECT c = clip.Box();
    x0 = std::max<double>(x0, c.left);
    y0 = std::max<double>(y0, c.top);
    x1 = std::min<double>(x1, c.right - 1.0);
    y1 = std::min<double>(y1, c.bottom - 1.0);
    if (x0 > x1 || y0 > y1) return;
    Add(static_cast<int64_t>(x0), static_cast<int64_t>(y0), static_cast<int64_t>(x1), static_cast<int64_t>(y1));
  }
  // Ignores inverted ranges. The first accepted range sets the box, and later ones only grow it.
  void Add(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (x0 > x1 || y0 > y1) return;
    if (!any) {
      l = x0, t = y0, r = x1, b = y1;
      any = true;
      return;
    }
    l = std::min(l, x0), t = std::min(t, y0), r = std::max(r, x1), b = std::max(b, y1);
  }
};

// The static_cast depends on these checks: it takes a DC of kind Metafile and type OBJ_ENHMETADC
// to hold the BoundsBackend that CreateEnhMetaFileA builds. Anything else yields nullptr.
BoundsBackend* MetaBackend(const std::shared_ptr<DcObject>& dc) {
  if (!dc || dc->kind != DcKind::Metafile || dc->type != OBJ_ENHMETADC || !dc->backend) return nullptr;
  return static_cast<BoundsBackend*>(dc->backend.get());
}

}  // namespace

// entered_ is set and the depth raised before any return, so Leave's decrement always balances
// this call. Only at depth 0 is rec set: to the recorder of an enhanced-metafile DC, or to nullptr
// when that DC has no BoundsBackend.
void MetaScope::Enter(HDC hdc) {
  entered_ = true;
  if (t_metaDepth++ > 0) return;
  auto o = FindObject(hdc);
  if (!o || o->type != OBJ_ENHMETADC) return;
  BoundsBackend* b = MetaBackend(std::static_pointer_cast<DcObject>(o));
  rec = b ? b->rec.get() : nullptr;
}

void MetaScope::Leave() { --t_metaDepth; }

// The relaxed read is only a shortcut; the registry itself is read under the lock. Each recorder
// checks its own index, so a handle recorded by several metafiles gets a DELETEOBJECT in each of
// them.
void MetaObjectDeleted(HGDIOBJ obj) {
  if (g_metaDcCount.load(std::memory_order_relaxed) <= 0) return;
  std::lock_guard<std::mutex> lock(g_registryLock);
  for (MetaRecorderImpl* r : g_registry) r->Deleted(obj);
}

// ---- the recorder's calls ----

void MetaRecorder::Points(DWORD type, const POINT* pts, size_t count) {
  // The cap keeps count * 8, the bytes of points, within 32 bits: 0x1FFFFFFF * 8 = 0xFFFFFFF8.
  if (!pts || count == 0 || count > 0x1FFFFFFF) return;
  Builder r(type);
  r.Rect(BoundsOf(pts, count));
  r.U32(static_cast<uint32_t>(count));
  r.Put(pts, count * sizeof(POINT));
  Impl(this).Emit(r);
}

void MetaRecorder::PolyPoly(DWORD type, const POINT* pts, const DWORD* counts, size_t polys) {
  if (!pts || !counts || polys == 0 || polys > 0x1FFFFFFF) return;
  uint64_t total = 0;
  // total is summed in 64 bits so the counts cannot wrap before the check. The counts go out as
  // 4-byte values before the points, and the bounds cover all total points.
  for (size_t i = 0; i < polys; ++i) total += counts[i];
  if (total > 0x1FFFFFFF) return;
  Builder r(type);
  r.Rect(BoundsOf(pts, total));
  r.U32(static_cast<uint32_t>(polys));
  r.U32(static_cast<uint32_t>(total));
  r.Put(counts, polys * 4);
  r.Put(pts, total * sizeof(POINT));
  Impl(this).Emit(r);
}

void MetaRecorder::PolyPolyInt(DWORD type, const POINT* pts, const INT* counts, size_t polys) {
  if (!counts || polys == 0 || polys > 0x1FFFFFFF) return;
  // A single negative count rejects the whole call. A null pts is caught inside PolyPoly.
  if (std::any_of(counts, counts + polys, [](INT v) { return v < 0; })) return;
  std::vector<DWORD> c(counts, counts + polys);
  PolyPoly(type, pts, c.data(), polys);
}

void MetaRecorder::Pair(DWORD type, int x, int y) {
  Builder r(type);
  r.I32(x);
  r.I32(y);
  Impl(this).Emit(r);
}

void MetaRecorder::Value(DWORD type, DWORD value) {
  // Type 0 is what MetaRecordOf returns for an unknown call name, so such calls write nothing.
  if (!type) return;
  Builder r(type);
  r.U32(value);
  Impl(this).Emit(r);
}

void MetaRecorder::Box(DWORD type, int l, int t, int rr, int b) {
  Builder r(type);
  r.Rect(RECT{l, t, rr, b});
  Impl(this).Emit(r);
}

void MetaRecorder::RoundRect(int l, int t, int rr, int b, int w, int h) {
  Builder r(emr::ROUNDRECT);
  r.Rect(RECT{l, t, rr, b});
  r.I32(w);
  r.I32(h);
  Impl(this).Emit(r);
}

void MetaRecorder::ArcLike(DWORD type, int l, int t, int rr, int b, int xs, int ys, int xe, int ye) {
  Builder r(type);
  r.Rect(RECT{l, t, rr, b});
  r.I32(xs);
  r.I32(ys);
  r.I32(xe);
  r.I32(ye);
  Impl(this).Emit(r);
}

void MetaRecorder::AngleArc(int x, int y, DWORD radius, FLOAT start, FLOAT sweep) {
  Builder r(emr::ANGLEARC);
  r.I32(x);
  r.I32(y);
  r.U32(radius);
  r.Put(&start, 4);
  r.Put(&sweep, 4);
  Impl(this).Emit(r);
}

void MetaRecorder::Bare(DWORD type) {
  Builder r(type);
  Impl(this).Emit(r);
}

void MetaRecorder::PathDraw(DWORD type) {
  Builder r(type);
  // The bounds are left empty rather than computed from the path.
  r.Rect(RECT{0, 0, -1, -1});
  Impl(this).Emit(r);
}

// Records an offset as an absolute origin. With a stored window origin of (100, 50), an offset of
// (-20, 5) writes SETWINDOWORGEX (80, 55). The sum is taken in 64 bits before narrowing, and any
// setType other than SETWINDOWORGEX reads the viewport origin.
void MetaRecorder::OffsetOrg(DWORD setType, int dx, int dy) {
  auto dc = Impl(this).Dc();
  if (!dc) return;
  POINT o = setType == emr::SETWINDOWORGEX ? dc->st.wOrg : dc->st.vOrg;
  Pair(setType, static_cast<int>(int64_t{o.x} + dx), static_cast<int>(int64_t{o.y} + dy));
}

void MetaRecorder::Restore(int level) {
  auto dc = Impl(this).Dc();
  if (!dc) return;
  int depth = static_cast<int>(dc->saved.size());
  // Turns an absolute level into one counted back from the top of the save stack. With 3 saved
  // states, level 2 gives 2 - 3 - 1 = -2, and level -1 stays -1. Levels that reach no saved state,
  // such as 0 or 4 with 3 saved, write nothing.
  int rel = level < 0 ? level : level - depth - 1;
  if (rel < 0 && -rel <= depth) Value(emr::RESTOREDC, static_cast<DWORD>(rel));
}

// Linear search by exact, case-sensitive name. The Offset calls map to the Set records because
// OffsetOrg writes them as absolute origins.
DWORD MetaRecordOf(const char* call) {
  static const struct { const char* name; DWORD type; } kCalls[] = {
      {"SetBkMode", emr::SETBKMODE}, {"SetROP2", emr::SETROP2}, {"SetPolyFillMode", emr::SETPOLYFILLMODE},
      {"SetStretchBltMode", emr::SETSTRETCHBLTMODE}, {"SetArcDirection", emr::SETARCDIRECTION},
      {"SetTextAlign", emr::SETTEXTALIGN}, {"SetWindowOrgEx", emr::SETWINDOWORGEX},
      {"SetViewportOrgEx", emr::SETVIEWPORTORGEX}, {"OffsetWindowOrgEx", emr::SETWINDOWORGEX},
      {"OffsetViewportOrgEx", emr::SETVIEWPORTORGEX}, {"SetWindowExtEx", emr::SETWINDOWEXTEX},
      {"SetViewportExtEx", emr::SETVIEWPORTEXTEX}, {"ScaleWindowExtEx", emr::SCALEWINDOWEXTEX},
      {"ScaleViewportExtEx", emr::SCALEVIEWPORTEXTEX}};
  for (const auto& c : kCalls)
    if (std::strcmp(c.name, call) == 0) return c.type;
  return 0;
}

void MetaRecorder::Scale(DWORD type, int xn, int xd, int yn, int yd) {
  Builder r(type);
  r.I32(xn);
  r.I32(xd);
  r.I32(yn);
  r.I32(yd);
  Impl(this).Emit(r);
}

void MetaRecorder::World(const XFORM* xf) {
  if (!xf) return;
  Builder r(emr::SETWORLDTRANSFORM);
  r.Put(xf, sizeof(XFORM));
  Impl(this).Emit(r);
}

void MetaRecorder::ModifyWorld(const XFORM* xf, DWORD mode) {
  // A null xf is written as the identity rather than skipped.
  XFORM id{1, 0, 0, 1, 0, 0};
  Builder r(emr::MODIFYWORLDTRANSFORM);
  r.Put(xf ? xf : &id, sizeof(XFORM));
  r.U32(mode);
  Impl(this).Emit(r);
}

void MetaRecorder::MiterLimit(FLOAT limit) {
  Builder r(emr::SETMITERLIMIT);
  r.Put(&limit, 4);
  Impl(this).Emit(r);
}

void MetaRecorder::SetPixel(int x, int y, COLORREF color) {
  Builder r(emr::SETPIXELV);
  r.I32(x);
  r.I32(y);
  r.U32(color);
  Impl(this).Emit(r);
}

void MetaRecorder::SelectObject(HGDIOBJ obj) {
  // Selecting a region is recorded as an RGN_COPY clip. Types other than pens, brushes and fonts
  // are not recorded here, and neither is any object Ensure cannot index.
  DWORD t = ObjectTypeOf(obj);
  if (t == OBJ_REGION) {
    ClipRgn(obj, RGN_COPY);
    return;
  }
  if (t != OBJ_PEN && t != OBJ_EXTPEN && t != OBJ_BRUSH && t != OBJ_FONT) return;
  uint32_t ih = Impl(this).Ensure(obj);
  if (ih) Value(emr::SELECTOBJECT, ih);
}

void MetaRecorder::SelectPalette(HPALETTE pal) {
  uint32_t ih = Impl(this).Ensure(pal);
  if (ih) Value(emr::SELECTPALETTE, ih);
}

void MetaRecorder::ClipRgn(HRGN rgn, int mode) {
  if (!rgn) {
    Builder r(emr::EXTSELECTCLIPRGN);
    r.U32(0);
    r.U32(static_cast<uint32_t>(mode));
    Impl(this).Emit(r);
    return;
  }
  auto ro = FindAs<RegionObject>(rgn, OBJ_REGION);
  if (!ro) return;
  auto data = RegionData(ro->region);
  Builder r(emr::EXTSELECTCLIPRGN);
  r.U32(static_cast<uint32_t>(data.size()));
  r.U32(static_cast<uint32_t>(mode));
  r.Put(data.data(), data.size());
  Impl(this).Emit(r);
}

void MetaRecorder::FillRgn(HRGN rgn, HBRUSH brush) {
  uint32_t ih = Impl(this).Ensure(brush);
  if (ih) Impl(this).RegionRecord(emr::FILLRGN, rgn, &ih, nullptr);
}

void MetaRecorder::FrameRgn(HRGN rgn, HBRUSH brush, int w, int h) {
  uint32_t ih = Impl(this).Ensure(brush);
  SIZE s{w, h};
  if (ih) Impl(this).RegionRecord(emr::FRAMERGN, rgn, &ih, &s);
}

void MetaRecorder::PaintRgn(DWORD type, HRGN rgn) { Impl(this).RegionRecord(type, rgn, nullptr, nullptr); }

// Recorded as a PATCOPY blit between two selections: the given brush is selected, the blit
// written, and the DC's current brush selected back. Both brushes must get an index, or nothing is
// written.
void MetaRecorder::FillRect(const RECT* rc, HBRUSH brush) {
  auto& d = Impl(this);
  auto dc = d.Dc();
  if (!rc || !dc) return;
  uint32_t ih = d.Ensure(brush), old = d.Ensure(dc->st.brush);
  if (!ih || !old) return;
  Value(emr::SELECTOBJECT, ih);
  Blit(0, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, 0, 0, 0, 0, PATCOPY, false);
  Value(emr::SELECTOBJECT, old);
}

namespace {

// The source rectangle of a blit as a top-down DIB in the colours the blit
// sees (a monochrome source in the destination's text and background
// colours); 32 bits with the alpha bytes when `alpha` and the source has
// them. A mirrored source turns into a mirrored destination.
bool CaptureSource(const DcObject& dc, HDC src, int sx, int sy, int& sw, int& sh, int& x, int& y, int& w, int& h,
                   bool alpha, std::vector<uint8_t>& bmi, std::vector<uint8_t>& bits, COLORREF& srcBk) {
  // Both source corners pass through ToDevice and are rounded, so the captured size is in device
  // pixels. If logical (0,0) to (50,20) maps at scale 2, the capture is 100 x 40, and sw and sh
  // come back as 100 and 40.
  auto s = FindDc(src);
  const Surface* surf = s && s->backend ? s->backend->Pixels() : nullptr;
  if (!surf) return false;
  srcBk = s->st.bk;
  PointD a = ToDevice(*s, sx, sy), b = ToDevice(*s, double(sx) + sw, double(sy) + sh);
  int64_t x0 = std::llround(a.x), y0 = std::llround(a.y), x1 = std::llround(b.x), y1 = std::llround(b.y);
  // A reversed source range is swapped, and the destination is flipped instead: x moves to the far
  // edge and w changes sign, so x 10, w 5 becomes x 15, w -5.
  if (x1 < x0) {
    std::swap(x0, x1);
    x += w;
    w = -w;
  }
  if (y1 < y0) {
    std::swap(y0, y1);
    y += h;
    h = -h;
  }
  int64_t cw = x1 - x0, ch = y1 - y0;
  bool keepAlpha = alpha && surf->bpp == 32;
  int bpp = keepAlpha ? 32 : 24;
  uint64_t stride = DibRowBytes(cw, bpp);
  // Rejects an empty area and any DIB over 1 << 31 bytes.
  if (cw <= 0 || ch <= 0 || !stride || stride * static_cast<uint64_t>(ch) > (1ull << 31)) return false;
  sw = static_cast<int>(cw);
  sh = static_cast<int>(ch);
  bmi.resize(sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER hd{sizeof(BITMAPINFOHEADER), sw, -sh, 1, static_cast<WORD>(bpp), BI_RGB,
                      static_cast<DWORD>(stride * ch), 0, 0, 0, 0};
  std::memcpy(bmi.data(), &hd, sizeof(hd));
  bits.assign(static_cast<size_t>(stride * ch), 0);
  size_t px = static_cast<size_t>(bpp / 8);
  for (int64_t yy = 0; yy < ch; ++yy) {
    int64_t py = y0 + yy;
    // Pixels outside the source surface stay 0, which is black, rather than failing the capture.
    if (py < 0 || py >= surf->height) continue;
    uint8_t* row = bits.data() + static_cast<size_t>(yy) * stride;
    for (int64_t xx = 0; xx < cw; ++xx) {
      int64_t pxx = x0 + xx;
      if (pxx < 0 || pxx >= surf->width) continue;
      uint32_t v = GetStored(*surf, static_cast<int>(pxx), static_cast<int>(py));
      uint8_t* o = row + px * static_cast<size_t>(xx);
      // With alpha, the stored 32-bit value is copied whole, in its stored byte order.
      if (keepAlpha) {
        std::memcpy(o, &v, 4);
        continue;
      }
      // In a 1-bit source, a stored 0 takes the destination DC's text colour and a 1 takes its
      // background colour.
      COLORREF c = surf->IsMono() ? (v ? dc.st.bk : dc.st.text) : StoredToColor(*surf, v);
      o[0] = GetBValue(c);
      o[1] = GetGValue(c);
      o[2] = GetRValue(c);
    }
  }
  return true;
}

// The fields every blit record starts with, up to the source DIB's four
// offset fields (left 0); returns where those fields lie.
size_t BlitHead(Builder& r, int x, int y, int w, int h, DWORD rop, int sx, int sy, COLORREF srcBk) {
  // rclBounds spans x to x + w and y to y + h as given, without ordering for negative sizes.
  r.Rect(RECT{x, y, x + w, y + h});
  r.I32(x);
  r.I32(y);
  r.I32(w);
  r.I32(h);
  r.U32(rop);
  r.I32(sx);
  r.I32(sy);
  XFORM id{1, 0, 0, 1, 0, 0};
  r.Put(&id, sizeof(id));
  r.U32(srcBk);
  return r.DibFields();
}

// A mask bitmap's part under a blit as a top-down 1-bit DIB with a black
// and white table; pixels beyond the mask bitmap stay 0. False when the
// part is too large to record.
bool CaptureMask(const Surface& m, int mx, int my, int w, int h, std::vector<uint8_t>& bmi,
                 std::vector<uint8_t>& bits) {
  // Mask bits keep the stored values of the 1-bit surface, most significant bit first: a set pixel
  // at xx 9 sets 0x40 in byte 1 of its row. The negative height makes the DIB top-down.
  uint64_t stride = DibRowBytes(w, 1);
  if (!stride || stride * static_cast<uint64_t>(h) > (1ull << 31)) return false;
  bmi.assign(sizeof(BITMAPINFOHEADER) + 8, 0);
  BITMAPINFOHEADER mh{sizeof(BITMAPINFOHEADER), w, -h, 1, 1, BI_RGB, static_cast<DWORD>(stride * h), 0, 0, 2, 0};
  std::memcpy(bmi.data(), &mh, sizeof(mh));
  RGBQUAD t[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(bmi.data() + sizeof(mh), t, sizeof(t));
  bits.assign(static_cast<size_t>(stride * h), 0);
  for (int yy = 0; yy < h; ++yy) {
    int64_t py = int64_t{my} + yy;
    if (py < 0 || py >= m.height) continue;
    for (int xx = 0; xx < w; ++xx) {
      int64_t px = int64_t{mx} + xx;
      if (px >= 0 && px < m.width && GetStored(m, static_cast<int>(px), static_cast<int>(py)))
        bits[static_cast<size_t>(yy) * stride + (xx >> 3)] |= static_cast<uint8_t>(0x80 >> (xx & 7));
    }
  }
  return true;
}

}  // namespace

// Writes BITBLT or STRETCHBLT. src may be 0 when the ROP reads no source, which is how FillRect,
// FrameRect and InvertRect use it.
void MetaRecorder::Blit(HDC src, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop,
                        bool stretch) {
  auto& d = Impl(this);
  auto dc = d.Dc();
  if (!dc) return;
  // The ROP's third byte is its ternary code. Only codes that read the source capture one, so
  // PATCOPY and DSTINVERT records carry no DIB and ignore src.
  bool needSrc = RopUsesSource(static_cast<uint8_t>(rop >> 16));
  // For a plain blit, the source size is the destination size.
  if (!stretch) {
    sw = w;
    sh = h;
  }
  std::vector<uint8_t> bmi, bits;
  COLORREF srcBk = 0xFFFFFF;
  // If the source cannot be captured, the whole call writes nothing.
  if (needSrc && !CaptureSource(*dc, src, sx, sy, sw, sh, x, y, w, h, false, bmi, bits, srcBk)) return;
  // A stretch that reads no source is written as BITBLT, so cxSrc and cySrc appear only with a
  // captured source.
  Builder r(stretch && needSrc ? emr::STRETCHBLT : emr::BITBLT);
  // The source coordinates are 0, 0 because the DIB holds only the captured area.
  size_t fields = BlitHead(r, x, y, w, h, rop, 0, 0, srcBk);
  if (stretch && needSrc) {
    r.I32(sw);
    r.I32(sh);
  }
  if (needSrc) d.DibRecordParts(r, fields, bmi, bits);
  d.Emit(r);
}

void MetaRecorder::BlendBlit(DWORD type, HDC src, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                             DWORD value) {
  auto& d = Impl(this);
  auto dc = d.Dc();
  if (!dc) return;
  std::vector<uint8_t> bmi, bits;
  COLORREF srcBk = 0xFFFFFF;
  // Only ALPHABLEND asks for alpha. value goes where the other blits store the ROP.
  if (!CaptureSource(*dc, src, sx, sy, sw, sh, x, y, w, h, type == emr::ALPHABLEND, bmi, bits, srcBk)) return;
  Builder r(type);
  size_t fields = BlitHead(r, x, y, w, h, value, 0, 0, srcBk);
  r.I32(sw);
  r.I32(sh);
  d.DibRecordParts(r, fields, bmi, bits);
  d.Emit(r);
}

void MetaRecorder::MaskBlit(HDC src, int x, int y, int w, int h, int sx, int sy, HBITMAP mask, int mx, int my,
                            DWORD rop4) {
  auto& d = Impl(this);
  auto dc = d.Dc();
  const Surface* m = BitmapSurface(mask);
  if (!dc || !m || m->bpp != 1 || w <= 0 || h <= 0) return;
  std::vector<uint8_t> bmi, bits;
  COLORREF srcBk = 0xFFFFFF;
  // Copies of the destination fields let the capture's mirroring and its device-pixel size be
  // compared with the request. Any difference writes nothing, including a scale that makes sw
  // differ from w.
  int sw = w, sh = h, ox = x, oy = y, ow = w, oh = h;
  if (!CaptureSource(*dc, src, sx, sy, sw, sh, ox, oy, ow, oh, false, bmi, bits, srcBk)) return;
  if (ow != w || oh != h || sw != w || sh != h) return;  // MaskBlt neither mirrors nor stretches
  std::vector<uint8_t> mbmi, mbits;
  if (!CaptureMask(*m, mx, my, w, h, mbmi, mbits)) return;
  Builder r(emr::MASKBLT);
  size_t fields = BlitHead(r, x, y, w, h, rop4, 0, 0, srcBk);
  // xMask and yMask are 0 because the mask DIB holds only the part at (mx, my).
  r.I32(0);
  r.I32(0);
  size_t mfields = r.DibFields();
  d.DibRecordParts(r, fields, bmi, bits);
  d.DibRecordParts(r, mfields, mbmi, mbits);
  d.Emit(r);
}

void MetaRecorder::PolyDraw(const POINT* pts, const BYTE* types, int count) {
  if (!pts || !types || count <= 0 || count > 0x1FFFFFFF) return;
  size_t n = static_cast<size_t>(count);
  Builder r(emr::POLYDRAW);
  r.Rect(BoundsOf(pts, n));
  r.U32(static_cast<uint32_t>(n));
  r.Put(pts, n * sizeof(POINT));
  // The types follow the points at one byte each and are padded to 4, so 3 points add 24 + 3 + 1
  // bytes.
  r.Put(types, n);
  r.Pad();
  Impl(this).Emit(r);
}

void MetaRecorder::FloodFill(int x, int y, COLORREF color, UINT type) {
  Builder r(emr::EXTFLOODFILL);
  r.I32(x);
  r.I32(y);
  r.U32(color & 0xFFFFFF);
  r.U32(type);
  Impl(this).Emit(r);
}

// The source's part under the blit as a 24-bit DIB and the mask's part as
// a 1-bit one; the record's source and mask start at (0, 0) in them.
void MetaRecorder::PlgBlit(HDC src, const POINT* pts, int sx, int sy, int w, int h, HBITMAP mask, int mx, int my) {
  auto& d = Impl(this);
  auto dc = d.Dc();
  const Surface* m = mask ? BitmapSurface(mask) : nullptr;
  if (!dc || !pts || w <= 0 || h <= 0 || (mask && (!m || m->bpp != 1))) return;
  std::vector<uint8_t> bmi, bits;
  COLORREF srcBk = 0xFFFFFF;
  // ox and oy start at 0 because only a flip of ow or oh is checked. The three points are recorded
  // as the caller gave them.
  int sw = w, sh = h, ox = 0, oy = 0, ow = w, oh = h;
  if (!CaptureSource(*dc, src, sx, sy, sw, sh, ox, oy, ow, oh, false, bmi, bits, srcBk)) return;
  // Only a mirrored source is rejected. Unlike MaskBlit, a source captured at another pixel size
  // is kept, with cxSrc and cySrc taken from the capture.
  if (ow != w || oh != h) return;
  std::vector<uint8_t> mbmi, mbits;
  // The mask is captured with the caller's w and h, not the captured source size.
  if (m && !CaptureMask(*m, mx, my, w, h, mbmi, mbits)) return;
  Builder r(emr::PLGBLT);
  r.Rect(BoundsOf(pts, 3));
  r.Put(pts, 3 * sizeof(POINT));
  r.I32(0);
  r.I32(0);
  r.I32(sw);
  r.I32(sh);
  XFORM id{1, 0, 0, 1, 0, 0};
  r.Put(&id, sizeof(id));
  r.U32(srcBk);
  size_t fields = r.DibFields();
  r.I32(0);
  r.I32(0);
  size_t mfields = r.DibFields();
  d.DibRecordParts(r, fields, bmi, bits);
  // Without a mask, the four mask fields stay 0.
  if (m) d.DibRecordParts(r, mfields, mbmi, mbits);
  d.Emit(r);
}

// FrameRect is written as GDI writes it: the brush selected and four
// PATCOPY strips one unit wide.
void MetaRecorder::FrameRect(const RECT* rc, HBRUSH brush) {
  auto& d = Impl(this);
  auto dc = d.Dc();
  if (!rc || !dc) return;
  // Works in 64 bits and orders the corners, so a reversed rectangle frames the same area. An
  // empty rectangle, or one wider or taller than INT32_MAX, writes nothing.
  int64_t l = rc->left, t = rc->top, r = rc->right, b = rc->bottom;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l == r || t == b || r - l > INT32_MAX || b - t > INT32_MAX) return;
  uint32_t ih = d.Ensure(brush), old = d.Ensure(dc->st.brush);
  if (!ih || !old) return;
  int w = static_cast<int>(r - l), h = static_cast<int>(b - t);
  int L = static_cast<int>(l), T = static_cast<int>(t);
  Value(emr::SELECTOBJECT, ih);
  Blit(0, L, T, w, 1, 0, 0, 0, 0, PATCOPY, false);
  // The top strip comes first, then the bottom one when h > 1. Side strips fit between them when h
  // > 2, so corners are not painted twice; a 5 x 4 rectangle gives strips 5x1, 5x1, 1x2 and 1x2.
  if (h > 1) Blit(0, L, static_cast<int>(b - 1), w, 1, 0, 0, 0, 0, PATCOPY, false);
  if (h > 2) {
    Blit(0, L, T + 1, 1, h - 2, 0, 0, 0, 0, PATCOPY, false);
    if (w > 1) Blit(0, static_cast<int>(r - 1), T + 1, 1, h - 2, 0, 0, 0, 0, PATCOPY, false);
  }
  Value(emr::SELECTOBJECT, old);
}

void MetaRecorder::InvertRect(const RECT* rc) {
  if (!rc) return;
  // DSTINVERT reads no source, so Blit writes a plain BITBLT with no DIB.
  Blit(0, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, 0, 0, 0, 0, DSTINVERT, false);
}

void MetaRecorder::StretchDib(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                              const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  uint64_t nb = 0, nbits = 0;
  // The caller's header and pixels are copied as given, with lengths from DibPartSizes over all
  // rows. An unusable header writes nothing.
  if (!bits || !DibPartSizes(bmi, usage, -1, nb, nbits)) return;
  Builder r(emr::STRETCHDIBITS);
  r.Rect(RECT{x, y, x + w, y + h});
  for (int v : {x, y, sx, sy, sw, sh}) r.I32(v);
  // Here the DIB fields come right after the six coordinates, so their position is noted before
  // the zero placeholders are written.
  size_t fields = r.Size();
  for (int i = 0; i < 4; ++i) r.U32(0);
  r.U32(usage);
  r.U32(rop);
  r.I32(w);
  r.I32(h);
  Impl(this).DibRecordParts(r, fields, {reinterpret_cast<const uint8_t*>(bmi), nb},
                            {static_cast<const uint8_t*>(bits), nbits});
  Impl(this).Emit(r);
}

void MetaRecorder::DibToDevice(int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                               const void* bits, const BITMAPINFO* bmi, UINT usage) {
  uint64_t nb = 0, nbits = 0;
  // lines caps the copied pixel bytes at that many rows.
  if (!bits || !DibPartSizes(bmi, usage, lines, nb, nbits)) return;
  Builder r(emr::SETDIBITSTODEVICE);
  // w and h arrive unsigned and are narrowed to LONG for the bounds and to int for the fields.
  r.Rect(RECT{x, y, x + static_cast<LONG>(w), y + static_cast<LONG>(h)});
  for (int v : {x, y, sx, sy, static_cast<int>(w), static_cast<int>(h)}) r.I32(v);
  size_t fields = r.Size();
  for (int i = 0; i < 4; ++i) r.U32(0);
  r.U32(usage);
  r.U32(start);
  r.U32(lines);
  Impl(this).DibRecordParts(r, fields, {reinterpret_cast<const uint8_t*>(bmi), nb},
                            {static_cast<const uint8_t*>(bits), nbits});
  Impl(this).Emit(r);
}

void MetaRecorder::Text(int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                        const INT* dx) {
  auto& d = Impl(this);
  if (!text && count) return;
  std::vector<INT> adv;
  std::vector<uint32_t> chars;
  // TextAdvances fills adv and chars. If it fails, nothing is written.
  if (!TextAdvances(d.hdc, text ? text : "", static_cast<int>(count), adv, chars)) return;
  // Caller's spacing is per byte in the A form: a double-byte character
  // takes the sum of its two entries.
  if (dx) {
    adv.clear();
    for (UINT i = 0; i < count;) {
      // A lead byte whose trail byte lies beyond count is taken alone. For bytes lead, trail, 'a'
      // with dx 6, 6, 5, the advances are 12 and 5.
      bool lead = Kernel_IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < count;
      adv.push_back(lead ? dx[i] + dx[i + 1] : dx[i]);
      i += lead ? 2 : 1;
    }
  }
  std::vector<uint16_t> w16;
  std::vector<INT> dx16;
  // Each character becomes one or two UTF-16 units. Its advance goes on the first unit, and the
  // resize keeps dx16 exactly as long as w16, which nChars counts.
  for (size_t i = 0; i < chars.size(); ++i) {
    AppendUtf16(w16, chars[i]);
    dx16.push_back(i < adv.size() ? adv[i] : 0);
    dx16.resize(w16.size(), 0);  // a surrogate pair's second unit advances nothing
  }
  Builder r(emr::EXTTEXTOUTW);
  // The bounds, the scales and, when no rectangle is given, the option rectangle are all written
  // empty or zero rather than measured.
  r.Rect(RECT{0, 0, -1, -1});
  r.U32(GM_COMPATIBLE);
  FLOAT zero = 0;
  r.Put(&zero, 4);
  r.Put(&zero, 4);
  r.I32(x);
  r.I32(y);
  r.U32(static_cast<uint32_t>(w16.size()));
  size_t offStringAt = r.Size();
  r.U32(0);
  r.U32(options);
  r.Rect(rect ? *rect : RECT{0, 0, -1, -1});
  size_t offDxAt = r.Size();
  r.U32(0);
  // The string starts right after the fixed 76 bytes, and offDx after the string padded to 4.
  // Three units take 6 bytes plus 2 of padding, so offDx is 76 + 8 = 84.
  r.Set32(offStringAt, static_cast<uint32_t>(r.Size()));
  r.Put(w16.data(), w16.size() * 2);
  r.Pad();
  r.Set32(offDxAt, static_cast<uint32_t>(r.Size()));
  r.Put(dx16.data(), dx16.size() * 4);
  d.Emit(r);
}

}  // namespace gdi

using namespace gdi;

HDC CreateEnhMetaFileA(HDC reference, LPCSTR file, const RECT* frame, LPCSTR description) {
  DeviceInfo info;
  int mmX, mmY;
  // The device size and millimetre size come from the reference DC, or from the display when
  // reference is null. Any value of 0 or less fails with ERROR_INVALID_PARAMETER, while a
  // reference handle that names no DC returns 0 without setting an error.
  if (reference) {
    auto ref = FindDc(reference);
    if (!ref) return 0;
    info = ref->info;
    mmX = GetDeviceCapsOf(*ref, HORZSIZE);
    mmY = GetDeviceCapsOf(*ref, VERTSIZE);
  } else {
    info = DisplayInfo();
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    mmX = GetDeviceCaps(ic, HORZSIZE);
    mmY = GetDeviceCaps(ic, VERTSIZE);
    DeleteDC(ic);
  }
  if (info.width <= 0 || info.height <= 0 || mmX <= 0 || mmY <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto rec = std::make_unique<MetaRecorderImpl>();
  rec->device = SIZE{info.width, info.height};
  rec->millimeters = SIZE{mmX, mmY};
  if (frame) {
    rec->hasFrame = true;
    rec->frame = *frame;
  }
  if (file) {
    // The file is made now, so a bad path fails here as in GDI.
    static const uint8_t kNothing = 0;
    // Writes an empty file now; CloseEnhMetaFile writes the real contents over it.
    if (!WriteWholeFile(file, &kNothing, 0)) return 0;
    rec->file = file;
  }
  if (description) {
    // "application\0title\0\0": the two strings and their terminators.
    size_t n = 0;
    // Scans at most 65536 bytes until two zeros in a row. For "ab\0c\0\0", n ends at 6, just past
    // the second of the last two zeros.
    int zeros = 0;
    while (n < 65536 && zeros < 2) {
      zeros = description[n] ? 0 : zeros + 1;
      ++n;
      if (zeros == 1 && n >= 2 && description[n - 2] == 0) break;
    }
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
      if (!description[i]) {
        // Each string is converted with Cp932ToUtf16 and keeps its own 0, and the final push adds
        // the closing 0. "ab\0c\0\0" thus becomes the six units a, b, 0, c, 0, 0.
        auto part = Cp932ToUtf16(description + start, i - start);
        rec->description.insert(rec->description.end(), part.begin(), part.end());
        rec->description.push_back(0);
        start = i + 1;
        if (i + 1 < n && !description[i + 1]) break;
      }
    rec->description.push_back(0);
  }
  // raw keeps the recorder's address after ownership moves into the backend, so hdc can be set and
  // the recorder registered once the DC exists.
  MetaRecorderImpl* raw = rec.get();
  auto backend = std::make_unique<BoundsBackend>(info.width, info.height, std::move(rec));
  HDC h = CreateBackendDC(DcKind::Metafile, std::move(backend), info);
  auto dc = FindDc(h);
  if (!dc) return 0;
  dc->type = OBJ_ENHMETADC;
  raw->hdc = h;
  {
    std::lock_guard<std::mutex> lock(g_registryLock);
    g_registry.insert(raw);
    ++g_metaDcCount;
  }
  return h;
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
  auto dc = FindDc(hdc);
  BoundsBackend* b = MetaBackend(dc);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  MetaRecorderImpl& d = *b->rec;
  // Unregisters first, so no DELETEOBJECT record can be appended while the file is assembled.
  Unregister(&d);
  Builder eof(emr::EOF_);
  eof.U32(0);
  eof.U32(16);
  eof.U32(20);
  d.Emit(eof);

  ENHMETAHEADER h{};
  h.iType = emr::HEADER;
  size_t descBytes = d.description.size() * 2;
  // The header plus the description is rounded up to a multiple of 4, so a 6-unit description adds
  // 12 bytes.
  size_t headerSize = (sizeof(ENHMETAHEADER) + descBytes + 3) & ~size_t{3};
  h.nSize = static_cast<DWORD>(headerSize);
  // The 64-bit accumulated bounds are clamped into LONG.
  h.rclBounds = b->any ? RECT{static_cast<LONG>(std::clamp<int64_t>(b->l, INT32_MIN, INT32_MAX)),
                              static_cast<LONG>(std::clamp<int64_t>(b->t, INT32_MIN, INT32_MAX)),
                              static_cast<LONG>(std::clamp<int64_t>(b->r, INT32_MIN, INT32_MAX)),
                              static_cast<LONG>(std::clamp<int64_t>(b->b, INT32_MIN, INT32_MAX))}
                       : RECT{0, 0, -1, -1};
  if (d.hasFrame) {
    h.rclFrame = d.frame;
  } else if (b->any) {
    // rclFrame is in hundredths of a millimetre. Device x 200 on a device 1920 pixels and 480 mm
    // wide gives 200 * 480 * 100 / 1920 = 5000. With no frame given and nothing drawn, rclFrame
    // stays zero.
    auto cv = [](int64_t v, int mm, int dev) {
      return static_cast<LONG>(std::clamp<double>(std::round(static_cast<double>(v) * mm * 100.0 / dev), INT32_MIN, INT32_MAX));
    };
    h.rclFrame = RECT{cv(h.rclBounds.left, d.millimeters.cx, d.device.cx), cv(h.rclBounds.top, d.millimeters.cy, d.device.cy),
                      cv(h.rclBounds.right, d.millimeters.cx, d.device.cx), cv(h.rclBounds.bottom, d.millimeters.cy, d.device.cy)};
  }
  h.dSignature = emr::kSignature;
  h.nVersion = 0x10000;
  h.nBytes = static_cast<DWORD>(headerSize + d.buf.size());
  // The + 1 counts the header record, which is not in buf.
  h.nRecords = d.records + 1;
  // One more than the highest slot ever used, so slot 0 is covered.
  h.nHandles = static_cast<WORD>(d.maxIndex + 1);
  h.nDescription = static_cast<DWORD>(d.description.size());
  h.offDescription = d.description.empty() ? 0 : sizeof(ENHMETAHEADER);
  h.szlDevice = d.device;
  h.szlMillimeters = d.millimeters;
  h.szlMicrometers = SIZE{d.millimeters.cx * 1000, d.millimeters.cy * 1000};
  std::vector<uint8_t> bytes(headerSize, 0);
  std::memcpy(bytes.data(), &h, sizeof(h));
  if (descBytes) std::memcpy(bytes.data() + sizeof(h), d.description.data(), descBytes);
  bytes.insert(bytes.end(), d.buf.begin(), d.buf.end());
  // The path is copied before DeleteDC because the recorder holding it is owned by the DC's
  // backend.
  std::string file = d.file;
  DeleteDC(hdc);
  if (!file.empty() && !WriteWholeFile(file.c_str(), bytes.data(), bytes.size())) return 0;
  return NewEnhMetaFile(std::move(bytes));
}

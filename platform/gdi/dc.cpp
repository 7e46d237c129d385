// Device contexts: creation, GetDeviceCaps, SaveDC/RestoreDC.
#include "platform/gdi/dc.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/gdi/meta_hook.h"

namespace gdi {

void ReleaseSelections(DcObject& dc);
void Reselect(DcObject& dc, const DcState& from);
void InitDefaultSelections(DcObject& dc);

DcObject::~DcObject() = default;

// Inverse of the 2x2 part together with its translation. It fails on a zero or non-finite
// determinant. Example: scale 2 with dx = 10 inverts to scale 0.5 with dx = -5, so 30 maps back to
// 10.
bool Matrix::Invert(Matrix& out) const {
  double det = Det();
  if (det == 0 || !std::isfinite(det)) return false;
  out.m11 = m22 / det;
  out.m12 = -m12 / det;
  out.m21 = -m21 / det;
  out.m22 = m11 / det;
  out.dx = -(dx * out.m11 + dy * out.m21);
  out.dy = -(dx * out.m12 + dy * out.m22);
  return true;
}

std::shared_ptr<DcObject> FindDc(HDC hdc) {
  auto o = FindObject(hdc);
  // Any of the four DC object types is accepted. Any other handle sets ERROR_INVALID_HANDLE.
  if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC && o->type != OBJ_ENHMETADC &&
             o->type != OBJ_METADC)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<DcObject>(o);
}

namespace {
std::atomic<uint64_t> g_displayOverride{0};
std::atomic<DisplaySizeSource> g_displaySource{nullptr};

// Width and height in one word (0: none), for a size any thread may read.
uint64_t PackedSize(int width, int height) {
  // Width goes in the high 32 bits and height in the low 32 bits, so 1920 by 1080 packs as (1920
  // << 32) | 1080. Sizes outside 1..65536 give 0, so 0 always means "no size".
  if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return 0;
  return (static_cast<uint64_t>(width) << 32) | static_cast<uint32_t>(height);
}
}  // namespace

// An invalid size stores 0, which clears the override.
void SetDisplaySize(int width, int height) { g_displayOverride.store(PackedSize(width, height)); }

void SetDisplaySizeSource(DisplaySizeSource source) { g_displaySource.store(source); }

namespace {

// The shown display's size, asked of its source once (it opens a
// connection to the display server); 0 while no source is set.
uint64_t OwnDisplaySize() {
  const DisplaySizeSource source = g_displaySource.load();
  // While no source is set, nothing is marked as asked, so a source set later is still queried.
  if (!source) return 0;
  static std::mutex lock;
  static bool asked = false;
  static uint64_t known = 0;
  std::lock_guard<std::mutex> hold(lock);
  // The question is asked only once, under the lock. A failed query leaves 0 for good, and a
  // source set afterwards is not asked.
  if (!asked) {
    asked = true;
    int width = 0, height = 0;
    if (source(&width, &height)) known = PackedSize(width, height);
  }
  return known;
}

}  // namespace

DeviceInfo DisplayInfo() {
  DeviceInfo info;
  // Precedence: the programmatic override, then the VEK_SCREEN variable, then the display width
  // and height in the config, then the display's own size, then 1280 by 1024.
  if (uint64_t o = g_displayOverride.load()) {
    info.width = static_cast<int>(o >> 32);
    info.height = static_cast<int>(o & 0xFFFFFFFFu);
    return info;
  }
  if (const char* env = std::getenv("VEK_SCREEN")) {
    int w = 0, h = 0;
    char extra = 0;
    // The %c catches trailing text: "800x600" yields 2 fields and is used, while "800x600x" yields
    // 3 and is ignored.
    if (std::sscanf(env, "%dx%d%c", &w, &h, &extra) == 2 && w > 0 && h > 0 && w <= 65536 && h <= 65536) {
      info.width = w;
      info.height = h;
      return info;
    }
  }
  // A value that stoi cannot parse throws and falls back to the default, as does any value outside
  // 1..65536.
  auto num = [](const char* key, int def) {
    auto v = Kernel_ConfigGet("display", key);
    if (!v) return def;
    try {
      int n = std::stoi(*v);
      return n > 0 && n <= 65536 ? n : def;
    } catch (...) {
      return def;
    }
  };
  info.width = num("width", 0);
  info.height = num("height", 0);
  // Each missing dimension is filled on its own, so a configured width can be paired with the
  // display's own height.
  if (info.width == 0 || info.height == 0) {
    const uint64_t own = OwnDisplaySize();
    if (info.width == 0) info.width = own ? static_cast<int>(own >> 32) : 1280;
    if (info.height == 0) info.height = own ? static_cast<int>(own & 0xFFFFFFFFu) : 1024;
  }
  return info;
}

int GetDeviceCapsOf(const DcObject& dc, int index) {
  const DeviceInfo& d = dc.info;
  auto mm = [](int pixels, int dpi) { return static_cast<int>(std::lround(pixels * 25.4 / dpi)); };
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return d.technology;
    // With no physical size given, millimetres are derived from pixels and dpi. For example, 1280
    // pixels at 96 dpi gives lround(338.67) = 339.
    case HORZSIZE: return d.sizeMmX ? d.sizeMmX : mm(d.width, d.dpiX);
    case VERTSIZE: return d.sizeMmY ? d.sizeMmY : mm(d.height, d.dpiY);
    case HORZRES: return d.width;
    case VERTRES: return d.height;
    case BITSPIXEL: return d.bpp;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return d.dpiX;
    case LOGPIXELSY: return d.dpiY;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return d.physicalWidth;
    case PHYSICALHEIGHT: return d.physicalHeight;
    case PHYSICALOFFSETX: return d.offsetX;
    case PHYSICALOFFSETY: return d.offsetY;
    default: return 0;
  }
}

Matrix DcToDevice(const DcObject& dc) {
  const DcState& s = dc.st;
  Matrix page;
  // A zero window extent gives scale 1 instead of dividing by zero.
  double sx = s.wExt.cx ? static_cast<double>(s.vExt.cx) / s.wExt.cx : 1.0;
  double sy = s.wExt.cy ? static_cast<double>(s.vExt.cy) / s.wExt.cy : 1.0;
  page.m11 = sx;
  page.m22 = sy;
  // Device = vOrg + (logical - wOrg) * vExt / wExt. With wOrg 0, vOrg 100 and a scale of 2, x = 5
  // maps to 110.
  page.dx = s.vOrg.x - s.wOrg.x * sx;
  page.dy = s.vOrg.y - s.wOrg.y * sy;
  // The world transform takes part only in GM_ADVANCED.
  Matrix m = s.graphicsMode == GM_ADVANCED ? s.world.Then(page) : page;
  return m;
}

PointD ToDevice(const DcObject& dc, double x, double y) {
  PointD p = DcToDevice(dc).Apply(x, y);
  // Adds the DC's origin, giving surface pixels. The clip code uses DcToDevice alone, which gives
  // coordinates relative to that origin.
  return {p.x + dc.origin.x, p.y + dc.origin.y};
}

Region EffectiveClip(const DcObject& dc) {
  // Without a backend, the result is the empty rectangle, so nothing can be drawn.
  int w = dc.backend ? dc.backend->Width() : 0, h = dc.backend ? dc.backend->Height() : 0;
  Region r = Region::FromRect(0, 0, w, h);
  if (dc.provider) {
    Region vis = const_cast<SurfaceProvider&>(*dc.provider).VisibleRegion();
    // An empty visible region from the provider is treated as no restriction, not as hiding
    // everything.
    if (!vis.Empty()) r = Region::Combine(r, vis, RGN_AND);
  }
  if (dc.st.hasClip) {
    Region c = dc.st.clip;
    // The clip and meta regions are stored relative to the origin, so both are shifted into
    // surface coordinates.
    c.Offset(dc.origin.x, dc.origin.y);
    r = Region::Combine(r, c, RGN_AND);
  }
  if (dc.st.hasMeta) {
    Region c = dc.st.meta;
    c.Offset(dc.origin.x, dc.origin.y);
    r = Region::Combine(r, c, RGN_AND);
  }
  return r;
}

void MapModeExtents(int mapMode, SIZE mm, SIZE dev, SIZE& wExt, SIZE& vExt) {
  auto set = [&](double perMm) {
    // The window extent is the device size in map-mode units and the viewport extent is the size
    // in pixels. The viewport's y is negated so that logical y grows upward. Example: MM_LOMETRIC
    // on a 339 mm device gives a window width of 3390. Modes not listed keep their extents.
    wExt = SIZE{static_cast<LONG>(std::lround(mm.cx * perMm)), static_cast<LONG>(std::lround(mm.cy * perMm))};
    vExt = SIZE{dev.cx, -dev.cy};
  };
  switch (mapMode) {
    case MM_TEXT: wExt = SIZE{1, 1}; vExt = SIZE{1, 1}; break;
    case MM_LOMETRIC: set(10); break;
    case MM_HIMETRIC: set(100); break;
    case MM_LOENGLISH: set(100 / 25.4); break;
    case MM_HIENGLISH: set(1000 / 25.4); break;
    case MM_TWIPS: set(1440 / 25.4); break;
    default: break;
  }
}

void ApplyMapModeExtents(DcObject& dc) {
  SIZE mm{GetDeviceCapsOf(dc, HORZSIZE), GetDeviceCapsOf(dc, VERTSIZE)};
  SIZE dev{GetDeviceCapsOf(dc, HORZRES), GetDeviceCapsOf(dc, VERTRES)};
  MapModeExtents(dc.st.mapMode, mm, dev, dc.st.wExt, dc.st.vExt);
}

namespace {

HDC NewDc(std::shared_ptr<DcObject> dc) {
  // Default objects are selected before the DC gets a handle, and the handle is then stored back
  // into the object.
  InitDefaultSelections(*dc);
  HDC h = AddObject(dc);
  dc->handle = h;
  return h;
}

}  // namespace

HDC CreateBackendDC(DcKind kind, std::unique_ptr<Backend> backend, const DeviceInfo& info) {
  auto dc = std::make_shared<DcObject>();
  dc->type = OBJ_DC;
  dc->kind = kind;
  dc->info = info;
  dc->backend = std::move(backend);
  return NewDc(dc);
}

DcKind GetDcKind(HDC hdc) {
  auto dc = FindDc(hdc);
  // An unknown handle reports DcKind::Info.
  return dc ? dc->kind : DcKind::Info;
}

Backend* GetDcBackend(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->backend.get() : nullptr;
}

HDC CreateSurfaceDC(std::shared_ptr<SurfaceProvider> provider) {
  if (!provider) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Surface s = provider->GetSurface();
  // A provider whose surface has no bits or a non-positive size is refused.
  if (!s.bits || s.width <= 0 || s.height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto dc = std::make_shared<DcObject>();
  dc->type = OBJ_DC;
  dc->kind = DcKind::Surface;
  dc->info = DisplayInfo();
  dc->provider = provider;
  dc->origin = provider->ClientOrigin();
  dc->backend = CreateRasterBackend(s);
  return NewDc(dc);
}

}  // namespace gdi

using namespace gdi;

HDC CreateCompatibleDC(HDC hdc) {
  // A non-null reference DC is only checked for validity. The new DC always takes the display's
  // device info.
  if (hdc && !FindDc(hdc)) return 0;
  auto dc = std::make_shared<DcObject>();
  dc->type = OBJ_MEMDC;
  dc->kind = DcKind::Memory;
  dc->info = DisplayInfo();
  return NewDc(dc);  // selects the stock bitmap, which makes the backend
}

// CreateICA, CreateDCA and ResetDCA: printer_hook.cpp.

BOOL DeleteDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  // Selections are released before the backend and bitmap are dropped and the handle is removed.
  ReleaseSelections(*dc);
  dc->backend.reset();
  dc->bitmapObj.reset();
  return RemoveObject(hdc) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC hdc, int index) {
  auto dc = FindDc(hdc);
  return dc ? GetDeviceCapsOf(*dc, index) : 0;
}

int SaveDC(HDC hdc) {
  GDI_META(hdc, Bare(gdi::emr::SAVEDC));
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  // At most 100000 states are kept, and a save beyond that returns 0.
  if (dc->saved.size() >= 100000) return 0;
  dc->saved.push_back(dc->st);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
  GDI_META(hdc, Restore(level));
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // A negative level counts back from the newest state: with depth 3, -1 means 3 and -3 means 1.
  // Level 0 falls outside 1..depth and fails.
  int target = level < 0 ? depth + level + 1 : level;  // the state saved as number `target`
  if (target < 1 || target > depth) return FALSE;
  DcState st = dc->saved[static_cast<size_t>(target - 1)];
  // The restored state and every state saved after it are dropped from the stack.
  dc->saved.resize(static_cast<size_t>(target - 1));
  Reselect(*dc, st);
  return TRUE;
}

// Graphics objects behind the handles (internal to the layer).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/backend.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

namespace gdi {

struct GdiObject {
  explicit GdiObject(DWORD t) : type(t) {}
  virtual ~GdiObject() = default;
  DWORD type;
  bool stock = false;
  std::atomic<int> selected{0};  // how many DCs have it selected now
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(OBJ_PEN) {}
  DWORD style = PS_SOLID;  // full style word (type, cap, join, dash)
  int width = 0;           // logical units; 0 = one device pixel
  COLORREF color = 0;
  bool extended = false;   // made by ExtCreatePen
  UINT brushStyle = BS_SOLID;
  uint32_t hatch = 0;
  std::vector<DWORD> userStyle;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // Pattern brushes keep their own copy of the pattern pixels.
  bool monoPattern = false;  // 1-bit without colours: text/background at drawing time
  int patW = 0, patH = 0;
  std::vector<COLORREF> patColors;  // colour patterns
  std::vector<uint8_t> patBits;     // monochrome patterns: 0/1 per pixel
  bool dcBrush = false;              // DC_BRUSH: the DC's brush colour
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(OBJ_BITMAP) {}
  Surface surface;
  std::unique_ptr<uint8_t, void (*)(void*)> memory{nullptr, nullptr};
  bool dibSection = false;
  BITMAPINFOHEADER header{};  // DIB sections: as created
  uint32_t ownerDc = 0;       // the memory DC it is selected into
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(OBJ_REGION) {}
  Region region;
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(OBJ_FONT) {}
  LOGFONTA logfont{};
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

// Handle table. Handles carry a generation, so a deleted handle never
// names a newer object.
uint32_t AddObject(std::shared_ptr<GdiObject> obj);
std::shared_ptr<GdiObject> FindObject(uint32_t handle);
template <typename T>
std::shared_ptr<T> FindAs(uint32_t handle, DWORD type) {
  auto o = FindObject(handle);
  if (!o || o->type != type) return nullptr;
  return std::static_pointer_cast<T>(o);
}
bool RemoveObject(uint32_t handle);
DWORD ObjectTypeOf(uint32_t handle);

// Bitmap storage (zeroed), 0 when the size passes the cap or memory runs out.
std::shared_ptr<BitmapObject> NewBitmap(int width, int height, int bpp, bool topDown);
// The 1 x 1 monochrome bitmap every memory DC starts with.
uint32_t StockBitmap();

}  // namespace gdi

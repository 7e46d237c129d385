/*
 * Keeps every graphics object in one process-wide table of slots under a mutex and turns slot
 * positions into 32-bit handles. AddObject reuses a freed slot or appends one; RemoveObject
 * empties a slot, bumps its generation and frees the index; FindObject returns the object only
 * while index and generation still match. NewBitmap allocates zeroed pixel memory described by the
 * bitmap's surface.
 */
#include <cstdlib>
#include <mutex>

#include "platform/gdi/objects.h"
#include "platform/kernel/errors.h"

namespace gdi {
namespace {

// Handles are index | generation << 20, with bit 31 clear so no handle is
// HGDI_ERROR; index 0 is never used, so no handle is 0.
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
// 11 generation bits sit at 20..30: index 0xFFFFF with generation 0x7FF gives 0x7FFFFFFF, the
// largest handle.
constexpr uint32_t kGenMask = 0x7FF;

struct Slot {
  std::shared_ptr<GdiObject> obj;
  uint32_t gen = 1;
};

struct Table {
  std::mutex mu;
  // One placeholder slot, so index 0 is never handed out.
  std::vector<Slot> slots{1};
  std::vector<uint32_t> freeList;
};

Table& TheTable() {
  static Table* t = new Table;  // lives to the end: stock objects outlive statics
  return *t;
}

}  // namespace

uint32_t AddObject(std::shared_ptr<GdiObject> obj) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mu);
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    if (t.slots.size() > kIndexMask) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].obj = std::move(obj);
  // Index 5 with generation 1 gives handle 0x100005.
  return index | (t.slots[index].gen << kIndexBits);
}

std::shared_ptr<GdiObject> FindObject(uint32_t handle) {
  Table& t = TheTable();
  uint32_t index = handle & kIndexMask, gen = (handle >> kIndexBits) & kGenMask;
  std::lock_guard<std::mutex> lock(t.mu);
  // Without the bit-31 test, HGDI_ERROR would read as index 0xFFFFF, generation 0x7FF and could
  // match a live slot.
  if (index == 0 || index >= t.slots.size() || t.slots[index].gen != gen || !t.slots[index].obj ||
      (handle >> 31))
    return nullptr;
  return t.slots[index].obj;
}

bool RemoveObject(uint32_t handle) {
  Table& t = TheTable();
  uint32_t index = handle & kIndexMask, gen = (handle >> kIndexBits) & kGenMask;
  // Holds the object past the lock, so if this was its last reference it is destroyed after the
  // mutex is released.
  std::shared_ptr<GdiObject> dying;
  {
    std::lock_guard<std::mutex> lock(t.mu);
    if (index == 0 || index >= t.slots.size() || t.slots[index].gen != gen || !t.slots[index].obj)
      return false;
    dying = std::move(t.slots[index].obj);
    // The old handle now fails the generation check; 0x7FF wraps to 0, which is moved to 1.
    t.slots[index].gen = (t.slots[index].gen + 1) & kGenMask;
    if (t.slots[index].gen == 0) t.slots[index].gen = 1;
    t.freeList.push_back(index);
  }
  return true;  // the object goes when its last user lets go
}

DWORD ObjectTypeOf(uint32_t handle) {
  auto o = FindObject(handle);
  return o ? o->type : 0;
}

std::shared_ptr<BitmapObject> NewBitmap(int width, int height, int bpp, bool topDown) {
  if (width <= 0 || height <= 0) return nullptr;
  uint64_t row = DibRowBytes(width, bpp);
  if (row == 0) return nullptr;
  uint64_t total = row * static_cast<uint64_t>(height);
  // The division catches a wrapped product.
  if (total > kMaxPixelBytes || total / row != static_cast<uint64_t>(height)) return nullptr;
  void* mem = std::calloc(static_cast<size_t>(total), 1);
  if (!mem) return nullptr;
  auto bmp = std::make_shared<BitmapObject>();
  bmp->memory = std::unique_ptr<uint8_t, void (*)(void*)>(static_cast<uint8_t*>(mem), std::free);
  bmp->surface.width = width;
  bmp->surface.height = height;
  bmp->surface.bpp = bpp;
  bmp->surface.stride = static_cast<size_t>(row);
  bmp->surface.bits = bmp->memory.get();
  bmp->surface.topDown = topDown;
  return bmp;
}

}  // namespace gdi

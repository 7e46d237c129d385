/*
 * Keeps one process-wide table of slots that maps 32-bit handles to shared kernel objects, with
 * freed slots reused and each slot's generation moved on at close so stale handles fail the checks
 * in Kernel_HandleGet and Kernel_HandleRemove. One mutex guards the table. An object's handle_refs
 * count rises on add and falls on remove after that mutex is released, so onLastHandleClosed runs
 * outside it. The wait lock and condition variable are separate objects that are never freed,
 * shared by every wait.
 */
#include "platform/kernel/handles.h"

#include <vector>

#include "platform/kernel/errors.h"

namespace {

// Handle layout: low 20 bits are slot + 1, high 12 bits the generation.
// Generation 0xFFF with slot 0xFFFFF would give 0xFFFFFFFF; the slot count
// keeps us well away from that, and slot + 1 keeps 0 out.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
// kMaxSlots is 0xFFFFE, so the highest slot index is 0xFFFFD and its low field, slot + 1, never
// reaches 0xFFFFF.
constexpr uint32_t kMaxSlots = kSlotMask - 1;
constexpr uint32_t kGenerationMask = 0xFFFu;

struct Slot {
  std::shared_ptr<KernelObject> object;
  uint32_t generation = 1;
};

struct Table {
  std::mutex lock;
  std::vector<Slot> slots;
  std::vector<uint32_t> free_slots;
  size_t open = 0;
};

Table& table() {
  static Table* t = new Table;  // never destroyed: threads may close handles at exit
  return *t;
}

HANDLE makeHandle(uint32_t slot, uint32_t generation) {
  // For example, slot 4 with generation 3 gives 0x300005.
  return ((generation & kGenerationMask) << kSlotBits) | (slot + 1);
}

}  // namespace

HANDLE Kernel_HandleAdd(std::shared_ptr<KernelObject> object) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  uint32_t slot;
  if (!t.free_slots.empty()) {
    // The most recently freed slot is reused first; its generation has already moved on, so the
    // old handle no longer matches.
    slot = t.free_slots.back();
    t.free_slots.pop_back();
  } else {
    if (t.slots.size() >= kMaxSlots) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    slot = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  object->handle_refs.fetch_add(1);
  t.slots[slot].object = std::move(object);
  ++t.open;
  return makeHandle(slot, t.slots[slot].generation);
}

std::shared_ptr<KernelObject> Kernel_HandleGet(HANDLE handle) {
  Table& t = table();
  uint32_t slot = (handle & kSlotMask);
  if (slot == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  --slot;
  std::lock_guard<std::mutex> guard(t.lock);
  if (slot >= t.slots.size() || !t.slots[slot].object ||
      (t.slots[slot].generation & kGenerationMask) != (handle >> kSlotBits)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return t.slots[slot].object;
}

BOOL Kernel_HandleRemove(HANDLE handle) {
  Table& t = table();
  std::shared_ptr<KernelObject> object;
  {
    uint32_t slot = (handle & kSlotMask);
    std::lock_guard<std::mutex> guard(t.lock);
    if (slot == 0 || slot - 1 >= t.slots.size() || !t.slots[slot - 1].object ||
        (t.slots[slot - 1].generation & kGenerationMask) != (handle >> kSlotBits)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    --slot;
    object = std::move(t.slots[slot].object);
    t.slots[slot].object.reset();
    // Skip the generation that would make the handle 0xFFFFFFFF or reuse 0.
    t.slots[slot].generation = (t.slots[slot].generation + 1) & kGenerationMask;
    if (t.slots[slot].generation == 0) t.slots[slot].generation = 1;
    t.free_slots.push_back(slot);
    --t.open;
  }
  // This runs after the table lock is released, so the callback can use the handle table without
  // blocking on that lock.
  if (object->handle_refs.fetch_sub(1) == 1) object->onLastHandleClosed();
  return TRUE;
}

size_t Kernel_HandleCount() {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.open;
}

std::mutex& Kernel_WaitLock() {
  // Like the table, this is never destroyed.
  static std::mutex* m = new std::mutex;
  return *m;
}

std::condition_variable& Kernel_WaitCondition() {
  static std::condition_variable* c = new std::condition_variable;
  return *c;
}

void Kernel_WaitNotify() { Kernel_WaitCondition().notify_all(); }

BOOL CloseHandle(HANDLE handle) { return Kernel_HandleRemove(handle); }

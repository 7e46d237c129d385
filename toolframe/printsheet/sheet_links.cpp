/*
 * Answers the record after a given one from a process-wide registry behind one mutex. Chain links
 * are looked up first; otherwise the address is matched against registered blocks of side-by-side
 * records. LinkAfter and Unlink keep the next and previous maps mirrored, so unlinking a record
 * also ends its predecessor's chain.
 */
#include "toolframe/printsheet/sheet_links.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

#include "toolframe/printsheet/sheet_record.h"

namespace {

struct Registry {
  std::mutex lock;
  // Job chains: each registered record and the one after it (null: last).
  std::unordered_map<const VekSheetRecord*, VekSheetRecord*> next;
  // Which record points at a record, so that unlinking it ends that chain.
  std::unordered_map<const VekSheetRecord*, VekSheetRecord*> previous;
  // Frame blocks by their first byte: record count.
  std::map<uintptr_t, int> blocks;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every static that may unlink
  return *r;
}

// upper_bound and one step back find the block starting at or below the address. With records of
// size s and a block at b of count 3, b + s is index 1 and yields b + 2s. b + 2s is index 2, the
// last, so the result is null. An address that is not a whole number of records past the start
// also gives null.
VekSheetRecord* nextInBlock(const Registry& r, const VekSheetRecord* record) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(record);
  auto it = r.blocks.upper_bound(at);
  if (it == r.blocks.begin()) return nullptr;
  --it;
  const uintptr_t offset = at - it->first;
  if (offset % sizeof(VekSheetRecord) != 0) return nullptr;
  const uintptr_t index = offset / sizeof(VekSheetRecord);
  if (index + 1 >= static_cast<uintptr_t>(it->second)) return nullptr;
  return reinterpret_cast<VekSheetRecord*>(it->first) + index + 1;
}

}  // namespace

VekSheetRecord* VekSheet_Next(const VekSheetRecord* record) {
  if (!record) return nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto it = r.next.find(record);
  // A chain entry wins even when it holds null, so a job's last record never falls through to the
  // block lookup.
  if (it != r.next.end()) return it->second;
  return nextInBlock(r, record);
}

void VekSheet_LinkBlock(VekSheetRecord* block, int count) {
  if (!block || count < 1) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.blocks[reinterpret_cast<uintptr_t>(block)] = count;
}

void VekSheet_UnlinkBlock(VekSheetRecord* block) {
  if (!block) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.blocks.erase(reinterpret_cast<uintptr_t>(block));
}

void VekSheet_LinkAfter(VekSheetRecord* previous, VekSheetRecord* record) {
  if (!record) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  // try_emplace registers the record as a chain end without overwriting a link already set after
  // it.
  r.next.try_emplace(record, nullptr);
  if (previous) {
    r.next[previous] = record;
    r.previous[record] = previous;
  }
}

void VekSheet_Unlink(VekSheetRecord* record) {
  if (!record) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto before = r.previous.find(record);
  if (before != r.previous.end()) {
    auto link = r.next.find(before->second);
    // Cleared only when the predecessor still points here, so a predecessor relinked to another
    // record keeps that link.
    if (link != r.next.end() && link->second == record) link->second = nullptr;
    r.previous.erase(before);
  }
  auto after = r.next.find(record);
  if (after != r.next.end()) {
    if (after->second) {
      auto back = r.previous.find(after->second);
      if (back != r.previous.end() && back->second == record) r.previous.erase(back);
    }
    r.next.erase(after);
  }
}

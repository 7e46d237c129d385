// Element nodes of the display list: the arena in list order, the index by
// element number and the record bytes behind them.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "toolframe/displaylist/display_list.h"

namespace {

// Record bytes come in chunks of this size (a bigger block gets its own).
constexpr size_t kChunkBytes = 1 << 20;
// Deleted nodes and dead record bytes are squeezed out once they outweigh
// the live ones and pass these sizes.
constexpr size_t kCompactNodes = 4096;
constexpr size_t kCompactBytes = 4u << 20;

int16_t ReadI16(const uint8_t* data, int32_t length, int at) {
  if (!data || length < at + 2) return 0;
  int16_t v;
  std::memcpy(&v, data + at, 2);
  return v;
}

// A new node's override: elements on layer 0 are shown highlighted and
// those on layer 32767 grey, except groups, which draw nothing themselves.
int32_t InitialColour(const uint8_t* data, int32_t length) {
  if (length < 4 || ReadI16(data, length, 0) == 13) return 0;
  int16_t layer = ReadI16(data, length, 2);
  if (layer == 32767) return -2;
  if (layer == 0) return -1;
  return 0;
}

// Asks for huge pages under the 2 MB-aligned part of a block of megabytes
// (a drawing's whole load, reserved at once): its tens of megabytes took a
// page fault per 4 kilobytes otherwise, and on a virtual machine those
// faults cost more than the load's copying. Only a hint: without it the
// pages stay small.
void PreferHugePages(uint8_t* bytes, size_t size) {
  constexpr uintptr_t kHugePage = 2u << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(bytes) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(bytes) + size) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace


DisplayList::DisplayList(const DlCapacity& capacity) : capacity_(capacity) {
  if (capacity_.attribute_node_bytes > 0 && capacity_.attribute_pool_bytes > 0) {
    // A slot is taken only when more than one node's room follows it.
    attr_capacity_ = (capacity_.attribute_pool_bytes - 1) / capacity_.attribute_node_bytes;
  }
  attr_capacity_ = std::min(attr_capacity_, 65536);  // attribute numbers are 16 bits
  attrs_.reserve(static_cast<size_t>(attr_capacity_));
  attr_index_.assign(65536, 0);
}

DisplayList::~DisplayList() = default;

void DisplayList::Clear() {
  nodes_.clear();
  live_count_ = 0;
  std::fill(std::begin(kind_counts_), std::end(kind_counts_), 0);
  index_.Clear();
  chunks_.clear();
  live_bytes_ = 0;
  waste_bytes_ = 0;
  gather_.clear();
}

void DisplayList::Reset(int mirror) {
  Clear();
  for (const DlAttr& attr : attrs_) attr_index_[static_cast<uint16_t>(attr.number)] = 0;
  attrs_.clear();
  mirror_ = mirror;
  out_of_memory_ = false;
  active_ = true;
  InvalidateBoxes();
}

void DisplayList::Reserve(size_t elements, size_t bytes) {
  if (!active_) return;
  try {
    nodes_.Reserve(nodes_.size() + elements);
    index_.Reserve(static_cast<int32_t>(std::min<size_t>(elements, INT32_MAX)));
    if (bytes > 0 && (chunks_.empty() || chunks_.back().size - chunks_.back().used < bytes)) {
      Chunk chunk;
      chunk.size = std::max(kChunkBytes, bytes);
      chunk.bytes.reset(new uint8_t[chunk.size]);
      PreferHugePages(chunk.bytes.get(), chunk.size);
      for (size_t at = 0; at < chunk.size; at += 4096) chunk.bytes[at] = 0;
      chunks_.push_back(std::move(chunk));
    }
  } catch (const std::bad_alloc&) {
    // The load asks for its memory as it goes, and notes a want of it there.
  }
}

void DisplayList::FreeElements() {
  Clear();
  active_ = false;
}

const DlNode* DisplayList::Find(int32_t element) const {
  if (!active_) return nullptr;
  uint32_t at = index_.Get(element);
  return at ? &nodes_[at - 1] : nullptr;
}

DlNode* DisplayList::MutableNode(int32_t element) { return const_cast<DlNode*>(Find(element)); }

uint8_t* DisplayList::Allocate(size_t length) {
  if (length == 0) return nullptr;
  if (chunks_.empty() || chunks_.back().size - chunks_.back().used < length) {
    Chunk chunk;
    chunk.size = std::max(kChunkBytes, length);
    chunk.bytes.reset(new uint8_t[chunk.size]);
    chunks_.push_back(std::move(chunk));
  }
  Chunk& chunk = chunks_.back();
  uint8_t* at = chunk.bytes.get() + chunk.used;
  chunk.used += length;
  return at;
}

void DisplayList::Release(DlNode& node) {
  waste_bytes_ += node.capacity_;
  live_bytes_ -= node.length_;
  node.data_ = nullptr;
  node.capacity_ = 0;
  node.length_ = 0;
  --kind_counts_[KindSlot(node.kind_)];
  node.kind_ = 0;
}

int DisplayList::Store(int32_t element, const uint8_t* data, int32_t length) {
  if (!active_ || !data || length < 0 || length > capacity_.max_block) return 0;
  const size_t bytes = static_cast<size_t>(length);
  DlNode* node = MutableNode(element);
  try {
    if (node) {
      // A rewrite keeps the node's place; its bytes stay where they are
      // when the new block fits.
      uint8_t* at = node->data_;
      if (bytes > node->capacity_) at = Allocate(bytes);
      if (at != node->data_) {
        waste_bytes_ += node->capacity_;
        node->capacity_ = static_cast<uint32_t>(bytes);
      }
      live_bytes_ = live_bytes_ - node->length_ + bytes;
      --kind_counts_[KindSlot(node->kind_)];
      if (bytes) std::memmove(at, data, bytes);
      node->data_ = at;
      node->length_ = length;
    } else {
      uint8_t* at = Allocate(bytes);
      const uint32_t slot = static_cast<uint32_t>(nodes_.size());
      nodes_.emplace_back();
      node = &nodes_.back();
      node->element_ = element;
      node->slot_ = slot;
      node->live_ = true;
      node->data_ = at;
      node->length_ = length;
      node->capacity_ = static_cast<uint32_t>(bytes);
      if (bytes) std::memcpy(at, data, bytes);
      try {
        index_.Put(element, slot + 1);
      } catch (const std::bad_alloc&) {
        nodes_.pop_back();
        throw;
      }
      live_bytes_ += bytes;
      ++live_count_;
    }
  } catch (const std::bad_alloc&) {
    out_of_memory_ = true;
    return 0;
  }
  node->colour_ = InitialColour(data, length);
  node->kind_ = ReadI16(data, length, 0);
  ++kind_counts_[KindSlot(node->kind_)];
  node->box_stamp_ = 0;
  CompactIfWasteful();
  return 1;
}

int DisplayList::SetPrm(int32_t element, const uint8_t* data, int32_t length) {
  return Store(element, data, length);
}

int DisplayList::DelPrm(int32_t element) {
  DlNode* node = MutableNode(element);
  if (!node) return 0;
  index_.Drop(element);
  Release(*node);
  node->live_ = false;
  --live_count_;
  CompactIfWasteful();
  return 1;
}

int DisplayList::SetPrmClr(int32_t element, int32_t colour) {
  DlNode* node = MutableNode(element);
  if (!node) return 0;
  node->colour_ = colour;
  return 1;
}

int DisplayList::SetAllPrmClr(int32_t colour) {
  if (!active_) return 0;
  for (DlNode& node : nodes_)
    if (node.live_) node.colour_ = colour;
  return 1;
}

int DisplayList::AddPrmData(const uint8_t* data, int32_t length) {
  if (!active_ || !data || length < 0) return 0;
  if (gather_.size() + static_cast<size_t>(length) > static_cast<size_t>(capacity_.max_block)) return 0;
  try {
    gather_.insert(gather_.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    out_of_memory_ = true;
    return 0;
  }
  return 1;
}

int DisplayList::AppendPrm(int32_t element) {
  if (!active_) return 0;
  // One node per element: a number appended again is stored in its place.
  // The gathering keeps its buffer for the next block of a load.
  static const uint8_t kNone = 0;
  int stored = Store(element, gather_.empty() ? &kNone : gather_.data(), static_cast<int32_t>(gather_.size()));
  gather_.clear();
  return stored;
}

const DlNode* DisplayList::First() const {
  if (!active_) return nullptr;
  for (const DlNode& node : nodes_)
    if (node.live_) return &node;
  return nullptr;
}

void DisplayList::CompactIfWasteful() {
  const size_t dead = nodes_.size() - live_count_;
  if ((dead > kCompactNodes && dead > live_count_) || (waste_bytes_ > kCompactBytes && waste_bytes_ > live_bytes_))
    Compact();
}

// Squeezes deleted nodes and dead bytes out, keeping the list order. Without
// memory for the copy the list simply stays as it is.
void DisplayList::Compact() {
  try {
    DlNodeArena nodes;
    Chunk chunk;
    chunk.size = std::max<size_t>(live_bytes_, 1);
    chunk.bytes.reset(new uint8_t[chunk.size]);
    for (const DlNode& old : nodes_) {
      if (!old.live_) continue;
      nodes.push_back(old);
      DlNode& node = nodes.back();
      node.slot_ = static_cast<uint32_t>(nodes.size() - 1);
      node.capacity_ = static_cast<uint32_t>(node.length_);
      node.data_ = node.length_ ? chunk.bytes.get() + chunk.used : nullptr;
      if (node.length_) std::memcpy(node.data_, old.data_, static_cast<size_t>(node.length_));
      chunk.used += static_cast<size_t>(node.length_);
    }
    std::vector<Chunk> chunks;
    chunks.push_back(std::move(chunk));
    nodes_.swap(nodes);
    chunks_.swap(chunks);
  } catch (const std::bad_alloc&) {
    return;
  }
  waste_bytes_ = 0;
  // Every number is in the index already: putting it again allocates nothing.
  for (const DlNode& node : nodes_) index_.Put(node.element_, node.slot_ + 1);
}

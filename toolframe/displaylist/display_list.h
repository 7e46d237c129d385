// The display list: what a monitor (or the plot driver) needs of each element
// of one loaded drawing, kept in the process's own memory so that drawing a
// window of it asks the drawing-database manager nothing.
//
// Element nodes sit in an arena in list order (the order they were added; a
// replaced element keeps its place), with an index from element number to
// node, so lookups by number cost the same for the first element and the
// 100,000th. Attribute nodes sit in a fixed pool indexed by attribute number.
// Every element node carries a bounding box that the renderer's hook makes
// the first time a walk asks for it and that is made again after the node or
// any attribute changes. See README.md beside this file for how a renderer
// walks the list.
//
// One thread fills and walks a list; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolframe/displaylist/number_index.h"

// Capacities of a list. The attribute pool holds pool / node bytes slots and
// its last slot is always the blank one the next store fills, so one
// attribute fewer than the slots fits.
struct DlCapacity {
  int32_t attribute_pool_bytes;
  int32_t attribute_node_bytes;
  int32_t max_block;   // bytes of one element's parameter block
  int32_t max_staged;  // bytes of one staged attribute (kind and values)
};

// The monitor's list and the plot driver's build of it: both 10000 slots.
inline constexpr DlCapacity kDlMonitorCapacity{880000, 88, 65536, 75};
inline constexpr DlCapacity kDlDriverCapacity{960000, 96, 65536, 75};

// Attribute kinds.
constexpr int16_t kDlAttrNone = -1;
constexpr int16_t kDlAttrPoint = 1;
constexpr int16_t kDlAttrLine = 2;
constexpr int16_t kDlAttrFace = 3;
constexpr int16_t kDlAttrText = 4;
constexpr int16_t kDlAttrMark = 5;
constexpr int16_t kDlAttrArrow = 6;

// Pen record of an attribute: colour (red in the low byte) and width.
struct DlPen {
  int32_t colour = -1;  // -1 none
  double width = -1.0;  // -1.0 none
};

// One attribute, holding exactly the values of its registration request, so
// a node staged by the database client and one stored by a drawing load read
// alike:
//   point  a pen
//   line   a pen, b line kind, d[0..2] the three pattern values
//   face   a paint colour number, b pattern number (pen: the paint record)
//   text   a pen, b font number, d[0] height (face: the TrueType face)
//   mark   a pen, b mark kind, d[0] size
//   arrow  a arrow kind, b end code (1 start, 2 end, 3 both), d[0] size
struct DlAttr {
  int16_t number = 0;
  int16_t kind = kDlAttrNone;
  int16_t a = 0;
  int16_t b = 0;
  double d[3] = {0, 0, 0};
  DlPen pen;
  char face[32] = {};  // CP932, zero-terminated; empty when unused
  int32_t extra = 0;   // a text attribute's own word from the load
};

// A rectangle in drawing units. Empty (min above max) when nothing is drawn.
struct DlBox {
  double min_x = 1;
  double min_y = 1;
  double max_x = 0;
  double max_y = 0;

  bool Empty() const { return !(min_x <= max_x && min_y <= max_y); }
  // Shared points, edges included; never for an empty box.
  bool Meets(const DlBox& other) const {
    return !Empty() && !other.Empty() && min_x <= other.max_x && other.min_x <= max_x && min_y <= other.max_y &&
           other.min_y <= max_y;
  }
};

// One element of the list. The record is the element's parameter block as
// the manager sends it: its first i16 is the element kind, the second its
// layer.
class DlNode {
 public:
  int32_t element() const { return element_; }
  const uint8_t* data() const { return data_; }
  int32_t length() const { return length_; }
  // Colour override: 0 none, -1 highlighted or on layer 0, -2 on layer
  // 32767, or what the list's owner set.
  int32_t colour() const { return colour_; }
  // Kind and layer from the record; 0 when the record is too short. Inline:
  // every walk asks them of every node. The kind is kept in the node: a
  // walk that skips most kinds need not read the records.
  int kind() const { return kind_; }
  int layer() const { return Field(2); }

 private:
  friend class DisplayList;
  int Field(int at) const {
    if (!data_ || length_ < at + 2) return 0;
    int16_t v;
    std::memcpy(&v, data_ + at, 2);
    return v;
  }
  int32_t element_ = 0;
  int32_t length_ = 0;
  int32_t colour_ = 0;
  uint32_t capacity_ = 0;  // bytes reserved at data_ (a rewrite that fits stays there)
  uint32_t slot_ = 0;      // place in the arena
  bool live_ = false;
  int16_t kind_ = 0;  // Field(0), set with the record
  uint8_t* data_ = nullptr;
  // The box cache: current while box_stamp_ equals the list's stamp.
  mutable uint8_t box_state_ = 0;
  mutable uint32_t box_stamp_ = 0;
  mutable DlBox box_;
};

// Element nodes in blocks of a fixed count: a node never moves while the
// list grows (walks and Find's pointers stay valid, as a deque keeps them),
// a slot is found by a shift and a mask, and a load of 500,000 elements asks
// the allocator for a few hundred blocks instead of a deque's 70,000.
class DlNodeArena {
 public:
  size_t size() const { return size_; }
  DlNode& operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const DlNode& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  DlNode& back() { return (*this)[size_ - 1]; }
  // Blocks are raw memory: a node is made in its slot when it is added, not
  // once more beforehand.
  DlNode& emplace_back() {
    if (size_ == blocks_.size() << kShift)
      blocks_.emplace_back(static_cast<DlNode*>(::operator new(sizeof(DlNode) << kShift)));
    return *::new (&(*this)[size_++]) DlNode();
  }
  void push_back(const DlNode& node) { emplace_back() = node; }
  void pop_back() { --size_; }
  // Blocks for n nodes in all, made now and their pages touched.
  void Reserve(size_t n) {
    while (blocks_.size() << kShift < n) {
      auto* block = static_cast<uint8_t*>(::operator new(sizeof(DlNode) << kShift));
      for (size_t at = 0; at < sizeof(DlNode) << kShift; at += 4096) block[at] = 0;
      blocks_.emplace_back(reinterpret_cast<DlNode*>(block));
    }
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  void swap(DlNodeArena& other) {
    blocks_.swap(other.blocks_);
    std::swap(size_, other.size_);
  }

  template <class Arena, class Node>
  class Iter {
   public:
    Iter(Arena* arena, size_t at) : arena_(arena), at_(at) {}
    Node& operator*() const { return (*arena_)[at_]; }
    Iter& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iter& other) const { return at_ != other.at_; }

   private:
    Arena* arena_;
    size_t at_;
  };
  Iter<DlNodeArena, DlNode> begin() { return {this, 0}; }
  Iter<DlNodeArena, DlNode> end() { return {this, size_}; }
  Iter<const DlNodeArena, const DlNode> begin() const { return {this, 0}; }
  Iter<const DlNodeArena, const DlNode> end() const { return {this, size_}; }

 private:
  static constexpr size_t kShift = 10;
  static constexpr size_t kMask = (size_t{1} << kShift) - 1;
  static_assert(std::is_trivially_destructible_v<DlNode>, "nodes are dropped with their blocks");
  struct FreeBlock {
    void operator()(DlNode* block) const { ::operator delete(block); }
  };
  std::vector<std::unique_ptr<DlNode[], FreeBlock>> blocks_;
  size_t size_ = 0;
};

// Makes a node's box: everything its drawer can draw at any scale, in
// drawing units. Returns 1 with the box in *box (an empty box for a node that
// draws nothing), 0 when it cannot tell: such a node is never skipped.
using DlBoxHook = int (*)(const DlNode& node, DlBox* box, void* context);

class DisplayList {
 public:
  explicit DisplayList(const DlCapacity& capacity = kDlMonitorCapacity);
  ~DisplayList();
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  const DlCapacity& capacity() const { return capacity_; }

  // --- Life: the list is changed and walked only while active.
  // Starts a new list for a drawing (every element and attribute forgotten)
  // and makes it active; the mirror flag is the drawing's.
  void Reset(int mirror);
  // Frees every element and ends the active time.
  void FreeElements();
  // Makes room for `elements` more nodes (numbered up to `elements`) and
  // `bytes` more of their records now, its memory touched, so that a load
  // about to come takes no page faults: a loader with nothing else to do
  // (waiting for a sort) calls it. Memory that cannot be had is simply not
  // reserved.
  void Reserve(size_t elements, size_t bytes);
  bool active() const { return active_; }
  int mirror() const { return mirror_; }
  // Set when an element could not be stored for want of memory.
  bool out_of_memory() const { return out_of_memory_; }

  // --- Elements. Each returns 1 when it changed the list, else 0.
  // Stores the element's parameter block (length 0..max_block bytes; null
  // data or a length outside changes nothing): a node the element had is
  // replaced in its place, else the node goes after the last one. The colour
  // override starts from the record (see DlNode::colour).
  int SetPrm(int32_t element, const uint8_t* data, int32_t length);
  // Unlinks the element's node.
  int DelPrm(int32_t element);
  // Sets the element's colour override; 0 when it has no node.
  int SetPrmClr(int32_t element, int32_t colour);
  // Sets the colour override of every element node (attributes have none);
  // 1, or 0 while the list is not active.
  int SetAllPrmClr(int32_t colour);
  // A parameter block gathered in pieces: AddPrmData appends (ignored when
  // the total would pass max_block), AppendPrm stores what was gathered for
  // the element as SetPrm does and empties the gathering.
  int AddPrmData(const uint8_t* data, int32_t length);
  int AppendPrm(int32_t element);

  // The element's node, or null.
  const DlNode* Find(int32_t element) const;
  // Nodes in list order: the first, the one after `node`; null at the end.
  const DlNode* First() const;
  const DlNode* Next(const DlNode* node) const {  // inline: every walk steps through every node
    if (!active_ || !node) return nullptr;
    for (size_t i = node->slot_ + 1; i < nodes_.size(); ++i)
      if (nodes_[i].live_) return &nodes_[i];
    return nullptr;
  }
  size_t Count() const { return active_ ? live_count_ : 0; }
  // Live nodes of one (signed) kind: a walk for kinds the list does not
  // hold can be left out. Kinds beyond +-kDlCountedKinds share one count,
  // which each of them returns.
  static constexpr int kDlCountedKinds = 63;
  size_t CountKind(int kind) const { return active_ ? kind_counts_[KindSlot(kind)] : 0; }

  // Calls f(const DlNode&) for each node in list order. f may append
  // elements (they are walked too) but must not replace or delete any.
  template <class F>
  void ForEach(F&& f) const {
    if (!active_) return;
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i].live_) f(nodes_[i]);
  }
  // The same, skipping each node whose box misses `window` (drawing units;
  // the caller grows it by whatever margin its device needs).
  template <class F>
  void ForEachIn(const DlBox& window, F&& f) const {
    if (!active_) return;
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i].live_ && Meets(nodes_[i], window)) f(nodes_[i]);
  }

  // --- Bounding boxes.
  // The renderer's box maker (null: none, nothing is skipped).
  void SetBoxHook(DlBoxHook hook, void* context);
  // Whether the node may draw inside `window` (its box made when stale).
  bool Meets(const DlNode& node, const DlBox& window) const;
  // The node's box: 1 with *box, 0 when it is unknown.
  int Box(const DlNode& node, DlBox* box) const;
  // What a box depends on changed outside the list (symbol tables, the
  // renderer's per-load lists): the element's box, or every box.
  void InvalidateBox(int32_t element);
  void InvalidateBoxes();

  // --- Attributes. Stores return the node, or null when the list is not
  // active or the pool is full.
  // The staged bytes (i16 kind, then the registration's values as DlAttr
  // lists them; at least 2, of which the first max_staged are copied) become
  // the attribute's kind and values; values the bytes do not reach are 0,
  // pen record and face stay. Returns the bytes copied, 0 when nothing
  // changed.
  int SetAtr(int16_t number, const uint8_t* staged, int32_t length);
  const DlAttr* FindAtr(int16_t number) const;
  const DlAttr* PutAtrPoint(int16_t number, int16_t pen, const DlPen& pen_record);
  const DlAttr* PutAtrLine(int16_t number, int16_t pen, int16_t line_kind, const double values[3],
                           const DlPen& pen_record);
  const DlAttr* PutAtrFace(int16_t number, int16_t colour, int16_t pattern, const DlPen& paint_record);
  const DlAttr* PutAtrText(int16_t number, int16_t pen, int16_t font, double height, const DlPen& pen_record,
                           const char* face, int32_t extra);
  const DlAttr* PutAtrMark(int16_t number, int16_t pen, int16_t mark_kind, double size, const DlPen& pen_record);
  const DlAttr* PutAtrArrow(int16_t number, int16_t arrow_kind, int16_t end_code, double size);
  // Attributes stored and how many fit.
  int AttrCount() const { return static_cast<int>(attrs_.size()); }
  int AttrCapacity() const { return attr_capacity_; }

 private:
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    size_t used = 0;
  };

  DlNode* MutableNode(int32_t element);
  uint8_t* Allocate(size_t length);
  int Store(int32_t element, const uint8_t* data, int32_t length);
  void Release(DlNode& node);
  void CompactIfWasteful();
  void Compact();
  void Clear();
  DlAttr* AttrSlot(int16_t number);
  const DlAttr* PutAttr(int16_t number, const DlAttr& values, bool has_pen);
  const DlAttr* Changed(DlAttr* attr, const DlAttr& before);

  DlCapacity capacity_;
  bool active_ = false;
  int mirror_ = 0;
  bool out_of_memory_ = false;

  static size_t KindSlot(int kind) {
    return kind >= -kDlCountedKinds && kind <= kDlCountedKinds ? static_cast<size_t>(kind + kDlCountedKinds)
                                                               : 2 * kDlCountedKinds + 1;
  }

  DlNodeArena nodes_;
  size_t live_count_ = 0;
  size_t kind_counts_[2 * kDlCountedKinds + 2] = {};
  DlNumberIndex index_;  // element -> slot + 1
  std::vector<Chunk> chunks_;
  size_t live_bytes_ = 0;
  size_t waste_bytes_ = 0;
  std::vector<uint8_t> gather_;

  int attr_capacity_ = 0;
  std::vector<DlAttr> attrs_;        // reserved once: pointers stay valid until Reset
  std::vector<uint32_t> attr_index_;  // (uint16) number -> slot + 1

  DlBoxHook box_hook_ = nullptr;
  void* box_context_ = nullptr;
  uint32_t box_stamp_ = 1;
};

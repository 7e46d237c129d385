// The work tables of a cut (and, at its own sizes, of a pick): the regions
// as groups of boundary records, the elements they mark, the pending
// polygon's vertices, and the pieces and crossing parameters of the one
// element being clipped.
//
// Records 1-300 and marked elements 1-400 stand in fixed tables; records
// 301-885 go on the record page and elements 401-16784 on two element pages
// of 8192, taken at first use and given back when the store is cleared.
// Every table refuses an add beyond its capacity and then changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "drawlib/cutgeometry/cut_piece.h"
#include "toolframe/geometry/plane.h"
#include "tools/cut/cut_params.h"
#include "tools/cut/cut_region.h"

struct CutStoreSizes {
  int groups;
  int records;
  int elements;
  int vertices;
};
inline constexpr CutStoreSizes kCutStoreSizes{256, 885, 16784, 100};
inline constexpr CutStoreSizes kPickStoreSizes{1024, 885, 16784, 1000};

class CutWorkStore {
 public:
  static constexpr int kFixedRecords = 300;
  static constexpr int kRecordPage = 585;
  static constexpr int kFixedElements = 400;
  static constexpr int kElementPage = 8192;

  // Capacities beyond what the fixed tables and pages hold are cut to them.
  explicit CutWorkStore(const CutStoreSizes& sizes = kCutStoreSizes);
  const CutStoreSizes& sizes() const { return sizes_; }

  // --- regions (groups and records count from 1) -----------------------------
  // Stores the record; with `new_group` it opens a group. False, with
  // nothing changed, when the record or group table is full or there is no
  // group to add to.
  bool AddRecord(bool new_group, const CutRegion& record);
  // Opens a group without a record (a pick of single elements makes one).
  // False when the group table is full.
  bool OpenGroup();
  // Record j of group g; false for a group or record that is not there.
  bool ReadRecord(int group, int j, CutRegion* out) const;
  bool RewriteRecord(int group, int j, const CutRegion& record);
  // Record n of the whole table (1..RecordCount()).
  const CutRegion& Record(int n) const;
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  int RecordCount() const { return record_count_; }
  const CutRegionGroup& Group(int group) const { return groups_[group - 1]; }
  // Takes the newest region off: its records and its marked elements.
  void RemoveLastGroup();
  // Empties the region and element tables and gives the pages back.
  void Clear();
  // Whether the element is the outline of a record: such an element is
  // never marked nor clipped.
  bool IsOutline(int32_t element) const;

  // --- marked elements (indices from 1) --------------------------------------
  // With `new_group` the current group's run of the list starts here. A
  // number an earlier group holds is skipped and counts as success; the
  // 16785th number (or the store's capacity + 1) is refused with the counts
  // unchanged. False also when no group is open.
  bool AddElement(bool new_group, int32_t element);
  int32_t Element(int index) const;
  int ElementCount() const { return element_count_; }

  // --- pages -----------------------------------------------------------------
  bool RecordPageTaken() const { return record_page_ != nullptr; }
  bool ElementPagesTaken() const { return element_pages_[0] != nullptr; }
  // Where a record or a marked element stands: 0 the fixed table, else the
  // page (record page 1; element pages 1 and 2).
  static int RecordPageOf(int record) { return record > kFixedRecords ? 1 : 0; }
  static int ElementPageOf(int index) {
    return index <= kFixedElements ? 0 : index <= kFixedElements + kElementPage ? 1 : 2;
  }

  // --- the pending polygon's vertices (from 1) --------------------------------
  void ClearVertices() { vertices_.clear(); }
  bool AppendVertex(double x, double y);
  void DropLastVertex() {
    if (!vertices_.empty()) vertices_.pop_back();
  }
  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  MathPt Vertex(int i) const { return vertices_[i - 1]; }

  // --- pieces of the element being clipped (from 0) ---------------------------
  void ClearPieces() { pieces_.clear(); }
  // False when memory for it cannot be had.
  bool AppendPiece(const CutStoredPiece& piece);
  int PieceCount() const { return static_cast<int>(pieces_.size()); }
  const CutStoredPiece& Piece(int i) const { return pieces_[i]; }
  CutStoredPiece& Piece(int i) { return pieces_[i]; }

  CutParamList& Params() { return params_; }

 private:
  CutRegion* RecordSlot(int n);
  int32_t* ElementSlot(int index);
  void ForgetElement(int index);

  CutStoreSizes sizes_;
  std::vector<CutRegionGroup> groups_;
  int record_count_ = 0;
  std::array<CutRegion, kFixedRecords> records_{};
  std::unique_ptr<CutRegion[]> record_page_;
  int element_count_ = 0;
  std::array<int32_t, kFixedElements> elements_{};
  std::unique_ptr<int32_t[]> element_pages_[2];
  // Element number -> its first index in the list: whether an earlier group
  // holds a number, without a scan of the list.
  std::unordered_map<int32_t, int> first_index_;
  std::vector<MathPt> vertices_;
  std::vector<CutStoredPiece> pieces_;
  CutParamList params_;
};

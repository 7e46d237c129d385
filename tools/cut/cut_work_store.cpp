/*
 * Holds the tables of a cut: region records and groups, the marked element numbers, the pending
 * polygon's vertices and the pieces of the element being clipped. Records and elements sit in
 * fixed arrays first and move to pages taken at the first write beyond them. Groups are only
 * appended, and only the newest group receives records and elements, so each group owns one
 * contiguous run of each numbered table. A map from each number to its first index lets AddElement
 * skip numbers an earlier group holds. RemoveLastGroup undoes those map entries together with the
 * counts.
 */
#include "tools/cut/cut_work_store.h"

#include <algorithm>
#include <new>

namespace {

int Clamp(int want, int most) { return std::max(0, std::min(want, most)); }

}  // namespace

// Groups are capped at 32767 because the group fields are int16_t. Records are capped at 300 + 585
// = 885 and elements at 400 + 2 × 8192 = 16784, so no index runs past a page.
CutWorkStore::CutWorkStore(const CutStoreSizes& sizes)
    : sizes_{Clamp(sizes.groups, 32767), Clamp(sizes.records, kFixedRecords + kRecordPage),
             Clamp(sizes.elements, kFixedElements + 2 * kElementPage), Clamp(sizes.vertices, 1 << 20)} {
  groups_.reserve(sizes_.groups);
  vertices_.reserve(sizes_.vertices);
  pieces_.reserve(256);
}

CutRegion* CutWorkStore::RecordSlot(int n) {
  // Numbers 1..300 use the fixed array, and 301 lands in page slot 0. The const Record below reads
  // the page without taking it, so it relies on a write having taken the page first.
  if (n <= kFixedRecords) return &records_[n - 1];
  if (!record_page_) record_page_ = std::make_unique<CutRegion[]>(kRecordPage);
  return &record_page_[n - kFixedRecords - 1];
}

const CutRegion& CutWorkStore::Record(int n) const {
  if (n <= kFixedRecords) return records_[n - 1];
  return record_page_[n - kFixedRecords - 1];
}

bool CutWorkStore::OpenGroup() {
  if (GroupCount() >= sizes_.groups) return false;
  CutRegionGroup g;
  g.first_record = static_cast<int16_t>(record_count_ + 1);
  g.first_element = static_cast<int16_t>(element_count_ + 1);
  groups_.push_back(g);
  return true;
}

bool CutWorkStore::AddRecord(bool new_group, const CutRegion& record) {
  // Both capacity checks come before OpenGroup and the write, so a refused add leaves groups and
  // counts as they were.
  if (record_count_ >= sizes_.records) return false;
  if (new_group ? GroupCount() >= sizes_.groups : groups_.empty()) return false;
  if (new_group) OpenGroup();
  *RecordSlot(record_count_ + 1) = record;
  ++record_count_;
  ++groups_.back().record_count;
  return true;
}

bool CutWorkStore::ReadRecord(int group, int j, CutRegion* out) const {
  if (group < 1 || group > GroupCount() || j < 1 || j > groups_[group - 1].record_count) return false;
  *out = Record(groups_[group - 1].first_record + j - 1);
  return true;
}

bool CutWorkStore::RewriteRecord(int group, int j, const CutRegion& record) {
  if (group < 1 || group > GroupCount() || j < 1 || j > groups_[group - 1].record_count) return false;
  *RecordSlot(groups_[group - 1].first_record + j - 1) = record;
  return true;
}

void CutWorkStore::ForgetElement(int index) {
  auto it = first_index_.find(Element(index));
  // Only an entry that points at this very index is erased, so a number that an earlier group
  // added first stays in the map.
  if (it != first_index_.end() && it->second == index) first_index_.erase(it);
}

void CutWorkStore::RemoveLastGroup() {
  if (groups_.empty()) return;
  const CutRegionGroup g = groups_.back();
  for (int i = element_count_; i >= g.first_element; --i) ForgetElement(i);
  record_count_ = g.first_record - 1;
  // A group with no elements has first_element = count + 1, and min keeps element_count_ from
  // growing in that case.
  element_count_ = std::min<int>(element_count_, g.first_element - 1);
  groups_.pop_back();
}

void CutWorkStore::Clear() {
  groups_.clear();
  record_count_ = 0;
  element_count_ = 0;
  first_index_.clear();
  // Vertices, pieces and params are left as they are.
  record_page_.reset();
  element_pages_[0].reset();
  element_pages_[1].reset();
}

bool CutWorkStore::IsOutline(int32_t element) const {
  // Outline 0 means no outline has been drawn yet, so 0 and negative numbers never match.
  if (element <= 0) return false;
  for (int n = 1; n <= record_count_; ++n)
    if (Record(n).outline == element) return true;
  return false;
}

int32_t* CutWorkStore::ElementSlot(int index) {
  if (index <= kFixedElements) return &elements_[index - 1];
  if (!element_pages_[0]) {
    // Both pages at once, as the tables have always taken them.
    element_pages_[0] = std::make_unique<int32_t[]>(kElementPage);
    element_pages_[1] = std::make_unique<int32_t[]>(kElementPage);
  }
  int at = index - kFixedElements - 1;
  // Index 401 maps to page 0 slot 0, and index 8593 maps to page 1 slot 0.
  return &element_pages_[at / kElementPage][at % kElementPage];
}

int32_t CutWorkStore::Element(int index) const {
  if (index <= kFixedElements) return elements_[index - 1];
  int at = index - kFixedElements - 1;
  return element_pages_[at / kElementPage][at % kElementPage];
}

bool CutWorkStore::AddElement(bool new_group, int32_t element) {
  if (groups_.empty()) return false;
  CutRegionGroup& g = groups_.back();
  if (new_group) {
    g.first_element = static_cast<int16_t>(element_count_ + 1);
    g.element_count = 0;
  }
  auto held = first_index_.find(element);
  // This check comes before the capacity test, so a number an earlier group holds still succeeds
  // when the list is full. A number already in the current run is appended again, and its map
  // entry keeps the first index.
  if (held != first_index_.end() && held->second < g.first_element) return true;
  if (element_count_ >= sizes_.elements) return false;
  ++element_count_;
  ++g.element_count;
  *ElementSlot(element_count_) = element;
  if (held == first_index_.end()) first_index_.emplace(element, element_count_);
  return true;
}

bool CutWorkStore::AppendVertex(double x, double y) {
  if (VertexCount() >= sizes_.vertices) return false;
  vertices_.push_back(MathPt{x, y});
  return true;
}

bool CutWorkStore::AppendPiece(const CutStoredPiece& piece) {
  // push_back leaves the vector unchanged when it throws, so a refusal keeps the earlier pieces.
  try {
    pieces_.push_back(piece);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A job: its sheet records in order, owned here and registered with the
// link registry (sheet_links.h) so VekSheet_Next walks them. The job pipe
// builds one per received job; the reservation list owns it once queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolframe/printsheet/sheet_record.h"

class VekSheetJob {
 public:
  VekSheetJob() = default;
  ~VekSheetJob();
  VekSheetJob(const VekSheetJob&) = delete;
  VekSheetJob& operator=(const VekSheetJob&) = delete;

  // Appends a zero-filled record behind the last one (O(1)) and returns it.
  VekSheetRecord* AddSheet();
  // Appends a copy of `record`; its link bytes are cleared.
  VekSheetRecord* AddSheet(const VekSheetRecord& record);

  size_t Count() const { return sheets_.size(); }
  // Null for an empty job or an index beyond it.
  VekSheetRecord* First() const { return Sheet(0); }
  VekSheetRecord* Sheet(size_t index) const {
    return index < sheets_.size() ? sheets_[index].get() : nullptr;
  }

  // Number of the job's save file ("<number>.CTL"); 0 while it has none.
  long number = 0;
  // Bytes of the job's received files, summed without overflow.
  uint64_t byte_total = 0;
  // Already counted against the reservation list's limit (the reception
  // reserved its place before acknowledging it).
  bool counted = false;

 private:
  std::vector<std::unique_ptr<VekSheetRecord>> sheets_;
};

// The byte total as the first record stores it (u32 at 1557): saturated.
uint32_t VekSheetJob_StoredTotal(uint64_t total);

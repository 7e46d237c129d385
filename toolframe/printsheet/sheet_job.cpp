/*
 * Keeps a job's records and the link registry in step: each record is zero-filled, appended and
 * linked behind the last one, and the destructor unlinks every record before the vector frees
 * them.
 */
#include "toolframe/printsheet/sheet_job.h"

#include <cstring>

#include "toolframe/printsheet/sheet_links.h"

VekSheetJob::~VekSheetJob() {
  for (auto& sheet : sheets_) VekSheet_Unlink(sheet.get());
}

VekSheetRecord* VekSheetJob::AddSheet() {
  auto sheet = std::make_unique<VekSheetRecord>();
  std::memset(sheet.get(), 0, sizeof(VekSheetRecord));
  VekSheetRecord* previous = sheets_.empty() ? nullptr : sheets_.back().get();
  sheets_.push_back(std::move(sheet));
  VekSheet_LinkAfter(previous, sheets_.back().get());
  return sheets_.back().get();
}

VekSheetRecord* VekSheetJob::AddSheet(const VekSheetRecord& record) {
  VekSheetRecord* sheet = AddSheet();
  std::memcpy(sheet, &record, sizeof record);
  // The memcpy also copied the source's link bytes, so they are cleared to keep a record's own
  // link bytes 0.
  VekSheet_ClearLink(sheet);
  return sheet;
}

uint32_t VekSheetJob_StoredTotal(uint64_t total) {
  return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

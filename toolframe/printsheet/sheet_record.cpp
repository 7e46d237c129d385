/*
 * Reads and writes single fields of the packed sheet record and queue node by value. A null record
 * or node reads as 0 or the empty text, and writes to it do nothing. Text fields go through
 * FixedText with the field's own size as the capacity, so a read is bounded by its field.
 */
#include "toolframe/printsheet/sheet_record.h"

#include <cstring>

#include "toolframe/printsheet/fixed_text.h"

int VekSheet_Kind(const VekSheetRecord* record) { return record ? record->print.output_code : 0; }

int VekSheet_MachineId(const VekSheetRecord* record) { return record ? record->print.machine_id : 0; }

int VekSheet_Origin(const VekSheetRecord* record) {
  if (!record) return 0;
  int8_t origin;
  // Copied out as a signed byte so that server origins come back negative, e.g. the byte 0xFD
  // gives -3.
  std::memcpy(&origin, reinterpret_cast<const uint8_t*>(record) + 2948, 1);
  return origin;
}

uint32_t VekSheet_ReceivedBytes(const VekSheetRecord* record) {
  return record ? record->print.received_bytes : 0;
}

void VekSheet_SetReceivedBytes(VekSheetRecord* record, uint32_t bytes) {
  if (record) record->print.received_bytes = bytes;
}

namespace {
// A missing field (null owner) reads as the empty text.
size_t getText(const char* field, size_t capacity, char* out, size_t out_size) {
  // Capacity 1 holds only the zero, so out receives an empty text.
  if (!field) return FixedText_Get("", 1, out, out_size);
  return FixedText_Get(field, capacity, out, out_size);
}
}  // namespace

size_t VekSheet_DrawingPath(const VekSheetRecord* r, char* out, size_t out_size) {
  // sizeof is not evaluated, so naming r->drawing_path is valid even when r is null.
  return getText(r ? r->drawing_path : nullptr, sizeof r->drawing_path, out, out_size);
}

size_t VekSheet_SheetName(const VekSheetRecord* r, char* out, size_t out_size) {
  return getText(r ? r->sheet_name : nullptr, sizeof r->sheet_name, out, out_size);
}

size_t VekQueueNode_PsPath(const VekQueueNode* n, char* out, size_t out_size) {
  return getText(n ? n->ps_path : nullptr, sizeof n->ps_path, out, out_size);
}

size_t VekQueueNode_Display(const VekQueueNode* n, char* out, size_t out_size) {
  return getText(n ? n->display : nullptr, sizeof n->display, out, out_size);
}

void VekSheet_SetDrawingPath(VekSheetRecord* record, const char* path) {
  if (record) FixedText_Put(record->drawing_path, sizeof record->drawing_path, path);
}

void VekSheet_SetSheetName(VekSheetRecord* record, const char* name) {
  if (record) FixedText_Put(record->sheet_name, sizeof record->sheet_name, name);
}

void VekSheet_ClearLink(VekSheetRecord* record) {
  if (record) std::memset(record->link, 0, sizeof record->link);
}

// Only the three 4-byte address fields are zeroed; state, texts, job size and the reserved bytes
// are left as they are.
void VekQueueNode_ClearLinks(VekQueueNode* node) {
  if (!node) return;
  std::memset(node->record_address, 0, sizeof node->record_address);
  std::memset(node->next_sheet, 0, sizeof node->next_sheet);
  std::memset(node->next_job, 0, sizeof node->next_job);
}

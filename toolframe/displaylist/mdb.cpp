// The monitor display list of the process and the database client's seam to
// it: the client hands over what its requests on the monitor drawing stored,
// and the list keeps it for the renderer.
#include "toolframe/displaylist/mdb.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "toolframe/db_display.h"

namespace {

std::unique_ptr<DisplayList> g_list;

// The client's operations, each one call of the list.
void SetPrmOp(int32_t element, const uint8_t* data, int length) { SETPRM(element, data, length); }

// Stages the attribute in the layout DisplayList::SetAtr reads: the kind as a 16-bit value in the
// first two bytes, then the request's values. Example: if max_staged is 75, a 100-byte value run
// keeps its first 73 bytes and stages 75 in all.
void SetAtrOp(int16_t number, int kind, const uint8_t* values, int length) {
  // Staged as the list takes it: the kind, then the request's argument bytes,
  // of which no more than a node holds.
  uint8_t staged[kDlMonitorCapacity.max_staged] = {};
  // A negative length, or missing values for a positive length, stages nothing, so the attribute
  // stored under the number stays as it was.
  if (length < 0 || (length > 0 && !values)) return;
  // Two bytes of the staging area are taken by the kind, so at most max_staged - 2 value bytes fit
  // after it.
  const int kept = std::min(length, kDlMonitorCapacity.max_staged - 2);
  const int16_t kind16 = static_cast<int16_t>(kind);
  std::memcpy(staged, &kind16, 2);
  if (kept > 0) std::memcpy(staged + 2, values, static_cast<size_t>(kept));
  MDB_SETATR(number, staged, 2 + kept);
}

void DelPrmOp(int32_t element) { DELPRM(element); }
void SetPrmClrOp(int32_t element, int32_t colour) { SETPRMCLR(element, colour); }

// The field order follows DbDisplayOps. MDB_Free compares the installed table's address with this
// one, so it removes only this table.
const DbDisplayOps kMonitorOps = {SetPrmOp, SetAtrOp, DelPrmOp, SetPrmClrOp};

}  // namespace

int MDB_Init() {
  // A second call keeps the existing list and its contents, returns 1 and installs nothing again.
  if (g_list) return 1;
  // With nothrow new, a failed allocation gives null and the function returns 0. The client's
  // operations are then never installed, so no request is routed to a list that does not exist.
  g_list.reset(new (std::nothrow) DisplayList(kDlMonitorCapacity));
  if (!g_list) return 0;
  DbDisplay_SetOps(&kMonitorOps);
  return 1;
}

void MDB_Free() {
  // Operations installed by someone else since MDB_Init are left in place. Ours are removed before
  // the list is freed, and every MDB_* call also checks g_list, so later requests return 0.
  if (DbDisplay_Ops() == &kMonitorOps) DbDisplay_SetOps(nullptr);
  g_list.reset();
}

DisplayList* MDB_List() { return g_list.get(); }

// Without a list this does nothing: MDB_Init must have succeeded for the list to become active.
void MDB_ResetPrmList(int mirror) {
  if (g_list) g_list->Reset(mirror);
}

void MDB_FreePrmList() {
  if (g_list) g_list->FreeElements();
}

int MDB_IsActive(const char*, int) { return MDB_GetActive(); }
// True only while a list exists and its active flag is set, so it reads 0 both before MDB_Init and
// after MDB_FreePrmList.
int MDB_GetActive() { return g_list && g_list->active() ? 1 : 0; }
int MDB_GetMirror() { return g_list ? g_list->mirror() : 0; }
int MDB_OutOfMemory() { return g_list && g_list->out_of_memory() ? 1 : 0; }

int SETPRM(int32_t element, const uint8_t* data, int32_t length) {
  return g_list ? g_list->SetPrm(element, data, length) : 0;
}
int DELPRM(int32_t element) { return g_list ? g_list->DelPrm(element) : 0; }
int SETPRMCLR(int32_t element, int32_t colour) { return g_list ? g_list->SetPrmClr(element, colour) : 0; }
int SETALLPRMCLR(int32_t colour) { return g_list ? g_list->SetAllPrmClr(colour) : 0; }
int MDB_AddPrmData(const uint8_t* data, int32_t length) { return g_list ? g_list->AddPrmData(data, length) : 0; }
int MDB_AppendPrm(int32_t element) { return g_list ? g_list->AppendPrm(element) : 0; }
const DlNode* MDB_GetPrmHead() { return g_list ? g_list->First() : nullptr; }
const DlNode* MDB_GetPrmNext(const DlNode* node) { return g_list ? g_list->Next(node) : nullptr; }
const DlNode* MDB_FindPrm(int32_t element) { return g_list ? g_list->Find(element) : nullptr; }

// Each forwarding call returns 0 or null when there is no list, the same as an inactive list
// refusing the request.
int MDB_SETATR(int16_t number, const uint8_t* staged, int32_t length) {
  return g_list ? g_list->SetAtr(number, staged, length) : 0;
}
const DlAttr* MDB_FindAtr(int16_t number) { return g_list ? g_list->FindAtr(number) : nullptr; }
const DlAttr* MDB_PutAtrPoint(int16_t number, int16_t pen, const DlPen& pen_record) {
  return g_list ? g_list->PutAtrPoint(number, pen, pen_record) : nullptr;
}
const DlAttr* MDB_PutAtrLine(int16_t number, int16_t pen, int16_t line_kind, const double values[3],
                             const DlPen& pen_record) {
  return g_list ? g_list->PutAtrLine(number, pen, line_kind, values, pen_record) : nullptr;
}
const DlAttr* MDB_PutAtrFace(int16_t number, int16_t colour, int16_t pattern, const DlPen& paint_record) {
  return g_list ? g_list->PutAtrFace(number, colour, pattern, paint_record) : nullptr;
}
const DlAttr* MDB_PutAtrText(int16_t number, int16_t pen, int16_t font, double height, const DlPen& pen_record,
                             const char* face, int32_t extra) {
  return g_list ? g_list->PutAtrText(number, pen, font, height, pen_record, face, extra) : nullptr;
}
const DlAttr* MDB_PutAtrMark(int16_t number, int16_t pen, int16_t mark_kind, double size, const DlPen& pen_record) {
  return g_list ? g_list->PutAtrMark(number, pen, mark_kind, size, pen_record) : nullptr;
}
const DlAttr* MDB_PutAtrArrow(int16_t number, int16_t arrow_kind, int16_t end_code, double size) {
  return g_list ? g_list->PutAtrArrow(number, arrow_kind, end_code, size) : nullptr;
}

/*
 * Keeps up to four print conditions inside a drawing database and reads them back. Storing opens
 * the drawing through one of two routes that StoredSet makes alike, and reads the slots already
 * there. SheetInfo_Place then puts the new condition first, slot 1 is converted to the version-200
 * layout, and every slot is written back. Reading gives each condition the drawing's extents and
 * rebinds it to its own machine.
 */
#include "docprint/docjob/sheet_info.h"

#include <cstring>

#include "maker/devinfo/devinfo.h"
#include "platform/kernel/modules.h"
#include "spooler/pinfo/pinfo_reader.h"
#include "spooler/pinfo/pinfo_sheet.h"
#include "spooler/spinfo/spinfo.h"
#include "toolframe/dbcal.h"
#include "toolframe/printsheet/sheet_versions.h"

namespace {

constexpr int kConditionSize = 2048;
constexpr int kFrontEndMid = 12001;
constexpr int kClassForFrontEnd = 8026;

// The four calls a store makes, through the library or the manager.
struct StoredSet {
  using OpenFn = int (*)(DBCB*, const char*, int32_t);
  using DbcbFn = int (*)(DBCB*);
  using PartFn = int (*)(DBCB*, int16_t, int, void*, int32_t);
  using WriteFn = int (*)(DBCB*, int16_t, int, const void*, int32_t);
  OpenFn open = nullptr;
  DbcbFn close = nullptr;
  DbcbFn check = nullptr;
  PartFn read = nullptr;
  DbcbFn begin = nullptr;
  WriteFn write = nullptr;
  // Nonzero only on the library route, so only that route frees a library on its way out.
  HMODULE library = 0;
};

int managerOpen(DBCB* dbcb, const char* path, int32_t) { return DB_OPEN(dbcb, path); }

// The manager route sends requests 971..974 as the library's own entries
// send them, so both routes reach the drawing alike.
StoredSet managerSet() {
  StoredSet s;
  s.open = &managerOpen;
  s.close = &DB_CLOSE;
  s.check = &Q2sPInfo_PRTJKN_CHKREP;
  s.read = &Q2sPInfo_PRTJKN_INFREP;
  s.begin = &Q2sPInfo_PRTJKN_CHKDEF;
  s.write = &Q2sPInfo_PRTJKN_INFDEF;
  return s;
}

bool librarySet(StoredSet* s) {
  s->library = LoadLibraryA(kVekPInfoLibrary);
  if (!s->library) return false;
  s->open = reinterpret_cast<StoredSet::OpenFn>(GetProcAddress(s->library, "Q2sPInfo_DB_OPEN_LONG"));
  s->close = reinterpret_cast<StoredSet::DbcbFn>(GetProcAddress(s->library, "Q2sPInfo_DB_CLOSE"));
  s->check = reinterpret_cast<StoredSet::DbcbFn>(GetProcAddress(s->library, "Q2sPInfo_PRTJKN_CHKREP"));
  s->read = reinterpret_cast<StoredSet::PartFn>(GetProcAddress(s->library, "Q2sPInfo_PRTJKN_INFREP"));
  s->begin = reinterpret_cast<StoredSet::DbcbFn>(GetProcAddress(s->library, "Q2sPInfo_PRTJKN_CHKDEF"));
  s->write = reinterpret_cast<StoredSet::WriteFn>(GetProcAddress(s->library, "Q2sPInfo_PRTJKN_INFDEF"));
  // All six entries are needed. When any is missing, the library is freed and the field cleared,
  // which leaves the caller nothing to free.
  if (s->open && s->close && s->check && s->read && s->begin && s->write) return true;
  FreeLibrary(s->library);
  s->library = 0;
  return false;
}

int deviceClassOf(const VekPrintCondition& c) { return DevInf_GetSeleaseMID(c.machine_id); }

}  // namespace

void SheetInfo_Place(VekPrintCondition slots[kSheetInfoSlots], int* count, const VekPrintCondition& fresh,
                     const std::function<int(const VekPrintCondition&)>& device_class) {
  const int fresh_class = device_class(fresh);
  int match = -1;
  for (int i = 0; i < *count; ++i) {
    if (device_class(slots[i]) == fresh_class) {
      match = i;
      break;
    }
  }
  // Slots move down one from the match, or from the last slot, walking backwards so that no slot
  // is overwritten before it is copied. Example: classes [A, B, C] with a fresh B give [fresh, A,
  // C] and the count stays 3. A fresh D gives [fresh, A, B, C] with count 4.
  const int last = match >= 0 ? match : kSheetInfoSlots - 1;
  for (int i = last; i > 0; --i) std::memcpy(&slots[i], &slots[i - 1], sizeof slots[i]);
  std::memcpy(&slots[0], &fresh, sizeof fresh);
  if (match < 0 && *count < kSheetInfoSlots) ++*count;
}

int SheetInfo_Store(const char* drawing, const VekPrintCondition* condition) {
  if (!drawing || !condition) return 0;
  StoredSet set;
  if (VekPInfo_QueryUseThis(drawing)) {
    if (!librarySet(&set)) return 0;
  } else {
    set = managerSet();
  }
  DBCB dbcb{};
  if (set.open(&dbcb, drawing, 0) != 0) {
    if (set.library) FreeLibrary(set.library);
    return 0;
  }
  VekPrintCondition slots[kSheetInfoSlots] = {};
  int count = 0;
  // Slots are read only while the read succeeds and carries a machine id, so count is the run of
  // valid slots from slot 1. Without a stored set it stays 0.
  if (set.check(&dbcb)) {
    for (int n = 1; n <= kSheetInfoSlots; ++n) {
      if (set.read(&dbcb, static_cast<int16_t>(n), 0, &slots[n - 1], kConditionSize) != 0) break;
      if (slots[n - 1].machine_id < 1) break;
      count = n;
    }
  }
  SheetInfo_Place(slots, &count, *condition, deviceClassOf);
  reinterpret_cast<unsigned char*>(&slots[0])[403] = 0;
  VekPrn_PrintSheetToVer200(slots[0].machine_id, &slots[0]);
  // Writing stops at the first failure, which makes the result 0. On this path too the drawing is
  // closed and the library freed.
  bool ok = set.begin(&dbcb) == 0;
  for (int n = 1; ok && n <= count; ++n)
    ok = set.write(&dbcb, static_cast<int16_t>(n), 0, &slots[n - 1], kConditionSize) == 0;
  set.close(&dbcb);
  if (set.library) FreeLibrary(set.library);
  return ok ? 1 : 0;
}

int SheetInfo_ReadAll(const char* drawing, int n, VekPrintCondition* out) {
  VekPInfoReader reader;
  reader.use_library = VekPInfo_QueryUseThis(drawing);
  // A drawing that cannot be opened reads as zero conditions.
  if (VekPInfo_DbOpen(&reader, drawing) != 0) return 0;
  int read = 0;
  if (VekPInfo_PrtJknChkRep(&reader)) {
    // At most the smaller of n and 4 conditions are copied, so out needs that many entries.
    for (int i = 1; i <= n && i <= kSheetInfoSlots; ++i) {
      VekPrintCondition c;
      if (VekPInfo_PrtJknInfRep(&reader, i, 0, &c, kConditionSize) != 0) break;
      if (c.machine_id <= 0) break;
      VekPInfo_SetDrawingSize(drawing, &c);
      std::memcpy(&out[read++], &c, sizeof c);
    }
  }
  VekPInfo_DbClose(&reader);
  // Machines are rebound only after the database is closed.
  for (int i = 0; i < read; ++i) VekPInfo_RebindMachine(drawing, out[i].machine_id, &out[i]);
  return read;
}

int SheetInfo_FindRaster(const char* drawing, VekPrintCondition* out) {
  VekPrintCondition all[kSheetInfoSlots];
  const int count = SheetInfo_ReadAll(drawing, kSheetInfoSlots, all);
  for (int i = 0; i < count; ++i) {
    // Conditions whose check value is not 2 are skipped. The first that passes wins, which is the
    // most recently stored one because the newest is stored first.
    if (DevInf_VekMachine_IdCheckPenRast(all[i].machine_id) != 2) continue;
    std::memcpy(out, &all[i], sizeof all[i]);
    if (deviceClassOf(all[i]) == kClassForFrontEnd) out->machine_id = kFrontEndMid;
    return 1;
  }
  return 0;
}

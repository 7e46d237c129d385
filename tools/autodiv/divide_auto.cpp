#include "tools/autodiv/divide_auto.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"
#include "toolframe/dbcal.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/pdbdb.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "tools/cut/cut_clip.h"
#include "tools/cut/cut_crossings.h"
#include "tools/cut/cut_region.h"
#include "tools/cut/cut_select.h"
#include "tools/cut/cut_work_store.h"
#include "tools/dbops/head_fields.h"
#include "tools/dbops/result_copies.h"
#include "tools/division/div_files.h"
#include "tools/division/transformed_copy.h"

namespace {

// Temporary names beside the final ones: the cut's result of a part, and
// the part's drawing and sheet before their rename.
constexpr char kCutSuffix[] = ".cut~";
constexpr char kNewSuffix[] = ".new~";

struct PartFiles {
  int index = 0;
  std::string drawing, sheet;  // final names
  double width = 0, height = 0;
};

bool SameFile(const std::string& a, const std::string& b) {
  if (strcasecmp(a.c_str(), b.c_str()) == 0) return true;
  uint64_t da = 0, ia = 0, db = 0, ib = 0;
  return Kernel_FileIdentity(a.c_str(), &da, &ia) && Kernel_FileIdentity(b.c_str(), &db, &ib) && da == db &&
         ia == ib;
}

bool Exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A drawing made as the cut makes its result: the source's header data,
// layer 1 and coordinate systems. False when it cannot be opened or set up.
// The result is left held in a session (a request outside one makes a
// connection of its own): the caller ends it.
bool OpenResult(DBCB* result, DBCB* source, const std::string& path) {
  DeleteFile(path.c_str());
  if (DB_OPEN(result, path.c_str()) != 0) return false;
  if (DB_SESSION_BEGIN(result) != 0) return false;
  int head = 0;
  VekDb_DBCBHead_Copy(result, source, &head);
  return head == 0 && VekDb_CopyLayer1(source, result) == 0 && VekDb_CopyCoordSystems(source, result) == 0;
}

// An element the rectangle takes, as it was read for the test: the clip
// works on this read and asks the drawing for nothing more of it.
struct ReadElement {
  int32_t element = 0;
  uint8_t head[kCutHeadBytes] = {};
  std::vector<uint8_t> data;
};

// Clips the elements a batch marks (read[i - 1] is the store's element i)
// into the result; the count written, -1 on failure. The caller holds
// sessions on both drawings.
int ClipBatch(CutWorkStore* store, const std::vector<ReadElement>& read, DBCB* source, DBCB* result, double far,
              CutClipWork* work) {
  int written = 0;
  for (int i = 1; i <= store->ElementCount() && written >= 0; ++i) {
    const ReadElement& r = read[i - 1];
    // The part is a transformed copy of the result, which carries only
    // texts' and symbols' extended values.
    const int n = CutClip_ElementRead(store, source, r.element, r.head, r.data, result, far, work, kCutClipExtTexts);
    written = n < 0 ? -1 : written + n;
  }
  return written;
}

// What lies inside the rectangle (drawing units) cut into the result, in
// batches of what the work store holds. Each element found is read once,
// for the test and the clip alike. The count written, -1 on failure. The
// caller holds both drawings in sessions.
int CutRect(DBCB* source, DBCB* result, const ADivRect& r, double far) {
  const CutRegion region = CutRegion_Rect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  const CutArea area = CutArea_Rect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  std::vector<int32_t> hits;
  for (int32_t e = VekDb_HeadFlag1185(source) == 1 ? DB_SEARCH_REGION_ALT(source, &area)
                                                     : DB_SEARCH_REGION(source, &area);
       e != -1; e = DB_SEARCH_NEXT(source))
    hits.push_back(e);
  CutWorkStore store;
  CutClipWork work;
  std::vector<ReadElement> read;
  ReadElement next;
  int written = store.AddRecord(true, region) ? 0 : -1;
  for (size_t k = 0; k < hits.size() && written >= 0; ++k) {
    const int32_t e = hits[k];
    if (store.IsOutline(e) || !CutClip_ReadHead(source, e, next.head) ||
        !CutSel_BoxHitHead(source, next.head, region))
      continue;
    if (!CutClip_ReadData(source, &next.data)) {
      written = -1;
      break;
    }
    next.element = e;
    const int held = store.ElementCount();
    if (store.AddElement(held == 0, e)) {
      if (store.ElementCount() > held) read.push_back(std::move(next));
      next = ReadElement{};
      continue;
    }
    // The store is full: write what it holds and start it again.
    const int n = ClipBatch(&store, read, source, result, far, &work);
    written = n < 0 ? -1 : written + n;
    store.Clear();
    read.clear();
    if (written >= 0 && (!store.AddRecord(true, region) || !store.AddElement(true, e))) written = -1;
    read.push_back(std::move(next));
    next = ReadElement{};
  }
  if (written >= 0) {
    const int n = ClipBatch(&store, read, source, result, far, &work);
    written = n < 0 ? -1 : written + n;
  }
  return written;
}

// The part's print sheet: the working condition sized to the part, placed
// at the origin unturned at scale 1, the placement committed and fixed.
VekPrintCondition PartSheet(const VekPrintCondition& sheet, double width, double height) {
  VekPrintCondition part = sheet;
  part.extent_x = width;
  part.extent_y = height;
  part.x_offset = part.y_offset = part.angle = 0.0;
  part.x_scale = part.y_scale = 1.0;
  Mtx identity;
  Mtx_Identity(&identity);
  VekPrn_SetTransform(&part, identity.m);
  VekPrn_CommitPlacement(&part);
  part.placement_state = 1;
  return part;
}

class Division {
 public:
  Division(const VekSheetRecord* record, const VekPrintCondition* sheet, const ADivPlan& plan, double x, double y,
           int make_empty)
      : record_(record), sheet_(*sheet), plan_(plan), x_(x), y_(y), make_empty_(make_empty) {}
  ~Division() { DropTemporaries(); }

  int16_t Run() {
    char path[sizeof record_->drawing_path + 1];
    VekSheet_DrawingPath(record_, path, sizeof path);
    drawing_ = path;
    if (!Exists(drawing_) || DB_OPEN(&source_, drawing_.c_str()) != 0) {
      DbgPrt_Printf("VekDraw_divide_auto cannot open [%s]\n", drawing_.c_str());
      return kADivNoDrawing;
    }
    // One connection for every request on the drawing, the searches and
    // reads of all parts.
    if (DB_SESSION_BEGIN(&source_) != 0) {
      DB_CLOSE(&source_);
      DbgPrt_Printf("VekDraw_divide_auto cannot hold [%s]\n", drawing_.c_str());
      return kADivNoDrawing;
    }
    double frame[4] = {};
    DB_GET_HEADRECT_A(&source_, frame);
    far_ = CutGeom_FarDistance(std::max(std::fabs(frame[2] - frame[0]), std::fabs(frame[3] - frame[1])));
    int16_t rc = kADivOk;
    for (int i : plan_.parts) {
      if (!WritePart(i)) {
        rc = kADivWriteFailed;
        break;
      }
    }
    DB_SESSION_END(&source_);
    DB_CLOSE(&source_);
    if (rc != kADivOk) return rc;
    if (produced_.empty()) return kADivNothing;
    return Publish();
  }

 private:
  std::string Temp(const std::string& final_path) const { return final_path + kNewSuffix; }

  // Part i cut, moved to the origin and written with its sheet under
  // temporary names. False on a failure; an empty part left out is no
  // failure.
  bool WritePart(int i) {
    PartFiles f;
    f.index = i;
    f.drawing = VekADiv_PartPath(plan_.folder, plan_.base, 'A', i);
    f.sheet = VekADiv_PartPath(plan_.folder, plan_.base, 'S', i);
    const std::string cut = f.drawing + kCutSuffix, part = Temp(f.drawing), sheet = Temp(f.sheet);
    temporaries_.insert(temporaries_.end(), {cut, part, sheet});
    // The rectangle in drawing units (the placed extent divided by the
    // working condition's scales).
    const ADivRect placed = VekADiv_PartRect(i, plan_.nx, plan_.width, plan_.height, x_, y_, sheet_.mirror);
    const ADivRect r{placed.x0 / sheet_.x_scale, placed.y0 / sheet_.y_scale, placed.x1 / sheet_.x_scale,
                     placed.y1 / sheet_.y_scale};
    f.width = r.x1 - r.x0;
    f.height = r.y1 - r.y0;

    DBCB result{};
    bool ok = OpenResult(&result, &source_, cut);
    const int written = ok ? CutRect(&source_, &result, r, far_) : -1;
    DB_SESSION_END(&result);
    ok = ok && written >= 0;
    if (written == 0 && !make_empty_) {
      DB_CLOSE(&result);
      DeleteFile(cut.c_str());
      return ok;
    }
    DBCB target{};
    DeleteFile(part.c_str());
    bool target_open = false;
    if (ok) {
      target_open = DB_OPEN(&target, part.c_str()) == 0;
      int head = 0;
      if (target_open && DB_SESSION_BEGIN(&target) == 0) {
        VekDb_DBCBHead_Copy(&target, &source_, &head);
        DB_SESSION_END(&target);
      } else {
        head = -1;
      }
      Mtx move;
      Mtx_Compose(&move, -r.x0, -r.y0, 0, 1, 1);
      const double rect[4] = {0, 0, f.width, f.height};
      ok = target_open && head == 0 && VekDb_CopyTransformed(&result, &target, &move) == 0 &&
           DB_PUT_HEADRECT_A(&target, rect) == 0 && DB_PUT_HEADRECT_B(&target, rect) == 0;
    }
    if (target_open) ok = DB_CLOSE(&target) == 0 && ok;
    ok = DB_CLOSE(&result) == 0 && ok;
    DeleteFile(cut.c_str());
    const VekPrintCondition part_sheet = PartSheet(sheet_, f.width, f.height);
    ok = ok && VekPrn_MakePrintSheet(sheet.c_str(), &part_sheet);
    if (!ok) {
      DbgPrt_Printf("VekDraw_divide_auto cannot write part %d [%s]\n", i + 1, f.drawing.c_str());
      return false;
    }
    produced_.push_back(f);
    return true;
  }

  // The renames, the list, and the earlier division's leftovers.
  int16_t Publish() {
    std::vector<DivEndRecord> list;
    for (const PartFiles& f : produced_) {
      if (!MoveFileEx(Temp(f.drawing).c_str(), f.drawing.c_str(), MOVEFILE_REPLACE_EXISTING) ||
          !MoveFileEx(Temp(f.sheet).c_str(), f.sheet.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DbgPrt_Printf("VekDraw_divide_auto cannot rename [%s]\n", f.drawing.c_str());
        return kADivWriteFailed;
      }
      DivEndRecord rec{};
      DivFile_PutPath(rec.drawing, sizeof rec.drawing, f.drawing);
      DivFile_PutPath(rec.print_sheet, sizeof rec.print_sheet, f.sheet);
      rec.width = f.width;
      rec.height = f.height;
      list.push_back(rec);
    }
    if (std::string why = DivEnd_Write(plan_.list, list); !why.empty()) {
      DbgPrt_Printf("VekDraw_divide_auto %s\n", why.c_str());
      return kADivWriteFailed;
    }
    // An earlier division named parts this one does not: they go, but never
    // the drawing just divided, whatever its name.
    for (int i = 0; i < 99; ++i) {
      if (std::any_of(produced_.begin(), produced_.end(), [i](const PartFiles& f) { return f.index == i; }))
        continue;
      for (char letter : {'A', 'S'}) {
        const std::string old = VekADiv_PartPath(plan_.folder, plan_.base, letter, i);
        if (Exists(old) && !SameFile(old, drawing_)) DeleteFile(old.c_str());
      }
    }
    return kADivOk;
  }

  // The division's own files, and what a writer killed while it saved one
  // of them for the division left beside it ("<file>.<pid>-<n>-<n>.new~"):
  // nothing else writes those names, and a writer still running keeps its own.
  void DropTemporaries() {
    for (const std::string& t : temporaries_) {
      DeleteFile(t.c_str());
      DropOrphanedWrites(t);
    }
  }

  static void DropOrphanedWrites(const std::string& file) {
    WIN32_FIND_DATA found{};
    HANDLE search = FindFirstFile((file + ".*.new~").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    const size_t name_start = Path_NameStart(file);
    const std::string folder = file.substr(0, name_start), stem = file.substr(name_start) + ".";
    do {
      const std::string name = found.cFileName;
      if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
      char* end = nullptr;
      const unsigned long pid = std::strtoul(name.c_str() + stem.size(), &end, 10);
      if (pid == 0 || *end != '-' || Kernel_ProcessStartTime(static_cast<DWORD>(pid)) != 0) continue;
      DeleteFile((folder + name).c_str());
    } while (FindNextFile(search, &found));
    FindClose(search);
  }

  const VekSheetRecord* record_;
  VekPrintCondition sheet_;
  const ADivPlan& plan_;
  double x_, y_;
  int make_empty_;
  std::string drawing_;
  DBCB source_{};
  double far_ = 0;
  std::vector<PartFiles> produced_;
  std::vector<std::string> temporaries_;
};

}  // namespace

int VekADiv_Plan(const VekSheetRecord* record, const VekPrintCondition* sheet, double x, double y, uint32_t selection,
                 ADivPlan* plan) {
  if (!(x > kADivMinSize) || !(y > kADivMinSize)) return kADivBadSize;
  plan->width = sheet->extent_x * sheet->x_scale;
  plan->height = sheet->extent_y * sheet->y_scale;
  int64_t nx = 0, ny = 0;
  VekADiv_CountParts(plan->width, plan->height, x, y, &nx, &ny);
  // Scales that are not above 0 leave no drawing units to cut in.
  if (!(sheet->x_scale > 0) || !(sheet->y_scale > 0) || nx < 1 || nx > kADivMaxPerDirection || ny < 1 ||
      ny > kADivMaxPerDirection || nx * ny > kADivMaxParts)
    return kADivBadCounts;
  plan->nx = static_cast<int>(nx);
  plan->ny = static_cast<int>(ny);
  plan->parts.clear();
  for (int i = 0; i < plan->nx * plan->ny; ++i)
    if (selection & (uint32_t{1} << i)) plan->parts.push_back(i);
  if (plan->parts.empty()) return kADivNothing;

  char folder[MAX_PATH] = "";
  if (!VekIni_GetTmp100Dir(VekSheet_MachineId(record), folder) || !folder[0]) return kADivNoFolder;
  char drawing_path[sizeof record->drawing_path + 1];
  VekSheet_DrawingPath(record, drawing_path, sizeof drawing_path);
  plan->folder = folder;
  plan->base = VekADiv_BaseName(drawing_path);
  plan->list = plan->folder + "\\" + plan->base + ".ADV";
  // Every name must fit its list field whole and none may be the drawing.
  std::vector<std::pair<std::string, size_t>> names{{plan->list, sizeof(DivEndRecord::drawing)}};
  for (int i : plan->parts) {
    names.emplace_back(VekADiv_PartPath(plan->folder, plan->base, 'A', i), sizeof(DivEndRecord::drawing));
    names.emplace_back(VekADiv_PartPath(plan->folder, plan->base, 'S', i), sizeof(DivEndRecord::print_sheet));
  }
  for (const auto& [name, field] : names)
    if (name.size() + 1 > field || SameFile(name, drawing_path)) return kADivBadPath;
  return kADivOk;
}

void VekDraw_divide_auto(const VekSheetRecord* record, const VekPrintCondition* sheet, double x, double y,
                         uint32_t selection, int make_empty, int16_t* result) {
  int16_t rc = kADivBadSize;
  ADivPlan plan;
  if (record && sheet) {
    rc = static_cast<int16_t>(VekADiv_Plan(record, sheet, x, y, selection, &plan));
    if (rc == kADivOk) rc = Division(record, sheet, plan, x, y, make_empty).Run();
  }
  if (result) *result = rc;
}

/*
 * Reads the parameter file, checks its division table and print sheet, and names every part's
 * drawing and print sheet beside the end list before anything is opened. It then opens the source
 * drawing and, part by part, scales the placed polygon into drawing units. CutPart copies what the
 * polygon covers into a new part drawing. A print sheet sized to that part follows, and a record
 * is added to the end list. Any failure once writing has begun deletes every part file written so
 * far. The end list is written only after all parts succeed.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "outside/veklseat/lseat_cut.h"
#include "platform/kernel/files.h"
#include "toolframe/dbcal.h"
#include "toolframe/path_base_name.h"
#include "toolframe/pdbdb.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "tools/cut/cut_clip.h"
#include "tools/cut/cut_crossings.h"
#include "tools/cut/cut_region.h"
#include "tools/cut/cut_select.h"
#include "tools/cut/cut_work_store.h"
#include "tools/dbops/head_fields.h"
#include "tools/dbops/result_copies.h"
#include "tools/dbops/manager_watch.h"
#include "tools/frame/tool_helpers.h"

namespace {

// The paths of one part: its drawing and its print sheet.
struct PartFiles {
  std::string drawing, sheet;
};

// The source's elements that one polygon region takes, clipped into the
// part drawing, which is then moved so its outline's box starts at 0, 0.
// False when the part cannot be written.
bool CutPart(DBCB* source, const std::string& path, const std::vector<double>& xy, double far, double* w,
             double* h) {
  // Any file already at the path is removed before the part drawing is opened.
  DeleteFile(path.c_str());
  DBCB part{};
  if (DB_OPEN(&part, path.c_str()) != 0) return false;
  int head = 0;
  VekDb_DBCBHead_Copy(&part, source, &head);
  // The part is usable only if the header, the layer and the coordinate systems all copied; the
  // header copy reports through head.
  bool ok = head == 0 && VekDb_CopyLayer1(source, &part) == 0 && VekDb_CopyCoordSystems(source, &part) == 0;
  CutWorkStore store;
  // The bounds start at opposite extremes so the first point sets them; with no points they stay
  // as they are and no edge is stored.
  double x1 = DBL_MAX, y1 = DBL_MAX, x2 = -DBL_MAX, y2 = -DBL_MAX;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; ok && i < n; ++i) {
    // Each edge runs from point i to the next, and the last wraps to the first: with four points,
    // i = 3 pairs point 3 with point 0.
    const double ax = xy[2 * i], ay = xy[2 * i + 1], bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
    // The first argument is true only for the first edge.
    ok = store.AddRecord(i == 0, CutRegion_Edge(ax, ay, bx, by));
    x1 = std::min(x1, ax);
    y1 = std::min(y1, ay);
    x2 = std::max(x2, ax);
    y2 = std::max(y2, ay);
  }
  if (ok) {
    // The region search only covers the polygon's bounding box; the exact polygon test is done per
    // element below.
    const CutArea area = CutArea_Rect(x1, y1, x2 - x1, y2 - y1);
    std::vector<int32_t> hits;
    // The header flag chooses between the two region searches; either is walked with
    // DB_SEARCH_NEXT until it returns -1.
    for (int32_t e = VekDb_HeadFlag1185(source) == 1 ? DB_SEARCH_REGION_ALT(source, &area)
                                                       : DB_SEARCH_REGION(source, &area);
         e != -1; e = DB_SEARCH_NEXT(source))
      hits.push_back(e);
    int taken = 0;
    for (int32_t e : hits)
      if (CutSel_PolygonHit(store, source, e, far)) ok = ok && store.AddElement(taken++ == 0, e);
    if (ok && taken > 0 && DB_SESSION_BEGIN(source) == 0) {
      if (DB_SESSION_BEGIN(&part) == 0) {
        CutClipWork work;
        // Stored elements are 1-based and are clipped from the last to the first; the first
        // failure stops the loop.
        for (int i = store.ElementCount(); i >= 1 && ok; --i)
          ok = CutClip_Element(&store, source, store.Element(i), &part, far, &work) >= 0;
        DB_SESSION_END(&part);
      } else {
        ok = false;
      }
      // The part's session ends before the source's, and each is ended only if it was begun.
      DB_SESSION_END(source);
    }
  }
  *w = x2 - x1;
  *h = y2 - y1;
  // Width and height are returned even on failure, since the caller copies them into the part's
  // sheet.
  if (ok) {
    Mtx move{};
    // Shifts the part by -x1, -y1: a box from 250, 0 to 500, 250 becomes 0, 0 to 250, 250.
    Mtx_Compose(&move, -x1, -y1, 0, 1, 1);
    const double rect[4] = {0, 0, *w, *h};
    ok = DB_TRANSFORM(&part, move.m) == 0 && DB_PUT_HEADRECT_A(&part, rect) == 0 &&
         DB_PUT_HEADRECT_B(&part, rect) == 0;
  }
  // The part is closed in every case, and a failing close fails the part too.
  ok = DB_CLOSE(&part) == 0 && ok;
  return ok;
}

// Deletes both files of every listed part.
void DropParts(const std::vector<PartFiles>& written) {
  for (const PartFiles& f : written) {
    DeleteFile(f.drawing.c_str());
    DeleteFile(f.sheet.c_str());
  }
}

}  // namespace

// Returns one of the kLSeat codes and sets message on each failure. Bad input is refused before
// any file is written.
int LSeat_Run(const std::string& inf_path, std::string* message) {
  VekLSeatInf inf;
  if (std::string why = VekLSeatInf_Read(inf_path, &inf); !why.empty()) {
    *message = why;
    return kLSeatBadInput;
  }
  if (std::string why = LSeat_CheckTable(inf.table); !why.empty()) {
    *message = std::string(inf_path) + ": " + why;
    return kLSeatBadInput;
  }
  VekPrintCondition sheet{};
  if (!VekPrn_QueryPrintingSheet(inf.print_sheet, &sheet)) {
    *message = std::string("cannot read the print sheet ") + inf.print_sheet;
    return kLSeatBadInput;
  }
  // Written as "not above 0" so that NaN scales are refused too.
  if (!(sheet.x_scale > 0) || !(sheet.y_scale > 0)) {
    *message = std::string("the print sheet ") + inf.print_sheet + " has a scale that is not above 0";
    return kLSeatBadInput;
  }
  // Part names beside the list: <name>_P01.001 and <name>_P01.PS on.
  char base[MAX_PATH] = "";
  Path_BaseName(inf.end_list, base, sizeof base);
  const std::vector<LSeatPart> parts = LSeat_Parts(inf.table);
  std::vector<PartFiles> files;
  for (size_t i = 0; i < parts.size(); ++i) {
    char name[MAX_PATH], drawing[MAX_PATH], ps[MAX_PATH];
    // For example, base LONG and i = 0 give LONG_P01.001. A result at or above the buffer size
    // means the name was cut short and is refused.
    const int named = std::snprintf(name, sizeof name, "%s_P%02d.001", base, static_cast<int>(i + 1));
    const bool d = named > 0 && static_cast<size_t>(named) < sizeof name &&
                   Path_ReplaceName(inf.end_list, name, drawing, sizeof drawing);
    const int named_ps = std::snprintf(name, sizeof name, "%s_P%02d.PS", base, static_cast<int>(i + 1));
    const bool p = named_ps > 0 && static_cast<size_t>(named_ps) < sizeof name &&
                   Path_ReplaceName(inf.end_list, name, ps, sizeof ps);
    // Both paths, with their terminating zero, must fit the end list record's fields, or the part
    // list is refused whole.
    if (!d || !p || std::strlen(drawing) + 1 > sizeof(DivEndRecord::drawing) ||
        std::strlen(ps) + 1 > sizeof(DivEndRecord::print_sheet)) {
      *message = std::string("the part paths beside ") + inf.end_list + " do not fit the part list";
      return kLSeatBadInput;
    }
    files.push_back({drawing, ps});
  }

  DBCB source{};
  if (GetFileAttributes(inf.drawing) == INVALID_FILE_ATTRIBUTES || DB_OPEN(&source, inf.drawing) != 0) {
    *message = std::string("cannot open the drawing ") + inf.drawing;
    return kLSeatNoSource;
  }
  // The source lives in this manager: a part that fails after it ended
  // failed for that.
  const int32_t manager = DbManager_Pid();
  double frame[4] = {};
  DB_GET_HEADRECT_A(&source, frame);
  // The far distance is derived from the larger side of the drawing's frame.
  const double far = CutGeom_FarDistance(std::max(std::fabs(frame[2] - frame[0]), std::fabs(frame[3] - frame[1])));

  std::vector<DivEndRecord> list;
  std::vector<PartFiles> written;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Placed millimetres into drawing units.
    std::vector<double> xy = parts[i].xy;
    for (size_t k = 0; k < xy.size(); k += 2) {
      // For example, a scale of 2 turns 500 mm into 250 drawing units.
      xy[k] /= sheet.x_scale;
      xy[k + 1] /= sheet.y_scale;
    }
    double w = 0, h = 0;
    // The part is listed before it is cut, so a failing part's half-written files are deleted with
    // the others.
    written.push_back(files[i]);
    VekPrintCondition part_sheet = sheet;
    bool ok = CutPart(&source, files[i].drawing, xy, far, &w, &h);
    part_sheet.extent_x = w;
    part_sheet.extent_y = h;
    // The part's sheet keeps the source sheet's settings but takes the part's width and height,
    // and it is made only if the cut succeeded.
    ok = ok && VekPrn_MakePrintSheet(files[i].sheet.c_str(), &part_sheet);
    if (!ok) {
      const bool lost = DbManager_Lost(manager);
      DB_CLOSE(&source);
      DropParts(written);
      if (lost) {
        *message = "the drawing-database manager ended while the part " + files[i].drawing +
                   " was written; no part is left";
        return kLSeatManagerLost;
      }
      *message = "cannot write the part " + files[i].drawing;
      return kLSeatPartFailed;
    }
    DivEndRecord record{};
    DivFile_PutPath(record.drawing, sizeof record.drawing, files[i].drawing);
    DivFile_PutPath(record.print_sheet, sizeof record.print_sheet, files[i].sheet);
    record.width = w;
    record.height = h;
    list.push_back(record);
  }
  DB_CLOSE(&source);
  // If the end list cannot be written, every part is deleted as well.
  if (std::string why = DivEnd_Write(inf.end_list, list); !why.empty()) {
    DropParts(written);
    *message = why;
    return kLSeatPartFailed;
  }
  return kLSeatOk;
}

#include "tools/pset/limit_figure_check.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/files.h"
#include "platform/kernel/system.h"
#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/element_kind.h"
#include "toolframe/pdbdb.h"
#include "toolframe/temp_names.h"

namespace {

constexpr double kBand = 1.0;
constexpr double kGap = 0.00001;

bool hasData(int16_t kind) {
  const int k = kind < 0 ? -kind : kind;
  return k == 6 || k == 7 || k == 8 || k == 10 || k == 17;
}

// Calls the redraw every `every` steps, kept apart by the gap.
class Redraws {
 public:
  Redraws(const std::function<void()>& redraw, unsigned gap) : redraw_(redraw), gap_(gap) {}
  void Step(int* counter, int every) {
    if (!redraw_ || ++*counter % every) return;
    const DWORD now = GetTickCount();
    if (drawn_ && now - last_ < gap_) return;
    redraw_();
    last_ = now;
    drawn_ = true;
  }
  void Last() {
    if (redraw_) redraw_();
  }

 private:
  const std::function<void()>& redraw_;
  unsigned gap_;
  DWORD last_ = 0;
  bool drawn_ = false;
};

// The elements a rectangle search reports (form 0: corner, width, height),
// all of them before any is touched.
bool search(DBCB* dbcb, double x, double y, double w, double h, std::vector<int32_t>* found) {
  uint8_t condition[kDbSearchConditionSize] = {};
  const int16_t form = 0;
  const double values[4] = {x, y, w, h};
  std::memcpy(condition, &form, 2);
  std::memcpy(condition + 2, values, sizeof values);
  found->clear();
  for (int32_t e = DB_SEARCH_COND(dbcb, condition); e >= 0; e = DB_SEARCH_NEXT(dbcb)) found->push_back(e);
  return true;
}

// Appends the current element of `from` (its header, and its whole data
// for the kinds that have data) to `to`, positioned for appending.
bool appendCurrent(DBCB* to, DBCB* from, const uint8_t* head, int16_t extra, std::vector<uint8_t>* data) {
  int16_t kind;
  std::memcpy(&kind, head, 2);
  if (DB_PUT_HEAD(to, head, extra)) return false;
  if (hasData(kind)) {
    const int length = DB_DATALEN(from);
    if (length > 0) {
      data->assign(size_t(length), 0);
      if (DB_READ_ELEMENT(from, data->data(), length) || DB_WRITE_ELEMENT(to, data->data(), length)) return false;
    }
  }
  return DB_NEXT(to) == 0;
}

}  // namespace

bool LimitFigure_RunCheck(DBCB* check, int machine_id, double a, double b, const std::function<void()>& redraw,
                          unsigned min_gap_ms, std::vector<LimitFigureLine>* lines, std::string* error) {
  lines->clear();
  char temp[MAX_PATH] = "";
  DBCB moved{};
  if (!TmpFile_UniqueName(machine_id, temp) || DB_OPEN(&moved, temp) != 0) {
    *error = std::string("cannot make the temporary drawing ") + temp;
    return false;
  }
  int copied = 0;
  VekDb_DBCBHead_Copy(&moved, check, &copied);
  Redraws redraws(redraw, min_gap_ms);
  bool ok = DB_SESSION_BEGIN(check) == 0 && DB_SESSION_BEGIN(&moved) == 0 && DB_APPEND(&moved) == 0;
  // The four bands just outside the area: above, below, left, right.
  const double bands[4][4] = {{-kBand, b + kGap, a + 2 * kBand, kBand - kGap},
                              {-kBand, -kBand, a + 2 * kBand, kBand - kGap},
                              {-kBand, -kBand, kBand - kGap, b + 2 * kBand},
                              {a + kGap, -kBand, kBand - kGap, b + 2 * kBand}};
  std::vector<int32_t> found;
  std::vector<uint8_t> data;
  int moved_count = 0, deleted_count = 0;
  for (const auto& band : bands) {
    if (!ok) break;
    search(check, band[0], band[1], band[2], band[3], &found);
    for (int32_t e : found) {
      uint8_t head[kDbHeadSize];
      int16_t extra = 0, kind = 0;
      if (DB_SEEK(check, e) || DB_HEAD(check, head, &extra)) {
        ok = false;
        break;
      }
      std::memcpy(&kind, head, 2);
      if (kind != 16 && !appendCurrent(&moved, check, head, extra, &data)) {
        ok = false;
        break;
      }
      DB_DELETE(check, e);
      redraws.Step(&moved_count, 10);
    }
  }
  if (ok) {
    search(check, 0, 0, a, b, &found);
    for (int32_t e : found) {
      DB_DELETE(check, e);
      redraws.Step(&deleted_count, 25);
    }
  }
  // The moved figures back into the drawing.
  ok = ok && DB_APPEND(check) == 0 && DB_REWIND(&moved) == 0;
  while (ok) {
    int32_t element = 0;
    if (DB_EOF(&moved, &element)) break;
    uint8_t head[kDbHeadSize];
    int16_t extra = 0;
    ok = DB_HEAD(&moved, head, &extra) == 0 && appendCurrent(check, &moved, head, extra, &data) &&
         DB_NEXT(&moved) == 0;
  }
  DB_SESSION_END(&moved);
  DB_CLOSE(&moved);
  DeleteFile(temp);
  // What is left on the drawing's own layers, but groups, fills and the
  // kinds that are no figures. The manager's search over everything names
  // the live figures with a place, in batches: a walk of the drawing would
  // ask for every deleted element as well.
  constexpr double kEverywhere = 1e300;
  if (ok) search(check, -kEverywhere, -kEverywhere, 2 * kEverywhere, 2 * kEverywhere, &found);
  for (size_t i = 0; ok && i < found.size(); ++i) {
    uint8_t head[kDbHeadSize];
    if (DB_SEEK(check, found[i]) || DB_HEAD(check, head, nullptr)) {
      ok = false;
      break;
    }
    int16_t kind, layer;
    std::memcpy(&kind, head, 2);
    std::memcpy(&layer, head + 2, 2);
    const bool figure = kind != 13 && kind != 14 && kind != 15 && kind != 16 && kind != 21 && kind != 22 &&
                        kind != -7 && kind != -8;
    if (layer >= 1 && layer <= 999 && figure) lines->push_back(LimitFigureLine{found[i], kind});
  }
  DB_SESSION_END(check);
  redraws.Last();
  if (!ok) *error = "the drawing-database manager did not answer a request of the check";
  return ok;
}

std::string LimitFigure_LineText(int number, const LimitFigureLine& line) {
  char name[kElementKindNameSize] = "";
  VekDb_ElementKindName(line.kind, name);
  char text[128];
  std::snprintf(text, sizeof text, " %4ld %5ld %s", long(number), long(line.element), name);
  return text;
}

int32_t LimitFigure_ElementOfLine(const char* text) {
  long number = 0, element = 0;
  char name[64];
  // The name's field is bounded: a list line is never longer than its
  // buffer, but nothing here relies on that.
  if (!text || std::sscanf(text, " %ld %ld %63[^\n]", &number, &element, name) < 2) return -1;
  return int32_t(element);
}

bool LimitFigure_MarkerPoint(DBCB* check, int32_t element, double* x, double* y) {
  uint8_t head[kDbHeadSize];
  if (DB_SEEK(check, element) || DB_HEAD(check, head, nullptr)) return false;
  int16_t kind;
  std::memcpy(&kind, head, 2);
  int at = -1;
  switch (kind < 0 ? -kind : kind) {
    case 1: at = 8; break;
    case 2: case 3: case 4: case 18: at = 34; break;
    case 5: at = 38; break;
    case 7: case 8: case 9: at = 18; break;
    // A symbol's number comes before its point.
    case 19: at = 20; break;
    case 11: case 12: at = 46; break;
    case 6: case 10: case 17: {
      // Polylines need one point of data, curves their first two doubles.
      const int length = DB_DATALEN(check);
      const int needed = (kind == 17 || kind == -17) ? 32 : 16;
      if (length < needed) return false;
      double point[2];
      if (DB_READ_DATA(check, point, sizeof point)) return false;
      *x = point[0];
      *y = point[1];
      return true;
    }
    default:
      return false;
  }
  std::memcpy(x, head + at, sizeof *x);
  std::memcpy(y, head + at + 8, sizeof *y);
  return true;
}

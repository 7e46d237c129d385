/*
 * Picks whole elements of the monitor drawing into one process-wide work store. Each pick opens a
 * group in the store: the cursor pick with one click record, the rectangle and circle picks with
 * their region record, the polygon pick with one edge record per side. The cursor pick takes one
 * search hit and can step to later candidates with Pick_NextHit. The region picks run the
 * manager's region search, test each hit in Pick_Area and keep the group only when it gained
 * numbers. Pick_Reset must run before any pick, since only it creates the store; highlighting and
 * region figures then work group by group on that store.
 */
#include "exprn/pickdraw/pick_select.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "exprn/cutdraw/cut_dialog_parts.h"
#include "tools/cut/cut_crossings.h"
#include "tools/cut/cut_decompose.h"
#include "tools/cut/cut_select.h"
#include "tools/dbops/head_fields.h"
#include "tools/dbops/hilite_batch.h"
#include "tools/dbops/leader_points.h"
#include "tools/monitor/wnd_mon.h"

namespace {

// How the polygon pick takes an element apart: leaders without a point
// list as their lines, dimension lines by their geometry; painted circles,
// group and registered figures, splines and filled figures never taken.
const CutKindTable kPickPolygonTable = {{
    CutDecomp::kSkip,      CutDecomp::kPoint8,      CutDecomp::kLine34,    CutDecomp::kArc34,
    CutDecomp::kCircle34,  CutDecomp::kSkip,        CutDecomp::kPolyline,  CutDecomp::kTextMid,
    CutDecomp::kPoint18,   CutDecomp::kPoint18,     CutDecomp::kLeaderLines, CutDecomp::kDimLine46,
    CutDecomp::kDimArc46,  CutDecomp::kSkip,        CutDecomp::kSkip,      CutDecomp::kSkip,
    CutDecomp::kSkip,      CutDecomp::kContour,     CutDecomp::kClothoid,  CutDecomp::kPoint20,
}};

// Copies 8 bytes at byte offset `at` into a double; memcpy avoids any alignment requirement on the
// buffer.
double F64(const uint8_t* p, int at) {
  double v;
  std::memcpy(&v, p + at, 8);
  return v;
}

// The kind is the head's first 16-bit word with its sign dropped, so kind -7 is handled as 7.
int KindOf(const uint8_t* head) {
  int16_t k;
  std::memcpy(&k, head, 2);
  return std::abs(static_cast<int>(k));
}

// On success head holds the DB head followed, at kDbHeadSize, by the 2-byte extra word; a failed
// seek, a position past the end or a failed head read gives false.
bool ReadHead(DBCB* monitor, int32_t element, uint8_t head[kCutHeadBytes]) {
  int16_t extra = 0;
  if (DB_SEEK(monitor, element) != 0) return false;
  int32_t at = 0;
  if (DB_EOF(monitor, &at) != 0) return false;  // past the end
  if (DB_HEAD(monitor, head, &extra) != 0) return false;
  std::memcpy(head + kDbHeadSize, &extra, 2);
  return true;
}

// The element's data after its head.
std::vector<uint8_t> ReadData(DBCB* monitor) {
  // A negative length gives an empty vector, and a failed read also empties it, so callers only
  // ever see the whole data or none.
  const int length = DB_DATALEN(monitor);
  std::vector<uint8_t> data(length > 0 ? length : 0);
  if (!data.empty() && DB_READ_DATA(monitor, data.data(), static_cast<int>(data.size())) != 0) data.clear();
  return data;
}

// With current at -1 Pick_NextHit returns -1, so 次候補 after a box or polygon pick finds nothing.
void ClearCursor() {
  PickCursor& c = Pick_State().cursor;
  c.first = c.current = -1;
}

// Adds one number to the newest group (its first opens the group's run).
bool AddNumber(int32_t element) {
  // AddElement's first argument is true only while the newest group has no element yet; with no
  // group at all nothing is added.
  CutWorkStore* store = Pick_State().store.get();
  const int group = store->GroupCount();
  if (group < 1) return false;
  return store->AddElement(store->Group(group).element_count == 0, element);
}

// The search about a point the cursor pick and its wrap send; with the
// group pointer its hit is replaced by the group figure that holds it.
int32_t CursorSearch(DBCB* monitor, const PickCursor& c) {
  int32_t hit = DB_SEARCH_AREA(monitor, c.x, c.y, c.aperture);
  if (hit != -1 && c.pointer == 6) {
    const int32_t group = DB_GROUP_OF(monitor, hit);
    if (group != -1) hit = group;
  }
  return hit;
}

// The circle test is strict: a point exactly at the radius is outside. For the rectangle, x 30
// against corner 30.5 gives trunc(-0.5) = 0 and counts, while corner 31.5 gives trunc(-1.5) = -1
// and does not.
bool InRegion(const CutRegion& r, double x, double y) {
  if (r.type == kCutRegionCircle) return std::hypot(x - r.v[0], y - r.v[1]) < r.v[2];
  // Offsets are truncated toward zero to whole units: a point less than
  // one unit left of or below the corner counts as on it.
  const double dx = std::trunc(x - r.v[0]), dy = std::trunc(y - r.v[1]);
  return dx >= 0 && dx <= r.v[2] && dy >= 0 && dy <= r.v[3];
}

// Nearest of the points to c; on equal distances the earlier one.
bool Nearest(const std::vector<MathPt>& points, double cx, double cy, double ref[2]) {
  // Fewer than two points, or every point at least 99999.99999 away, leaves ref unchanged.
  if (points.size() < 2) return false;
  double best = 99999.99999;
  const MathPt* at = nullptr;
  for (const MathPt& p : points) {
    const double d = std::hypot(p.x - cx, p.y - cy);
    if (d < best) {
      best = d;
      at = &p;
    }
  }
  if (!at) return false;
  ref[0] = at->x;
  ref[1] = at->y;
  return true;
}

// Of two points the nearer to c; on equal distances the second.
void NearerOfTwo(double x1, double y1, double x2, double y2, double cx, double cy, double ref[2]) {
  // The comparison is strict, so on a tie the second point is chosen.
  const bool first = std::hypot(x1 - cx, y1 - cy) < std::hypot(x2 - cx, y2 - cy);
  ref[0] = first ? x1 : x2;
  ref[1] = first ? y1 : y2;
}

}  // namespace

// A function-local static: every pick in the process shares this one state.
PickState& Pick_State() {
  static PickState state;
  return state;
}

// The store is allocated only once, without throwing; later resets empty and reuse it. Records,
// element numbers and polygon vertices are all cleared here.
bool Pick_Reset(DBCB* monitor) {
  PickState& s = Pick_State();
  if (!s.store) s.store.reset(new (std::nothrow) CutWorkStore(kPickStoreSizes));
  if (!s.store) return false;
  s.store->Clear();
  s.store->ClearVertices();
  s.cursor = PickCursor();
  s.attrs = CutOutline_Prepare(monitor);
  s.far = CutDlg_FarDistance(monitor);
  return true;
}

// Scans every element number of every group, so the cost grows with the store's size.
bool Pick_Held(int32_t element) {
  const CutWorkStore* store = Pick_State().store.get();
  if (!store) return false;
  if (store->IsOutline(element)) return true;
  for (int i = 1; i <= store->ElementCount(); ++i)
    if (store->Element(i) == element) return true;
  return false;
}

// With the group pointer the walk steps through groups from the current one; otherwise it
// continues the manager's search. At its end the search about the click runs again, and current
// keeps the result so the next call continues from there.
int32_t Pick_NextHit(DBCB* monitor, bool* wrapped) {
  PickCursor& c = Pick_State().cursor;
  if (wrapped) *wrapped = false;
  if (c.current == -1) return -1;
  int32_t next = c.pointer == 6 ? DB_GROUP_NEXT(monitor, c.current) : DB_SEARCH_NEXT(monitor);
  if (next == -1) {
    next = CursorSearch(monitor, c);
    if (wrapped) *wrapped = true;
  }
  c.current = next;
  return next;
}

void Pick_Cursor(DBCB* monitor, double x, double y, double aperture, double ref[2], int* taken, int* stored,
                 int back) {
  PickState& s = Pick_State();
  *stored = 1;
  *taken = 0;
  PickCursor& c = s.cursor;
  c.x = x;
  c.y = y;
  c.aperture = aperture;
  c.pointer = static_cast<int16_t>(WndMon_GetPointerKind());
  c.back = back;
  // The raw hit is kept in `hit`; the reference point below is taken from it even when the walk
  // stepped to another candidate.
  const int32_t hit = DB_SEARCH_AREA(monitor, x, y, aperture);
  c.first = c.current = hit;
  if (hit == -1) return;
  if (c.pointer == 6) {
    const int32_t group = DB_GROUP_OF(monitor, hit);
    if (group != -1) c.first = c.current = group;
  }
  // Step past what is picked already. The walk ends at its start, or
  // after one whole pass from the wrap when the start is not met again
  // (the hits changed): every candidate is picked already.
  const int32_t start = c.current;
  int32_t candidate = start;
  int wraps = 0;
  // Example: hits 1 and 2 both held. 1 steps to 2, 2 reaches the end and wraps to 1, which is the
  // start, so the walk gives -1 and nothing is taken.
  while (candidate != -1 && Pick_Held(candidate)) {
    bool wrapped = false;
    candidate = Pick_NextHit(monitor, &wrapped);
    if (wrapped) ++wraps;
    if (candidate == start || wraps >= 2) candidate = -1;
  }
  if (candidate == -1) return;
  *taken = 1;
  // Only the store's first group sets the reference point.
  if (s.store->GroupCount() == 0) Pick_RefPoint(monitor, hit, x, y, ref);
  CutRegion click = CutRegion_Make(kPickRecordClick, x, y, aperture);
  // True opens a new group whose first record is the click; when that fails nothing is added.
  if (!s.store->AddRecord(true, click)) {
    *taken = 0;  // no group can be had
    return;
  }
  Pick_AddElement(monitor, candidate, stored);
  WndMon_Redraw();
  // A refused number clears *taken, but the group opened above stays in the store.
  if (!*stored) *taken = 0;
}

void Pick_AddElement(DBCB* monitor, int32_t element, int* stored) {
  *stored = 1;
  if (!AddNumber(element)) *stored = 0;
  int16_t kind = 0;
  // Kind 13 is a group figure: after its kind word, 58 more bytes precede a list of 4-byte member
  // numbers, each added after the figure itself, e.g. figure 20 with members 1 and 2 gives {20, 1,
  // 2}.
  if (*stored && DB_SEEK(monitor, element) == 0 && DB_READ_DATA(monitor, &kind, 2) == 0 && std::abs(kind) == 13) {
    // What is left after the kind word: 58 more bytes of its start, then
    // the members.
    const int left = DB_DATALEN(monitor);
    if (left > 58) {
      std::vector<uint8_t> rest(left);
      if (DB_READ_DATA(monitor, rest.data(), static_cast<int>(rest.size())) == 0) {
        // Adding stops at the first number the store refuses.
        for (size_t at = 58; at + 4 <= rest.size() && *stored; at += 4) {
          int32_t member;
          std::memcpy(&member, rest.data() + at, 4);
          if (!AddNumber(member)) *stored = 0;
        }
      }
    }
  }
  PickGroup_Highlight(monitor, Pick_State().store->GroupCount(), true);
}

// When the head cannot be read, the click itself becomes the reference point.
void Pick_RefPoint(DBCB* monitor, int32_t element, double cx, double cy, double ref[2]) {
  uint8_t head[kCutHeadBytes];
  if (!ReadHead(monitor, element, head)) {
    ref[0] = cx;
    ref[1] = cy;
    return;
  }
  auto at = [&](int offset) {
    ref[0] = F64(head, offset);
    ref[1] = F64(head, offset + 8);
  };
  switch (KindOf(head)) {
    case 1: at(8); break;
    case 4: at(34); break;
    case 5: at(38); break;
    case 8:
    case 9: at(18); break;
    case 19: at(20); break;
    // These kinds hold two points in the head; the one nearer the click is chosen.
    case 2: NearerOfTwo(F64(head, 34), F64(head, 42), F64(head, 50), F64(head, 58), cx, cy, ref); break;
    case 7: NearerOfTwo(F64(head, 18), F64(head, 26), F64(head, 34), F64(head, 42), cx, cy, ref); break;
    case 11: NearerOfTwo(F64(head, 46), F64(head, 54), F64(head, 62), F64(head, 70), cx, cy, ref); break;
    case 18: NearerOfTwo(F64(head, 42), F64(head, 50), F64(head, 74), F64(head, 82), cx, cy, ref); break;
    case 3: NearerOfTwo(F64(head, 34), F64(head, 42), F64(head, 66), F64(head, 74), cx, cy, ref); break;
    case 12: NearerOfTwo(F64(head, 46), F64(head, 54), F64(head, 78), F64(head, 86), cx, cy, ref); break;
    case 6:
    case 10:
    case 15:
    case 17: {
      const std::vector<uint8_t> data = ReadData(monitor);
      // The point list is read from the element's data as x, y pairs, one every 16 bytes, or every
      // 32 bytes for kind 17.
      const size_t step = KindOf(head) == 17 ? 32 : 16;
      std::vector<MathPt> points;
      for (size_t i = 0; i + 16 <= data.size(); i += step) points.push_back(MathPt{F64(data.data(), static_cast<int>(i)), F64(data.data(), static_cast<int>(i) + 8)});
      Nearest(points, cx, cy, ref);
      break;
    }
    default: break;  // groups, registered figures, fills, images: as it was
  }
}

// A region record's own figure is never taken.
bool Pick_InBox(DBCB* monitor, int32_t element, const CutRegion& region) {
  if (Pick_State().store->IsOutline(element)) return false;
  uint8_t head[kCutHeadBytes];
  if (!ReadHead(monitor, element, head)) return false;
  switch (KindOf(head)) {
    // Kind 7 is tested at the midpoint of its two head points.
    case 7: return InRegion(region, (F64(head, 18) + F64(head, 34)) / 2, (F64(head, 26) + F64(head, 42)) / 2);
    case 8: return InRegion(region, F64(head, 18), F64(head, 26));
    case 19: return InRegion(region, F64(head, 20), F64(head, 28));
    case 10: {
      std::vector<MathPt> points;
      VekDb_LeaderPoints(monitor, head, &points);
      // A leader whose point list is empty is accepted; otherwise only its first point is tested.
      return points.empty() || InRegion(region, points.front().x, points.front().y);
    }
    default: return true;  // the manager's search has decided
  }
}

// Without a store no element is inside.
bool Pick_InPolygon(DBCB* monitor, int32_t element) {
  PickState& s = Pick_State();
  return s.store && CutSel_PolygonTest(*s.store, monitor, element, s.far, kPickPolygonTable, true, 0.5);
}

void Pick_Area(DBCB* monitor, const CutArea& area, int kind, int* taken, int* stored) {
  PickState& s = Pick_State();
  CutWorkStore* store = s.store.get();
  *taken = 0;
  // Per the header's flag, one of two region searches is walked.
  s.far = CutDlg_FarDistance(monitor);
  const int group = store->GroupCount();
  CutRegion first;
  store->ReadRecord(group, 1, &first);
  std::vector<int32_t> hits;
  const bool alternative = VekDb_HeadFlag1184(monitor) == 1;
  // All hits are collected first, so the tests' seeks and reads only run after the search walk has
  // finished.
  for (int32_t e = alternative ? DB_SEARCH_REGION_ALT(monitor, &area) : DB_SEARCH_REGION(monitor, &area); e != -1;
       e = DB_SEARCH_NEXT(monitor))
    hits.push_back(e);
  for (int32_t e : hits) {
    // A rectangle or circle hit is tested against the group's first record, its region; polygon
    // hits are tested against the group's edges.
    const bool hit = kind == 3 ? Pick_InPolygon(monitor, e) : Pick_InBox(monitor, e, first);
    if (!hit) continue;
    if (!AddNumber(e)) {
      *stored = 0;
      break;
    }
  }
  // What the group holds, not what it was offered: a hit an earlier group
  // holds is accepted by the store but not stored again, and a group of
  // such hits alone took nothing.
  const int added = store->Group(group).element_count;
  // An empty group, or one the store refused a number for, is removed whole, and *taken stays 0.
  if (added == 0 || !*stored) {
    store->RemoveLastGroup();
    return;
  }
  PickGroup_Highlight(monitor, group, true);
  PickGroup_ShowShapes(monitor, group, true);
  WndMon_Redraw();
  *taken = 1;
}

void Pick_Box(DBCB* monitor, int kind, const double p1[3], const double p2[3], double ref[2], int* taken,
              int* stored, int) {
  PickState& s = Pick_State();
  *stored = 1;
  *taken = 0;
  ClearCursor();
  CutRegion record;
  CutArea area;
  // Example: corners (185, 55) and (145, 35) give the rectangle at (145, 35), 40 wide and 20 high.
  // For a circle the first click is the centre and the distance to the second is the radius.
  if (kind == 1) {
    record = CutRegion_Rect(std::min(p1[0], p2[0]), std::min(p1[1], p2[1]), std::fabs(p2[0] - p1[0]),
                            std::fabs(p2[1] - p1[1]));
    area = CutArea_Rect(record.v[0], record.v[1], record.v[2], record.v[3]);
  } else {
    record = CutRegion_Circle(p1[0], p1[1], std::hypot(p2[0] - p1[0], p2[1] - p1[1]));
    area = CutArea_Circle(record.v[0], record.v[1], record.v[2]);
  }
  // The reference point is set before the record is stored, so it stays set even when AddRecord
  // fails.
  if (s.store->GroupCount() == 0) {
    ref[0] = p1[0];
    ref[1] = p1[1];
  }
  if (!s.store->AddRecord(true, record)) return;
  Pick_Area(monitor, area, kind, taken, stored);
}

void Pick_Polygon(DBCB* monitor, double ref[2], int* taken, int* stored, int) {
  PickState& s = Pick_State();
  CutWorkStore* store = s.store.get();
  *stored = 1;
  *taken = 1;
  ClearCursor();
  int n = store->VertexCount();
  if (n >= 1) {
    const MathPt a = store->Vertex(1), z = store->Vertex(n);
    // A closing vertex equal to the first is not counted as its own corner.
    if (n > 1 && VekDb_PointsEqual(a.x, a.y, z.x, z.y)) --n;
  }
  // *taken is left at 1 on this return.
  if (n <= 2) return;  // no region: nothing happens, without a beep
  double box[4];
  CutDlg_VertexBox(*store, n, box);
  const bool none_before = store->GroupCount() == 0;
  const int groups = store->GroupCount();
  // One edge per side, the last running back to vertex 1; only the first edge opens the group.
  // Three vertices give three records.
  for (int i = 1; i <= n; ++i) {
    const MathPt p = store->Vertex(i), q = store->Vertex(i == n ? 1 : i + 1);
    if (!store->AddRecord(i == 1, CutRegion_Edge(p.x, p.y, q.x, q.y))) {
      // The records or groups are full: the polygon is refused whole.
      if (store->GroupCount() > groups) store->RemoveLastGroup();
      *taken = 0;
      return;
    }
  }
  if (none_before) {
    // The box holds min x, min y, max x, max y, so the reference point is its lower-left corner.
    ref[0] = box[0];
    ref[1] = box[1];
  }
  Pick_Area(monitor, CutArea_Rect(box[0], box[1], box[2] - box[0], box[3] - box[1]), 3, taken, stored);
}

void PickGroup_Highlight(DBCB* monitor, int group, bool on) {
  const CutWorkStore* store = Pick_State().store.get();
  // An out-of-range group number does nothing.
  if (!store || group < 1 || group > store->GroupCount()) return;
  const CutRegionGroup& g = store->Group(group);
  Mon_HiliteBegin(monitor, on ? 1 : 0);
  // A group's element numbers are one run starting at first_element.
  for (int i = g.first_element; i < g.first_element + g.element_count; ++i) Mon_HiliteAdd(monitor, store->Element(i));
  Mon_HiliteEnd(monitor);
}

void PickGroup_ShowShapes(DBCB* monitor, int group, bool show) {
  PickState& s = Pick_State();
  CutWorkStore* store = s.store.get();
  if (!store || group < 1 || group > store->GroupCount()) return;
  const CutRegionGroup g = store->Group(group);
  for (int j = 1; j <= g.record_count; ++j) {
    CutRegion r;
    if (!store->ReadRecord(group, j, &r)) continue;
    if (show) {
      // A negative result from writing the figure is stored as 0, the same value as no figure.
      r.outline = std::max(CutOutline_Write(monitor, r, s.attrs), 0);
    } else {
      if (r.outline > 0) DB_DELETE(monitor, r.outline);
      r.outline = 0;
    }
    // The record is rewritten so that its figure number stays known; Pick_Held and Pick_InBox use
    // it to skip the figure.
    store->RewriteRecord(group, j, r);
  }
}

/*
 * Builds arrowhead stroke sets into one process-wide state. Arrow_Build fills up to nine slots:
 * slot 0 is the line, 1-4 the start head and 5-8 the end head. It records which slots are present
 * in an outline mask and, for filled kinds, a fill mask. Arrow_NextStroke and Arrow_NextFillStroke
 * walk those masks with cursors that Arrow_Build resets, so each set must be read out before the
 * next build. The angle table, set through Arrow_LoadAngles or Arrow_SetAngles, gives per kind the
 * angle between the line and each barb leg.
 */
#include "drawlib/render/arrow.h"

#include <cmath>
#include <initializer_list>
#include <cstring>
#include <strings.h>

#include "drawlib/geometry/curves.h"
#include "maker/drawdb/reader.h"

namespace {

constexpr double kTol = 0.00001;
constexpr double kFifteenDegrees = 0.2617993877991494;

// Angles are indexed by kind. In both masks, bit k stands for slot k, and each cursor is the next
// slot its walk looks at.
struct ArrowState {
  double angles[kArrowKinds];
  ArrowStroke slots[kArrowSlots];
  // Before any build, only the line is present.
  int outline_mask = 1;
  int outline_cursor = 0;
  int fill_mask = 0;
  // The fill walk starts past slot 0, since the line is never part of a fill.
  int fill_cursor = 1;
  int kind = 0;
};

ArrowState& State() {
  // Set up once on first use, so Arrow_Angle and Arrow_Build work before any angles are loaded.
  static ArrowState state = [] {
    ArrowState s{};
    for (double& a : s.angles) a = kFifteenDegrees;
    return s;
  }();
  return state;
}

// Returns a + b * k; Add(p, u, s) is the point s along u from p.
MathPt Add(MathPt a, MathPt b, double k) { return {a.x + b.x * k, a.y + b.y * k}; }

void SetLine(int slot, MathPt a, MathPt b) {
  State().slots[slot] = ArrowStroke{kStrokeLine, a.x, a.y, b.x, b.y, 0, 0};
}
void SetArc(int slot, MathPt a, MathPt m, MathPt b) {
  State().slots[slot] = ArrowStroke{kStrokeArc, a.x, a.y, m.x, m.y, b.x, b.y};
}
void SetCircle(int slot, MathPt c, double r) {
  State().slots[slot] = ArrowStroke{kStrokeCircle, c.x, c.y, r, 0, 0, 0};
}

enum class Family { kNone, kBarb, kBox, kCircle, kWave };

// Kinds not listed here, such as 0, 18, 19 and those above 22, get kNone, for which Arrow_Build
// leaves only the line.
Family FamilyOf(int kind) {
  switch (kind) {
    case 1: case 3: case 4: case 5: case 6: case 10: case 14: case 20: return Family::kBarb;
    case 7: case 8: case 11: case 13: return Family::kBox;
    case 2: case 9: case 12: case 15: return Family::kCircle;
    case 16: case 17: case 21: case 22: return Family::kWave;
    default: return Family::kNone;
  }
}

// Slots used at the start end (bits 1-4) and at the end end (bits 5-8).
int SlotsOf(int kind) {
  // bits({1, 6}) gives 2 | 64 = 66.
  auto bits = [](std::initializer_list<int> slots) {
    int m = 0;
    for (int s : slots) m |= 1 << s;
    return m;
  };
  // The mask chooses which built strokes are shown. For example, kind 1 keeps slot 1 (barb corner
  // to tip) at the start and slot 6 (tip to the other corner) at the end.
  switch (kind) {
    case 1: return bits({1, 6});
    case 2: case 5: case 12: case 15: return bits({1, 5});
    case 3: case 9: case 16: case 21: return bits({1, 2, 5, 6});
    case 4: case 7: case 10: case 14: return bits({1, 2, 3, 5, 6, 7});
    case 6: return bits({1, 3, 5, 7});
    case 8: case 11: case 13: return bits({1, 2, 3, 4, 5, 6, 7, 8});
    case 17: case 22: return bits({1, 5});
    case 20: return bits({2, 5});
    default: return 0;
  }
}

// How far the line is pulled back from each tip. For the circle kinds it stops at the radius s /
// 2. For the centred boxes 11 and 13, which span p - h u to p + h u, it stops at the inner side.
// For 10 and 14 it stops at the barb's back edge, s along.
double TrimOf(int kind, double s) {
  switch (kind) {
    case 10: case 14: return s;
    case 2: case 9: case 11: case 13: case 15: return s / 2;
    default: return 0;
  }
}

// The shape at one end: tip P, u pointing inwards along the line (the end
// end mirrors the start's barb and box shapes along the line).
void BuildEnd(int kind, Family family, int base, MathPt p, MathPt u, MathPt n, double s,
              double t, int at_end) {
  double h = s / 2;
  switch (family) {
    case Family::kBarb: {
      // a1 and a2 are the barb's back corners, s along the line and t to either side of it.
      MathPt a1 = Add(Add(p, u, s), n, t);
      MathPt a2 = Add(Add(p, u, s), n, -t);
      SetLine(base + 1, a1, p);
      SetLine(base + 2, p, a2);
      // Kind 6 draws only the half back edge from a1 to the line. Otherwise slot 3 runs a2 to a1
      // at the start, closing the triangle a1, tip, a2 in order, and a1 to a2 at the end.
      if (kind == 6) SetLine(base + 3, a1, Add(p, u, s));
      else SetLine(base + 3, at_end ? a1 : a2, at_end ? a2 : a1);
      break;
    }
    case Family::kBox: {
      // Kinds 11 and 13 centre the box on the end point.
      MathPt q = (kind == 11 || kind == 13) ? Add(p, u, -h) : p;
      MathPt lo = Add(q, n, -t), hi = Add(q, n, t);
      MathPt far_hi = Add(hi, u, s), far_lo = Add(lo, u, s);
      // Kind 7 starts slot 1 and ends slot 3 on the line itself, so with slot 4 masked off only
      // the box's half on the n side is drawn.
      SetLine(base + 1, kind == 7 ? q : lo, hi);
      SetLine(base + 2, hi, far_hi);
      SetLine(base + 3, far_hi, kind == 7 ? Add(q, u, s) : far_lo);
      SetLine(base + 4, far_lo, lo);
      break;
    }
    case Family::kCircle:
      // Two concentric circles of radius s / 2 and s / 4. Only kind 9's mask keeps the inner one.
      SetCircle(base + 1, p, h);
      SetCircle(base + 2, p, s / 4);
      break;
    case Family::kWave:
      // Two arcs meeting at the tip, one starting half a size inward and to one side, the other
      // half a size outward on the other side.
      if (kind == 16 || kind == 21) {
        MathPt q = Add(p, u, h), q2 = Add(p, u, -h);
        const double c = std::cos(3 * M_PI / 4), sn = std::sin(3 * M_PI / 4);
        MathPt u135{u.x * c - u.y * sn, u.x * sn + u.y * c};
        const double c2 = std::cos(-M_PI / 4), s2 = std::sin(-M_PI / 4);
        MathPt um45{u.x * c2 - u.y * s2, u.x * s2 + u.y * c2};
        SetArc(base + 1, Add(q, n, h), Add(q, u135, h), p);
        SetArc(base + 2, Add(q2, n, -h), Add(q2, um45, h), p);
      } else {
        MathPt d{u.x + n.x, u.y + n.y};
        // A single slash along u + n through the tip. u + n has length √2, so it reaches h√2 each
        // way.
        SetLine(base + 1, Add(p, d, h), Add(p, d, -h));
      }
      break;
    case Family::kNone:
      break;
  }
}

}  // namespace

void Arrow_SetAngles(int step, const double step_angles[20], const uint8_t common[8]) {
  ArrowState& st = State();
  // With step set and a table given, the table is used as it is; otherwise one value fills all 20
  // kinds.
  if (step && step_angles) {
    for (int i = 0; i < 20; ++i) st.angles[i] = step_angles[i];
  } else {
    double value = kFifteenDegrees;
    if (common) {
      // Eight blanks or eight zero bytes mean no value is set, which keeps the default.
      static const uint8_t kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
      static const uint8_t kZeros[8] = {};
      if (std::memcmp(common, kBlanks, 8) != 0 && std::memcmp(common, kZeros, 8) != 0)
        std::memcpy(&value, common, 8);
    }
    // A value that is no angle would make every arrowhead NaN or endless.
    if (!std::isfinite(value)) value = kFifteenDegrees;
    for (int i = 0; i < 20; ++i) st.angles[i] = value;
  }
  // A non-finite entry from either path falls back to the default for that kind only.
  for (int i = 0; i < 20; ++i)
    if (!std::isfinite(st.angles[i])) st.angles[i] = kFifteenDegrees;
  // Kinds 20, 21 and 22 copy the angles of 1, 16 and 17.
  st.angles[20] = st.angles[1];
  st.angles[21] = st.angles[16];
  st.angles[22] = st.angles[17];
}

void Arrow_LoadAngles(DBCB* dbcb) {
  char level[8] = {};
  OGET_EXTEND_LEVEL(dbcb, 0, level);
  char word[9] = {};
  // The level word may fill all 8 bytes, so it is copied into a 9-byte buffer to end it for the
  // case-insensitive compare.
  std::memcpy(word, level, 8);
  if (strcasecmp(word, "STEP") == 0) {
    double angles[20];
    for (int i = 0; i < 20; ++i)
      if (OGET_MODE_INF(dbcb, 1580 + 8 * i, &angles[i], 8) != 0) angles[i] = kFifteenDegrees;
    Arrow_SetAngles(1, angles, nullptr);
    return;
  }
  uint8_t raw[8] = {};
  // A failed read is zeroed, which Arrow_SetAngles treats as unset.
  if (OGET_MODE_INF(dbcb, 896, raw, 8) != 0) std::memset(raw, 0, 8);
  Arrow_SetAngles(0, nullptr, raw);
}

double Arrow_Angle(int kind) {
  // Kinds outside 0-22 give 0.
  return kind >= 0 && kind < kArrowKinds ? State().angles[kind] : 0;
}

void Arrow_Build(int end_code, int kind, double size, const MathPt* p0, const MathPt* p1) {
  ArrowState& st = State();
  std::memset(st.slots, 0, sizeof st.slots);
  // The line is set before the early return, so degenerate input still yields it.
  SetLine(0, *p0, *p1);
  st.outline_mask = 1;
  st.outline_cursor = 0;
  st.fill_mask = 0;
  st.fill_cursor = 1;
  st.kind = kind;
  Family family = FamilyOf(kind);
  double dx = p1->x - p0->x, dy = p1->y - p0->y;
  double length = std::hypot(dx, dy);
  // A repeated point has no direction to build along: the line alone.
  if (family == Family::kNone || !(length > kTol) || !std::isfinite(size)) return;
  MathPt u{dx / length, dy / length};
  MathPt n{-u.y, u.x};
  // For example, an angle of 15 degrees with size 4 gives t ≈ 0.268 × 4 ≈ 1.07.
  double s = size, t = std::tan(st.angles[kind]) * s;
  int used = SlotsOf(kind);
  int wanted = 0;
  // End codes other than 1, 2 and 3 build no head.
  if (end_code == 1 || end_code == 3) {
    BuildEnd(kind, family, 0, *p0, u, n, s, t, 0);
    // 0x1E keeps bits 1-4 and 0x1E0 keeps bits 5-8.
    wanted |= used & 0x1E;
  }
  if (end_code == 2 || end_code == 3) {
    // The circle and wave families repeat the start shape unchanged.
    bool same = family == Family::kCircle || family == Family::kWave;
    // Barbs and boxes at P1 use -u, so they point back into the line.
    MathPt ue = same ? u : MathPt{-u.x, -u.y};
    BuildEnd(kind, family, 4, *p1, ue, n, s, t, 1);
    wanted |= used & 0x1E0;
  }
  st.outline_mask = 1 | wanted;
  double trim = TrimOf(kind, s);
  if (trim > 0) {
    MathPt a = *p0, b = *p1;
    // u runs from P0 to P1, so P0 moves forward and P1 back. For example, kind 2 with size 4 pulls
    // each end in by 2.
    Arrow_TrimLine(end_code, trim, &a, &b, &u);
    SetLine(0, a, b);
  }
  if (kind == 13 || kind == 14 || kind == 15) st.fill_mask = wanted;
}

void Arrow_TrimLine(int end_code, double length, MathPt* p0, MathPt* p1, const MathPt* unit) {
  if (end_code == 1 || end_code == 3) *p0 = Add(*p0, *unit, length);
  if (end_code == 2 || end_code == 3) *p1 = Add(*p1, *unit, -length);
}

int Arrow_NextStroke(ArrowStroke* out) {
  ArrowState& st = State();
  // Slot 0 is always in the mask, so the line comes first. Once the walk is past slot 8, calls
  // return 0 until the next build.
  while (st.outline_cursor < kArrowSlots && !(st.outline_mask & (1 << st.outline_cursor)))
    ++st.outline_cursor;
  if (st.outline_cursor >= kArrowSlots) return 0;
  *out = st.slots[st.outline_cursor++];
  return 1;
}

int Arrow_IsFilled() {
  const ArrowState& st = State();
  return (st.kind == 13 || st.kind == 14 || st.kind == 15) && st.fill_mask != 0;
}

int Arrow_NextFillStroke(ArrowStroke* out, int* closes) {
  ArrowState& st = State();
  if (!Arrow_IsFilled()) return 0;
  while (st.fill_cursor < kArrowSlots && !(st.fill_mask & (1 << st.fill_cursor)))
    ++st.fill_cursor;
  if (st.fill_cursor >= kArrowSlots) return 0;
  int slot = st.fill_cursor++;
  *out = st.slots[slot];
  // The figure ends on slot 4 or 8 for kind 13 (four box sides), 3 or 7 for kind 14 (triangle) and
  // 1 or 5 for kind 15 (circle).
  int last_start = st.kind == 13 ? 4 : st.kind == 14 ? 3 : 1;
  if (closes) *closes = slot == last_start || slot == last_start + 4;
  return 1;
}

int Arrow_OutlineMask() { return State().outline_mask; }

int Arrow_Slot(int slot, ArrowStroke* out) {
  const ArrowState& st = State();
  // Absent slots hold stale or zeroed strokes, so only masked slots are returned.
  if (slot < 0 || slot >= kArrowSlots || !(st.outline_mask & (1 << slot))) return 0;
  *out = st.slots[slot];
  return 1;
}

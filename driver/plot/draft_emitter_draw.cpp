// Points, lines, arcs, outlines and the RIP joint patches of the emitter.
#include <cmath>
#include <cstring>
#include <vector>

#include "driver/common/draft_curves.h"
#include "driver/plot/draft_emitter.h"
#include "drawlib/geometry/curves.h"
#include "drawlib/cutgeometry/cut_geometry.h"

namespace {

// Halves away from zero, as Math_RoundHalfAway, without its library call:
// every point of a sheet passes here twice. Below 2^52 the fraction
// v - trunc(v) is exact, so the result is the same to the last bit.
inline long RoundToPage(double v) {
  if (!(std::fabs(v) < 4503599627370496.0)) return static_cast<long>(Math_RoundHalfAway(v));
  const long i = static_cast<long>(v);
  const double fraction = v - static_cast<double>(i);
  // Without branches: which way a point rounds is anybody's guess.
  return i + static_cast<long>(fraction >= 0.5) - static_cast<long>(fraction <= -0.5);
}

// Drawing point to page point; inline, as every point of a sheet passes
// here.
inline void PageOf(const DraftRast* r, double x, double y, long* px, long* py) {
  const double* e = r->setup.transform.m;
  if (e[3] == 0 && e[7] == 0 && e[15] == 1) {
    // The sheet's transforms are affine: the same sums Mtx_ApplyPoint
    // makes, without its division by one.
    const double nx = x * e[0] + y * e[4] + e[12];
    const double ny = x * e[1] + y * e[5] + e[13];
    x = nx;
    y = ny;
  } else {
    Mtx_ApplyPoint(&r->setup.transform, &x, &y);
  }
  if (r->setup.sheet && r->setup.sheet->no_margin == 1) {
    x -= r->setup.margin_x;
    y -= r->setup.margin_y;
  }
  *px = RoundToPage(x * 100);
  *py = RoundToPage(y * 100);
}

constexpr double kTolerance = 0.00001;
constexpr double kFiveDegrees = 0.0872664625997164739;
constexpr double kNinetyFiveDegrees = 1.658062789394613;
// Arcs are dashed along chords of one drawing unit.
constexpr double kArcDashStep = 1.0;

VekPmpScript* Script(const DraftRast* r) { return r->setup.script; }

bool Patterned(const DraftRast* r) { return r->line_kind >= 1 && r->line_kind <= 4; }

// The pattern of the current line type in drawing units; dotted lines are
// cut as dash and gap of half a millimetre on the paper.
void LoadPattern(const DraftRast* r, DraftDash* dash) {
  DraftRast_DashSet(dash, r->line_kind == 1 ? 2 : r->line_kind, r->a, r->b, r->c);
}

}  // namespace

void DraftRast_SplitSegment(DraftRast* r, long x1, long y1, long x2, long y2) {
  const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  // Most segments are short: no root for them (a square just past the
  // limit whose root rounds onto it makes one piece below, the same line).
  if (dx * dx + dy * dy <= kDraftRastMaxPiece * kDraftRastMaxPiece) {
    VekPmp_Line(Script(r), x1, y1, x2, y2);
    return;
  }
  const double length = std::sqrt(dx * dx + dy * dy);
  const int pieces = static_cast<int>(std::ceil(length / kDraftRastMaxPiece));
  long px = x1, py = y1;
  for (int i = 1; i <= pieces; ++i) {
    const double t = i == pieces ? 1.0 : std::min(1.0, i * kDraftRastMaxPiece / length);
    const long nx = i == pieces ? x2 : static_cast<long>(Math_RoundHalfAway(x1 + dx * t));
    const long ny = i == pieces ? y2 : static_cast<long>(Math_RoundHalfAway(y1 + dy * t));
    VekPmp_Line(Script(r), px, py, nx, ny);
    px = nx;
    py = ny;
  }
}

void DraftRast_LinePiece(DraftRast* r, MathPt p1, MathPt p2) {
  long x1, y1, x2, y2;
  PageOf(r, p1.x, p1.y, &x1, &y1);
  PageOf(r, p2.x, p2.y, &x2, &y2);
  DraftRast_SplitSegment(r, x1, y1, x2, y2);
}

namespace {

struct PieceSink {
  DraftRast* r;
  MathPt last_end{0, 0};
  bool any = false;
};

void WritePiece(const DraftSeg* piece, void* user) {
  auto* sink = static_cast<PieceSink*>(user);
  DraftRast_LinePiece(sink->r, piece->p1, piece->p2);
  sink->last_end = piece->p2;
  sink->any = true;
}

struct DashedChords {
  DraftDash* dash;
  PieceSink* sink;
};

void DashChord(const DraftSeg* chord, void* user) {
  auto* d = static_cast<DashedChords*>(user);
  DraftRast_DashLine(d->dash, chord, WritePiece, d->sink);
}

// The explicit dash table (line kinds 5 and 6), in page units, from the
// segment's start.
void TableDash(DraftRast* r, long x1, long y1, long x2, long y2) {
  const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  const double length = std::sqrt(dx * dx + dy * dy);
  double period = 0;
  for (int i = 0; i < 2 * r->table_pairs; ++i) period += std::fabs(r->table[i]);
  // A table without length (or one too fine to show) draws the line solid.
  if (period < 1.0 || length / period > 1e6) {
    DraftRast_SplitSegment(r, x1, y1, x2, y2);
    return;
  }
  double at = 0;
  for (int i = 0; at < length; i = (i + 1) % (2 * r->table_pairs)) {
    const double step = std::fabs(r->table[i]);
    const double end = std::min(length, at + step);
    if (i % 2 == 0 && end > at) {
      DraftRast_SplitSegment(r, static_cast<long>(Math_RoundHalfAway(x1 + dx * at / length)),
                       static_cast<long>(Math_RoundHalfAway(y1 + dy * at / length)),
                       static_cast<long>(Math_RoundHalfAway(x1 + dx * end / length)),
                       static_cast<long>(Math_RoundHalfAway(y1 + dy * end / length)));
    }
    at = end;
  }
}

void SolidLineType(DraftRast* r) { VekPmp_LineType(Script(r), 0, 0, 0, 0); }

// The sweep from start through middle to end about the centre found (0 when
// the points give no circle), and which way the arc turns (Math_Turn3).
// The centre alone, without the radius: the records need no radius.
double SweepAndTurn(const MathPt& start, const MathPt& middle, const MathPt& end, MathPt* centre, int* turn) {
  *turn = Math_Turn3(&start, &middle, &end);
  if (!Math_Circumcentre(&start, &middle, &end, centre, nullptr)) return 0;
  return *turn > 0 ? Math_SweepAngle(centre->x, centre->y, start.x, start.y, end.x, end.y)
                   : Math_SweepAngle(centre->x, centre->y, end.x, end.y, start.x, start.y);
}

}  // namespace

double DraftRast_ArcSweep(MathPt start, MathPt middle, MathPt end, MathPt* centre) {
  int turn = 0;
  return SweepAndTurn(start, middle, end, centre, &turn);
}

namespace {

// The solid arc records: a point, a circle, "33" past half a turn, else "3".
void WriteArcRecords(DraftRast* r, MathPt start, MathPt middle, MathPt end) {
  long sx, sy, mx, my, ex, ey;
  PageOf(r, start.x, start.y, &sx, &sy);
  PageOf(r, middle.x, middle.y, &mx, &my);
  PageOf(r, end.x, end.y, &ex, &ey);
  if (sx == ex && sy == ey) {
    if (mx == sx && my == sy) {
      VekPmp_Dot(Script(r), sx, sy);
      return;
    }
    // Start and end meet: the whole circle, the middle point opposite.
    const MathPt centre{(start.x + middle.x) / 2, (start.y + middle.y) / 2};
    DraftRast_Circle(r, centre, Math_Distance(start.x, start.y, middle.x, middle.y) / 2);
    return;
  }
  // The inscribed angle at the middle point is obtuse exactly when the arc
  // through it sweeps less than half a turn: then "3" is certain without
  // the circle (collinear points draw "3" too). Near a right angle the
  // sweep through the circle's centre decides.
  const double ax = start.x - middle.x, ay = start.y - middle.y, bx = end.x - middle.x, by = end.y - middle.y;
  if (ax * bx + ay * by < -1e-7 * std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by))) {
    VekPmp_Arc3(Script(r), sx, sy, mx, my, ex, ey);
    return;
  }
  MathPt centre{0, 0};
  int turn = 0;
  if (SweepAndTurn(start, middle, end, &centre, &turn) > M_PI) {
    long cx, cy;
    PageOf(r, centre.x, centre.y, &cx, &cy);
    VekPmp_ArcCentre(Script(r), sx, sy, cx, cy, ex, ey, turn > 0 ? 1 : 2);
    return;
  }
  VekPmp_Arc3(Script(r), sx, sy, mx, my, ex, ey);
}

}  // namespace

void DraftRast_Init(DraftRast* r, const DraftRastSetup& setup) {
  *r = DraftRast{};
  r->setup = setup;
}

void DraftRast_ToPage(const DraftRast* r, double x, double y, long* px, long* py) { PageOf(r, x, y, px, py); }

long DraftRast_ToPageLength(const DraftRast* r, double length) {
  DraftRast::LengthMemo& memo = r->length_memo;
  if (memo.valid && memo.length == length && std::memcmp(&memo.transform, &r->setup.transform, sizeof(Mtx)) == 0)
    return memo.result;
  const long result =
      static_cast<long>(Math_RoundHalfAway(Mtx_ScaleLength(&r->setup.transform, length) * 100));
  memo.valid = true;
  memo.transform = r->setup.transform;
  memo.length = length;
  memo.result = result;
  return result;
}

void DraftRast_MoveTo(DraftRast* r, double x, double y) {
  r->point = {x, y};
  PageOf(r, x, y, &r->page_x, &r->page_y);
}

void DraftRast_LineTo(DraftRast* r, double x, double y) {
  const MathPt from = r->point, to{x, y};
  long nx, ny;
  PageOf(r, x, y, &nx, &ny);
  if (r->table_pairs > 0) {
    TableDash(r, r->page_x, r->page_y, nx, ny);
  } else if (Patterned(r)) {
    SolidLineType(r);
    const DraftSeg segment{from, to};
    PieceSink sink{r};
    const int kind = r->line_kind == 1 ? 2 : r->line_kind;
    DraftRast_DashSegment(&segment, kind, r->a, r->b, r->c, WritePiece, &sink);
  } else {
    DraftRast_SplitSegment(r, r->page_x, r->page_y, nx, ny);
  }
  r->point = to;
  r->page_x = nx;
  r->page_y = ny;
}

namespace {

// A polyline, its pattern set on its whole length (`phase`) or run from its
// start.
void PatternedLines(DraftRast* r, const MathPt* points, int count, bool phase) {
  if (!points || count < 2) return;
  if (!Patterned(r)) {
    DraftRast_MoveTo(r, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) DraftRast_LineTo(r, points[i].x, points[i].y);
    if (r->table_pairs == 0) DraftRast_RipJoints(r, points, count, nullptr);
    return;
  }
  SolidLineType(r);
  DraftDash dash;
  LoadPattern(r, &dash);
  if (phase) {
    double total = 0;
    for (int i = 1; i < count; ++i)
      total += Math_Distance(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    DraftRast_DashPhase(&dash, total);
  }
  // A joint is drawn when a visible piece ends on its vertex.
  std::vector<uint8_t> drawn(static_cast<size_t>(count), 0);
  for (int i = 1; i < count; ++i) {
    PieceSink sink{r};
    const DraftSeg segment{points[i - 1], points[i]};
    DraftRast_DashLine(&dash, &segment, WritePiece, &sink);
    if (sink.any && Math_Distance(sink.last_end.x, sink.last_end.y, points[i].x, points[i].y) <= kTolerance)
      drawn[static_cast<size_t>(i)] = 1;
  }
  DraftRast_MoveTo(r, points[count - 1].x, points[count - 1].y);
  DraftRast_RipJoints(r, points, count, drawn.data());
}

}  // namespace

void DraftRast_Polyline(DraftRast* r, const MathPt* points, int count) { PatternedLines(r, points, count, true); }

void DraftRast_CurveLines(DraftRast* r, const MathPt* points, int count) { PatternedLines(r, points, count, false); }

void DraftRast_Point(DraftRast* r, double x, double y) {
  long px, py;
  PageOf(r, x, y, &px, &py);
  VekPmp_Dot(Script(r), px, py);
}

void DraftRast_Circle(DraftRast* r, MathPt centre, double radius) {
  long cx, cy;
  PageOf(r, centre.x, centre.y, &cx, &cy);
  VekPmp_Circle(Script(r), cx, cy, DraftRast_ToPageLength(r, radius));
}

void DraftRast_Arc3(DraftRast* r, MathPt start, MathPt middle, MathPt end) {
  if (Patterned(r) || r->table_pairs > 0) {
    SolidLineType(r);
    if (r->table_pairs > 0) {
      // The table runs along the arc's chords from the arc's start.
      struct TableChords {
        DraftRast* r;
      } chords{r};
      DraftRast_ArcDash(
          &start, &middle, &end, kArcDashStep,
          [](const DraftSeg* chord, void* user) {
            DraftRast* rr = static_cast<TableChords*>(user)->r;
            long x1, y1, x2, y2;
            DraftRast_ToPage(rr, chord->p1.x, chord->p1.y, &x1, &y1);
            DraftRast_ToPage(rr, chord->p2.x, chord->p2.y, &x2, &y2);
            TableDash(rr, x1, y1, x2, y2);
          },
          &chords);
      return;
    }
    DraftDash dash;
    LoadPattern(r, &dash);
    DraftRast_DashPhase(&dash, DraftRast_ArcLength(&start, &middle, &end));
    PieceSink sink{r};
    DashedChords chords{&dash, &sink};
    DraftRast_ArcDash(&start, &middle, &end, kArcDashStep, DashChord, &chords);
    return;
  }
  WriteArcRecords(r, start, middle, end);
}

void DraftRast_OutlineLine(DraftRast* r, MathPt start, MathPt end) { DraftRast_LinePiece(r, start, end); }

void DraftRast_OutlineArc3(DraftRast* r, MathPt start, MathPt middle, MathPt end) {
  WriteArcRecords(r, start, middle, end);
}

void DraftRast_OutlineCircle(DraftRast* r, MathPt centre, double radius) { DraftRast_Circle(r, centre, radius); }

void DraftRast_PaintStart(DraftRast* r, double cx, double cy, double radius) {
  long px, py;
  PageOf(r, cx, cy, &px, &py);
  VekPmp_OutlineStart(Script(r), px, py, DraftRast_ToPageLength(r, radius));
}

void DraftRast_PaintEnd(DraftRast* r) { VekPmp_OutlineEnd(Script(r)); }
void DraftRast_HoleStart(DraftRast* r) { VekPmp_HoleStart(Script(r)); }
void DraftRast_HoleEnd(DraftRast* r) { VekPmp_HoleEnd(Script(r)); }

void DraftRast_RipJoints(DraftRast* r, const MathPt* points, int count, const uint8_t* drawn) {
  if (!r->setup.rip || r->width * 0.005 < 0.5 || count < 3) return;
  VekPmpScript* s = Script(r);
  const double w = r->width * 0.005;
  const long d = static_cast<long>(Math_RoundHalfAway(w * 100));
  const double scale = Mtx_ScaleLength(&r->setup.transform, w);
  if (scale <= kTolerance) return;
  const double radius = w * w / scale;
  bool opened = false;
  for (int i = 1; i + 1 < count; ++i) {
    if (drawn && !drawn[i]) continue;
    const MathPt& v = points[i];
    const double a = Math_DirAngle(points[i - 1].x, points[i - 1].y, v.x, v.y);
    const double b = Math_DirAngle(v.x, v.y, points[i + 1].x, points[i + 1].y);
    if (std::fabs(b - a) <= kTolerance) continue;
    double t = std::fmod(b - a, 2 * M_PI);
    if (t <= 0) t += 2 * M_PI;
    const bool left_turn = t <= M_PI;
    const double from = left_turn ? a - M_PI / 2 - kFiveDegrees : a + kNinetyFiveDegrees;
    const double to = left_turn ? b - M_PI / 2 + kFiveDegrees : b + M_PI / 2 - kFiveDegrees;
    const MathPt p1{v.x + radius * std::cos(from), v.y + radius * std::sin(from)};
    const MathPt p2{v.x + radius * std::cos(to), v.y + radius * std::sin(to)};
    long vx, vy, x1, y1, x2, y2;
    PageOf(r, v.x, v.y, &vx, &vy);
    PageOf(r, p1.x, p1.y, &x1, &y1);
    PageOf(r, p2.x, p2.y, &x2, &y2);
    if (!opened) {
      // The patches are filled outlines: a paint section inside the draft.
      VekPmp_WriteWord(s, PmpWord::kFinishDraft);
      VekPmp_WriteSection(s, 499);
      VekPmp_WriteSection(s, 200);
      VekPmp_WriteWord(s, PmpWord::kGoPaint);
      opened = true;
    }
    VekPmp_WriteRecord(s, PmpRecord::kPaint, {r->red, r->green, r->blue, 1, 100, 0, 0L, 0L});
    VekPmp_OutlineStart(s, vx, vy, d);
    VekPmp_Line(s, vx, vy, x1, y1);
    VekPmp_ArcCentre(s, x1, y1, vx, vy, x2, y2, left_turn ? 1 : 2);
    VekPmp_Line(s, x2, y2, vx, vy);
    VekPmp_OutlineEnd(s);
  }
  if (!opened) return;
  VekPmp_WriteWord(s, PmpWord::kFinishPaint);
  VekPmp_WriteSection(s, 299);
  VekPmp_WriteSection(s, 400);
  VekPmp_WriteWord(s, PmpWord::kGoDraft);
  VekPmp_Pen(s, r->red, r->green, r->blue, r->width);
}

#include "tools/division/div_mon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawlib/cutgeometry/cut_geometry.h"
#include "drawlib/render/xform_point.h"
#include "toolframe/pdbdb.h"
#include "toolframe/pdbdb_group_append.h"
#include "toolframe/sjis.h"

namespace {

constexpr int kGrid = 11;
constexpr int16_t kPen = 1;
constexpr int16_t kDashed = 2;
constexpr char kLongTitle[] = "長　尺　線";
constexpr char kSpareTitle[] = "分割予備線";

struct MonState {
  double width = 0.0, height = 0.0;  // drawing units
  Mtx matrix{};
  double sx = 1.0, sy = 1.0;
  int16_t line_attr = 0, face_attr = 0, text_attr = 0;
  double label_height = 0.0;  // drawing units
  double bend_radius = 0.0;   // monitor units
  bool long_drawn = false;
  int32_t spare_element = -1;
  // The titles of the long-sheet and the spare line, each spread over a
  // fifth of the frame's diagonal (pitches in drawing units).
  double long_pitch = 0.0, spare_pitch = 0.0;
  int32_t long_title = -1, spare_title = -1;
  // Row lines 1..9 of the automatic division (placed mm, elements); with
  // any of them the labels name row and column.
  int row_count = 0;
  double row_y[kDivMaxRowLines] = {};
  int32_t row_elements[kDivMaxRowLines] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool row_labels = false;
  int32_t labels[kGrid][kGrid];
};

MonState& State() {
  static MonState state;
  return state;
}

struct P {
  double x, y;
};

// A table position (placed mm) as a monitor point.
P Map(double x_mm, double y_mm) {
  const MonState& s = State();
  double p[2] = {x_mm / s.sx, y_mm / s.sy};
  Xform_Point(&s.matrix, p);
  return {p[0], p[1]};
}

// A point in drawing units as a monitor point.
P MapUnits(double x, double y) {
  double p[2] = {x, y};
  Xform_Point(&State().matrix, p);
  return {p[0], p[1]};
}

// Element numbers live in the packed table, so they are read and written by
// copy, never through a misaligned int32_t.
int32_t Get(const int32_t* element) {
  int32_t v;
  std::memcpy(&v, element, sizeof v);
  return v;
}
void Set(int32_t* element, int32_t v) { std::memcpy(element, &v, sizeof v); }

void Delete(DBCB* mon, int32_t* element) {
  if (Get(element) >= 0) DB_DELETE(mon, Get(element));
  Set(element, -1);
}

// Writes a polyline in place of *element (the old one is deleted: a figure
// of another length cannot take its place).
void PutPolyline(DBCB* mon, int32_t* element, const std::vector<P>& points) {
  Delete(mon, element);
  std::vector<double> xy;
  for (const P& p : points) {
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  int32_t number = -1;
  if (VekDb_PutPolyline(mon, &number, kPen, kDashed, 0, 0, xy.data(), static_cast<int>(xy.size() * sizeof(double))) == 0)
    Set(element, number);
}

void PutText(DBCB* mon, int32_t* element, P start, P end, double size, const char* text) {
  Delete(mon, element);
  int32_t number = -1;
  if (VekDb_PutText(mon, &number, kPen, size, 0, start.x, start.y, end.x, end.y, text) == 0) Set(element, number);
}

}  // namespace

double Mtx_RotateAngle(const Mtx* m) {
  double a[2] = {0, 0}, b[2] = {100, 100};
  Xform_Point(m, a);
  Xform_Point(m, b);
  return std::atan2(b[1] - a[1], b[0] - a[0]) - M_PI / 4;
}

void DivMon_AxisScales(const Mtx* m, double* sx, double* sy) {
  double o[2] = {0, 0}, x[2] = {100, 0}, y[2] = {0, 100};
  Xform_Point(m, o);
  Xform_Point(m, x);
  Xform_Point(m, y);
  if (sx) *sx = std::hypot(x[0] - o[0], x[1] - o[1]) / 100.0;
  if (sy) *sy = std::hypot(y[0] - o[0], y[1] - o[1]) / 100.0;
}

int DivMon_Begin(DBCB* mon, double width, double height, const Mtx* matrix) {
  MonState& s = State();
  s = MonState{};
  for (auto& row : s.labels) std::fill(std::begin(row), std::end(row), -1);
  s.width = width;
  s.height = height;
  s.matrix = *matrix;
  DivMon_AxisScales(matrix, &s.sx, &s.sy);
  // A degenerate placement would divide by zero: keep positions as given.
  if (!(s.sx > 0.0)) s.sx = 1.0;
  if (!(s.sy > 0.0)) s.sy = 1.0;
  s.label_height = 0.05 * std::hypot(width, height);
  s.long_pitch = 0.2 * std::hypot(width, height) / Sjis_CountChars(kLongTitle);
  s.spare_pitch = 0.2 * std::hypot(width, height) / Sjis_CountChars(kSpareTitle);
  s.bend_radius = Mtx_ScaleLength(matrix, 0.02 * std::min(width, height));
  if (!mon) return 0;
  const int32_t no_pitch[6] = {};
  s.line_attr = DB_PUT_ATT_LINE(mon, kPen, kDashed, no_pitch);
  s.face_attr = DB_PUT_ATT_FACE(mon, kPen, 0);
  s.text_attr = DB_PUT_ATT_TEXT(mon, kPen, 0, 0, 0);
  return s.line_attr && s.face_attr && s.text_attr ? 0 : -1;
}

double DivMon_LabelHeight() { return State().label_height; }
int32_t DivMon_TitleElement(bool spare) { return spare ? State().spare_title : State().long_title; }
double DivMon_BendRadius() { return State().bend_radius; }
int32_t DivMon_LabelElement(int row, int column) {
  if (row < 0 || row >= kGrid || column < 0 || column >= kGrid) return -1;
  return State().labels[row][column];
}

void DivMon_DrawLine(DBCB* mon, DivTable* table, int k) {
  if (!mon || k < 1 || k > table->count) return;
  DivLineEntry* e = DivTable_Line(table, k);
  std::vector<P> points{Map(e->x, table->height)};
  for (int j = 0; j < e->bend_count && j < kDivMaxBends; ++j) points.push_back(Map(e->bends[j].x, e->bends[j].y));
  points.push_back(Map(e->x, 0.0));
  PutPolyline(mon, &e->element, points);
  DivMon_Relabel(mon, table);
}

void DivMon_DrawBendMarker(DBCB* mon, int j, DivBendPoint* bend, bool draw) {
  if (!mon || j < 1 || j > kDivMaxBends) return;
  Delete(mon, &bend->marker);
  Delete(mon, &bend->label);
  if (!draw) return;
  const double r = State().bend_radius;
  const P at = Map(bend->x, bend->y);
  int32_t number = -1;
  if (VekDb_PutCircle(mon, &number, kPen, at.x, at.y, r) == 0) bend->marker = number;
  char text[8];
  std::snprintf(text, sizeof text, "%d", j);
  const double size = 2 * r;
  const P start{at.x + r, at.y - r};
  PutText(mon, &bend->label, start, {start.x + Sjis_CountChars(text) * size, start.y}, size, text);
}

void DivMon_DeleteLine(DBCB* mon, DivTable* table, int k) {
  if (!mon || k < 1 || k > table->count) return;
  DivLineEntry* e = DivTable_Line(table, k);
  Delete(mon, &e->element);
  for (int j = 0; j < kDivMaxBends; ++j) DivMon_DrawBendMarker(mon, j + 1, &e->bends[j], false);
}

void DivMon_DrawLongLine(DBCB* mon, DivTable* table) {
  if (!mon) return;
  MonState& s = State();
  PutPolyline(mon, &table->long_element, {Map(0.0, table->long_y), MapUnits(s.width, table->long_y / s.sy)});
  const double spare = DivTable_Line(table, kDivSpareLine)->x;
  PutPolyline(mon, &s.spare_element, {Map(spare, table->height), Map(spare, 0.0)});
  DivTable_Line(table, kDivSpareLine)->element = s.spare_element;
  // The long-sheet line's title lies on it from the sheet's left edge; the
  // spare line's runs up its left side, between the sheet's end and the
  // line, where neither the long-sheet line nor a label reaches. Both keep
  // a quarter of a character clear of their line.
  const double long_y = table->long_y / s.sy, long_gap = s.long_pitch / 4;
  PutText(mon, &s.long_title, MapUnits(0.0, long_y + long_gap),
          MapUnits(s.long_pitch * Sjis_CountChars(kLongTitle), long_y + long_gap),
          Mtx_ScaleLength(&s.matrix, s.long_pitch), kLongTitle);
  const double spare_x = spare / s.sx - s.spare_pitch / 4;
  PutText(mon, &s.spare_title, MapUnits(spare_x, 0.0), MapUnits(spare_x, s.spare_pitch * Sjis_CountChars(kSpareTitle)),
          Mtx_ScaleLength(&s.matrix, s.spare_pitch), kSpareTitle);
  s.long_drawn = true;
  DivMon_Relabel(mon, table);
}

void DivMon_DrawRowLine(DBCB* mon, const DivTable* table, int k, double y, int32_t* element) {
  MonState& s = State();
  if (element) *element = -1;
  if (!mon || k < 1 || k > kDivMaxRowLines || k > s.row_count + 1) return;
  s.row_count = std::max(s.row_count, k);
  s.row_y[k - 1] = y;
  s.row_labels = true;
  PutPolyline(mon, &s.row_elements[k - 1], {Map(0.0, y), MapUnits(s.width, y / s.sy)});
  DivMon_Relabel(mon, table);
  if (element) *element = s.row_elements[k - 1];
}

void DivMon_DeleteRowLine(DBCB* mon, const DivTable* table, int k) {
  MonState& s = State();
  if (!mon || k < 1 || k > s.row_count) return;
  Delete(mon, &s.row_elements[k - 1]);
  for (int j = k; j < s.row_count; ++j) {
    s.row_y[j - 1] = s.row_y[j];
    s.row_elements[j - 1] = s.row_elements[j];
  }
  --s.row_count;
  s.row_y[s.row_count] = 0.0;
  s.row_elements[s.row_count] = -1;
  if (s.row_count == 0) s.row_labels = false;
  // Relabelled also without column lines: the sheet then carries its one
  // label again instead of none.
  DivMon_Relabel(mon, table);
}

int DivMon_RowLineCount() { return State().row_count; }
int32_t DivMon_RowLineElement(int k) {
  return k >= 1 && k <= State().row_count ? State().row_elements[k - 1] : -1;
}

void DivMon_Relabel(DBCB* mon, const DivTable* table) {
  if (!mon) return;
  MonState& s = State();
  const int n = std::min<int>(table->count, kDivMaxLines);
  // Edges in drawing units: columns 0..n, rows 0..r (r = 1 once the
  // long-sheet line is drawn, or the row lines); a line above the sheet is
  // taken at its top.
  std::vector<double> xs{0.0};
  for (int k = 1; k <= n; ++k) xs.push_back(DivTable_Line(table, k)->x / s.sx);
  xs.push_back(s.width);
  std::vector<double> ys{0.0};
  const bool above = !s.row_labels && table->long_y / s.sy >= s.height;
  if (s.row_labels)
    for (int k = 1; k <= s.row_count; ++k) ys.push_back(std::min(s.row_y[k - 1] / s.sy, s.height));
  else if (s.long_drawn)
    ys.push_back(std::min(table->long_y / s.sy, s.height));
  ys.push_back(s.height);
  const int rows = static_cast<int>(ys.size()) - 1, columns = n + 1;
  const bool numbered_rows = s.row_labels || !(s.long_drawn || rows == 1 || above);
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      // Slots past the parts, and the upper row while it has no area.
      if (i >= rows || j >= columns || (above && i == rows - 1 && i > 0)) {
        Delete(mon, &s.labels[i][j]);
        continue;
      }
      const int e = !s.row_labels && s.long_drawn && i > 0 ? n + 1 + (j + 1) : j + 1;
      char text[16];
      if (numbered_rows)
        std::snprintf(text, sizeof text, "%d-%d", i + 1, e);
      else
        std::snprintf(text, sizeof text, "%d", e);
      const double h = s.label_height;
      const double half = Sjis_CountChars(text) * h / 2;
      const double cx = (xs[j] + xs[j + 1]) / 2, cy = (ys[i] + ys[i + 1]) / 2;
      PutText(mon, &s.labels[i][j], MapUnits(cx - half, cy - h / 2), MapUnits(cx + half, cy - h / 2),
              Mtx_ScaleLength(&s.matrix, h), text);
    }
  }
  const int32_t old = VekDb_GroupFind(mon, kDivLabelGroup, nullptr);
  if (old >= 0) DB_DELETE(mon, old);
  if (VekDb_GroupAppendBegin(mon, kDivLabelGroup) != 0) return;
  for (auto& row : s.labels)
    for (int32_t label : row)
      if (label >= 0) VekDb_GroupAdd(mon, label);
  int32_t group = -1;
  VekDb_GroupAppendEnd(mon, &group);
}

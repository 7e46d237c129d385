// Overlays in the monitor drawing: named groups that replace their earlier
// selves, every point mapped through the sheet's matrix.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "toolframe/drafts/drafts.h"
#include "toolframe/pdbdb.h"
#include "toolframe/sjis.h"

namespace {

struct Point {
  double x, y;
};

// Writes through the matrix and counts every element into the group.
class Overlay {
 public:
  // Copies the matrix, so later changes to the caller's matrix do not move this overlay. A null
  // matrix becomes the identity, so points pass through unchanged. The pen is used for every
  // element the overlay writes.
  Overlay(DBCB* dbcb, const Mtx* matrix, int16_t pen) : dbcb_(dbcb), pen_(pen) {
    if (matrix) matrix_ = *matrix;
    else Mtx_Identity(&matrix_);
  }
  Point Map(double x, double y) const {
    // Mtx_ApplyPoint works in place on the by-value copies of x and y, so the caller's coordinates
    // stay as they were.
    Mtx_ApplyPoint(&matrix_, &x, &y);
    return {x, y};
  }
  // Any nonzero return marks the whole overlay as failed. Any element that received a number (>=
  // 0) is still added to the group count and counted as written, so an element written before a
  // failure is counted too. Callers start number at -1, so an element left without a number is not
  // counted.
  void Count(int rc, int32_t number) {
    if (rc) ok_ = false;
    if (number >= 0) {
      VekDb_GroupCountAdd(number);
      ++written_;
    }
  }
  // The closed outline (0, 0), (0, h), (w, h), (w, 0) and a circle of
  // radius 10 about the mapped origin.
  void Outline(double w, double h) {
    // The fifth point repeats the first, which closes the outline. corners[0], the mapped origin,
    // is also the circle's centre.
    const Point corners[5] = {Map(0, 0), Map(0, h), Map(w, h), Map(w, 0), Map(0, 0)};
    double points[10];
    for (int i = 0; i < 5; ++i) {
      points[2 * i] = corners[i].x;
      points[2 * i + 1] = corners[i].y;
    }
    int32_t number = -1;
    // Five x,y pairs of doubles: 80 bytes, passed as a byte size rather than a point count.
    int rc = VekDb_PutPolyline(dbcb_, &number, pen_, 0, 0, 0, points, sizeof points);
    Count(rc, number);
    rc = VekDb_PutCircle(dbcb_, &number, pen_, corners[0].x, corners[0].y, 10);
    Count(rc, number);
  }
  // Text between two mapped points; size 0 takes the distance over the
  // number of characters.
  void Text(const char* text, Point a, Point b, double size = 0) {
    // Counts characters, not bytes, so a two-byte Shift JIS character sizes like one. Example:
    // "用紙サイズ" on 420 x 297 spans x 271.5 to 420, which is 148.5 / 5 = 29.7 per character. Empty
    // text writes nothing.
    int n = Sjis_CountChars(text);
    if (n <= 0) return;
    if (size <= 0) size = std::hypot(b.x - a.x, b.y - a.y) / n;
    int32_t number = -1;
    int rc = VekDb_PutText(dbcb_, &number, pen_, size, 0, a.x, a.y, b.x, b.y, text);
    Count(rc, number);
  }
  void Leader(Point a, Point b) {
    int32_t number = -1;
    int rc = VekDb_PutLeader(dbcb_, &number, pen_, 0, 0, 0, 5, a.x, a.y, b.x, b.y);
    Count(rc, number);
  }
  void Band(const double* points, int bytes) {
    int32_t number = -1;
    int rc = VekDb_PutPolylineAt(dbcb_, &number, pen_, 3, points, bytes);
    Count(rc, number);
  }
  // A failure anywhere gives -1 and the group is never ended. An overlay with nothing written
  // returns 0 without GroupEnd, so the earlier group removed by GroupBegin is not replaced.
  int Finish(const char* name) {
    if (!ok_) return -1;
    int32_t group = -1;
    if (!written_) return 0;
    return VekDb_GroupEnd(dbcb_, &group, name);
  }
  bool ok() const { return ok_; }

 private:
  DBCB* dbcb_;
  int16_t pen_;
  Mtx matrix_;
  bool ok_ = true;
  int written_ = 0;
};

// The dimension text of a distance at (x, y): "%dmm" of the distance
// rounded half away from zero, 10 units per character, centred.
void Dimension(Overlay& o, double distance, double x, double y) {
  char text[32];
  // llround rounds half away from zero, so 12.5 gives "13mm". With 4 characters the text runs from
  // x - 20 to x + 20, 40 units long, at size 10.
  std::snprintf(text, sizeof text, "%lldmm", static_cast<long long>(std::llround(distance)));
  int n = Sjis_CountChars(text);
  o.Text(text, o.Map(x - 5.0 * n, y), o.Map(x + 5.0 * n, y), 10);
}

}  // namespace

int VekDb_PaperFrame(DBCB* dbcb, double width, double height, const Mtx* matrix) {
  const char* name = "VEKPAPER_FRAME";
  // GroupBegin replaces the earlier group of this name. If it fails, the function returns -1
  // before drawing anything.
  if (VekDb_GroupBegin(dbcb, name)) return -1;
  Overlay o(dbcb, matrix, 8);
  o.Outline(width, height);
  double m = std::min(width, height);
  // The caption lies along the bottom edge, ending at the right corner, over half the shorter
  // side.
  o.Text("用紙サイズ", o.Map(width - m / 2, 0), o.Map(width, 0));
  return o.Finish(name);
}

int VekDb_SeikaFrame_Draw(DBCB* dbcb, int without_text, int sheet_number, int current, const char* text,
                          double width, double height, const Mtx* matrix) {
  char name[32];
  // The sheet number is part of the group name, so each sheet's frame replaces only its own
  // earlier frame. Frames 3 and 4 stay side by side.
  std::snprintf(name, sizeof name, "%s %d", "VEKSEIKA", sheet_number);
  if (VekDb_GroupBegin(dbcb, name)) return -1;
  Overlay o(dbcb, matrix, current ? 1 : 6);
  o.Outline(width, height);
  double m = std::min(width, height);
  o.Text("成果シート  ", o.Map(0, height), o.Map(m / 2, height));
  if (!without_text) {
    std::string packed;
    // Only ASCII blanks are dropped, and a null text counts as empty.
    for (const char* p = text ? text : ""; *p; ++p)
      if (*p != ' ') packed += *p;
    // All-blank or empty text becomes one blank, so n is at least 1 and the size division below
    // never divides by zero.
    if (packed.empty()) packed = " ";
    int n = Sjis_CountChars(packed.c_str());
    // Each character is a sixth of the shorter side, shrunk so the whole line fits the width. On
    // 600 x 400, "ABC" gets 66.67 per character and spans x 200 to 400. Sixty characters would
    // need 4000 units, so each gets 10 and the line spans 0 to 600.
    double s = m / 6;
    if (n * s > width) s = width / n;
    double y = height / 2 - s / 2;
    o.Text(packed.c_str(), o.Map(width / 2 - n * s / 2, y), o.Map(width / 2 + n * s / 2, y), s);
  }
  return o.Finish(name);
}

int VekDb_HaitiInfo(DBCB* dbcb, double a, double b, int side, double g, double w, double h,
                    const Mtx* matrix) {
  const char* name = "VEKHAITI_INFO";
  if (VekDb_GroupBegin(dbcb, name)) return -1;
  Overlay o(dbcb, matrix, -1);
  // The band is drawn only for side 1 (left edge, x 0 to g) or side 2 (top edge, y h - g to h),
  // and only with a positive width.
  bool band = (side == 1 || side == 2) && g > 0;
  if (band) {
    Point c[5];
    if (side == 1) {
      const Point p[5] = {{0, 0}, {0, h}, {g, h}, {g, 0}, {0, 0}};
      std::copy(p, p + 5, c);
    } else {
      const Point p[5] = {{0, h}, {w, h}, {w, h - g}, {0, h - g}, {0, h}};
      std::copy(p, p + 5, c);
    }
    double points[10];
    for (int i = 0; i < 5; ++i) {
      Point m = o.Map(c[i].x, c[i].y);
      points[2 * i] = m.x;
      points[2 * i + 1] = m.y;
    }
    o.Band(points, sizeof points);
    // From the band's fourth corner to its third.
    o.Text("    綴  じ  代    ", o.Map(c[3].x, c[3].y), o.Map(c[2].x, c[2].y), g);
  }
  if (a > 0) {
    // With a top band, the top distance is measured from the band's lower edge. Each distance gets
    // two leaders that come from 30 units outside toward its ends. Example: h 400, a 12.5, no
    // band: leaders 430→400 and 357.5→387.5, with the text at y 393.75.
    double t = band && side == 2 ? h - g : h;
    double x = w / 2;
    o.Leader(o.Map(x, h + 30), o.Map(x, t));
    o.Leader(o.Map(x, t - a - 30), o.Map(x, t - a));
    Dimension(o, a, x, t - a / 2);
    o.Leader(o.Map(x, a + 30), o.Map(x, a));
    o.Leader(o.Map(x, -30), o.Map(x, 0));
    Dimension(o, a, x, a / 2);
  }
  if (b > 0) {
    // A left band moves the start of the left distance from 0 to g.
    double s = band && side == 1 ? g : 0;
    double y = h / 2;
    o.Leader(o.Map(-30, y), o.Map(s, y));
    o.Leader(o.Map(s + b + 30, y), o.Map(s + b, y));
    Dimension(o, b, s + b / 2, y);
    o.Leader(o.Map(w - b - 30, y), o.Map(w - b, y));
    o.Leader(o.Map(w + 30, y), o.Map(w, y));
    Dimension(o, b, w - b / 2, y);
  }
  return o.Finish(name);
}

int MachineFrameDraft_SheetEdit_Multi(int sheet_number, int current, const char* text, double width,
                                      double height, const Mtx* matrix) {
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, "*") != 0) {
    std::printf("MachineFrameDraft_SheetEdit_Multi db_open Error [*]\n");
    return 0;
  }
  // The drawing function's result is not checked. Once "*" opens, the function returns 1.
  VekDb_SeikaFrame_Draw(&dbcb, 0, sheet_number, current, text, width, height, matrix);
  DB_CLOSE(&dbcb);
  return 1;
}

int MachineFrameDraft_SheetEdit(const char* text, double width, double height, const Mtx* matrix) {
  // Sheet number 0, drawn as the current sheet (pen 1).
  return MachineFrameDraft_SheetEdit_Multi(0, 1, text, width, height, matrix);
}

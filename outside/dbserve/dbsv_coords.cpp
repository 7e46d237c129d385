// Point conversion between drawing coordinates and a stored survey
// coordinate system, requests 132 and 133. The nine doubles of one are
//   0, 1  drawing point of the survey origin
//   2, 3  drawing units per survey unit along x, y (1000: mm per metre)
//   4     angle of the survey x axis in the drawing, radians counter-clockwise
//   5, 6  scale factors along x, y (multiply the units of 2, 3)
//   7, 8  survey coordinates of that origin
// so a new drawing's system 1 (0, 0, 1000, 1000, 0, 1, 1, 0, 0) reads
// drawing millimetres as survey metres.
#include <cmath>
#include <cstring>

#include "outside/dbserve/dbsv_state.h"

using namespace dbsv;

namespace {

constexpr int16_t kDraftToReal = 132;
constexpr int16_t kRealToDraft = 133;
constexpr size_t kSystemAt = 290;
constexpr size_t kResultAt = 294;
constexpr size_t kRealAt = 385;
constexpr size_t kDraftAt = 401;

struct Survey {
  double ox, oy, ux, uy, angle, rx, ry;  // ux, uy: drawing units per survey unit
};

// False for an undefined system or one that cannot be inverted.
bool surveyOf(const DrawDbDrawing& d, int16_t n, Survey* s) {
  auto it = d.coords.find(n);
  if (it == d.coords.end()) return false;
  double v[9];  // the stored struct is packed: copy, never point into it
  std::memcpy(v, it->second.values, sizeof v);
  *s = {v[0], v[1], v[2] * v[5], v[3] * v[6], v[4], v[7], v[8]};
  for (double x : {s->ox, s->oy, s->ux, s->uy, s->angle, s->rx, s->ry})
    if (!std::isfinite(x)) return false;
  return std::fabs(s->ux) > 1e-12 && std::fabs(s->uy) > 1e-12;
}

}  // namespace

bool Dbsv_DraftToReal(const DrawDbDrawing& d, int16_t system, double* x, double* y) {
  Survey s;
  if (!surveyOf(d, system, &s)) return false;
  double u = *x - s.ox, v = *y - s.oy;
  double c = std::cos(s.angle), sn = std::sin(s.angle);
  double rx = s.rx + (u * c + v * sn) / s.ux;
  double ry = s.ry + (v * c - u * sn) / s.uy;
  if (!std::isfinite(rx) || !std::isfinite(ry)) return false;
  *x = rx;
  *y = ry;
  return true;
}

bool Dbsv_RealToDraft(const DrawDbDrawing& d, int16_t system, double* x, double* y) {
  Survey s;
  if (!surveyOf(d, system, &s)) return false;
  double u = (*x - s.rx) * s.ux, v = (*y - s.ry) * s.uy;
  double c = std::cos(s.angle), sn = std::sin(s.angle);
  double dx = s.ox + u * c - v * sn;
  double dy = s.oy + u * sn + v * c;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  *x = dx;
  *y = dy;
  return true;
}

bool Dbsv_CoordRequest(DbsvServer&, DbsvOpen& o, DbsvBlock& b) {
  const int16_t code = i16(b, kCode);
  if (code != kDraftToReal && code != kRealToDraft) return false;
  const bool to_real = code == kDraftToReal;
  const size_t in = to_real ? kDraftAt : kRealAt, out = to_real ? kRealAt : kDraftAt;
  double x = f64(b, in), y = f64(b, in + 8);
  bool ok = to_real ? Dbsv_DraftToReal(o.file->draw, i16(b, kSystemAt), &x, &y)
                    : Dbsv_RealToDraft(o.file->draw, i16(b, kSystemAt), &x, &y);
  // A failed conversion answers the point unchanged and says so.
  if (!ok) {
    x = f64(b, in);
    y = f64(b, in + 8);
  }
  put<double>(b, out, x);
  put<double>(b, out + 8, y);
  put<int32_t>(b, kResultAt, ok ? 0 : 1);
  return true;
}

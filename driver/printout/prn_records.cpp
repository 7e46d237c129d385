#include "driver/printout/prn_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "driver/printout/prn_output.h"

namespace {

// The record being drawn with the run's state.
struct Rec {
  DrvOutState& s;
  DrvRecAttributes& a;
};

// The format keeps numbers to 32 bits; they are clamped further so that the
// pixel arithmetic below stays far from overflowing.
long Clamp(long long v) { return long(std::clamp<long long>(v, -1000000000LL, 1000000000LL)); }

int PenPixels(const DrvOutState& s, long w) {
  int px = int(std::trunc(w * double(s.pixelsPerMetreX) * 0.00001 + 0.5));
  return px < 1 ? 1 : px;
}

// Attributes that changed since they were last sent go to the device.
void SendPen(Rec& r, DrvDevice* dev) {
  DrvOutState& s = r.s;
  if (s.lastR != r.a.r || s.lastG != r.a.g || s.lastB != r.a.b) {
    DrvDev_SetColour(dev, r.a.r, r.a.g, r.a.b);
    s.lastR = r.a.r, s.lastG = r.a.g, s.lastB = r.a.b;
  }
  int px = PenPixels(s, r.a.penWidth);
  if (s.lastPenWidth != px) {
    DrvDev_SetPenWidth(dev, px);
    s.lastPenWidth = px;
  }
}

void SendCharSize(Rec& r, DrvDevice* dev) {
  DrvOutState& s = r.s;
  int w = int(r.a.charWidth * double(s.pixelsPerMetreX) * 0.00001);
  int h = int(r.a.charHeight * double(s.pixelsPerMetreY) * 0.00001);
  if (s.lastCharWidth != w || s.lastCharHeight != h) {
    DrvDev_SetCharSize(dev, w, h);
    s.lastCharWidth = w, s.lastCharHeight = h;
  }
}

// Device (or none) for a drawing record; marks the page as having content.
DrvDevice* Drawing(Rec& r) {
  DrvOutState& s = r.s;
  if (!s.device) return nullptr;
  s.pageHasContent = 1;
  if (!r.a.outline) SendPen(r, s.device);
  return s.device;
}

void Line(const DrvOutState& s, DrvDevice* dev, double x1, double y1, double x2, double y2) {
  DrvDev_Line(dev, DrvOut_ToPixelsX(s, std::trunc(x1)), DrvOut_ToPixelsY(s, std::trunc(y1)),
              DrvOut_ToPixelsX(s, std::trunc(x2)), DrvOut_ToPixelsY(s, std::trunc(y2)));
}

// The part [from, to] of the line from (x, y) along (ux, uy) over length
// (record units) that comes within `reach` of the page; false when none does.
bool PageSpan(const DrvOutState& s, const DrvDevice* dev, double x, double y, double ux, double uy, double length,
              double reach, double* from, double* to) {
  const double kx = s.pixelsPerMetreX * 0.00001, ky = s.pixelsPerMetreY * 0.00001;
  if (!(kx > 0) || !(ky > 0)) {
    *from = 0, *to = length;
    return true;
  }
  // The page in record units, grown by the reach and two pixels.
  const double lo[2] = {-s.marginX - reach - 2 / kx, -s.marginY - reach - 2 / ky};
  const double hi[2] = {DrvDev_Width(dev) / kx - s.marginX + reach + 2 / kx,
                        DrvDev_Height(dev) / ky - s.marginY + reach + 2 / ky};
  const double at[2] = {x, y}, along[2] = {ux, uy};
  double t0 = 0, t1 = length;
  for (int k = 0; k < 2; ++k) {
    if (along[k] == 0) {
      if (at[k] < lo[k] || at[k] > hi[k]) return false;
      continue;
    }
    double a = (lo[k] - at[k]) / along[k], b = (hi[k] - at[k]) / along[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a), t1 = std::min(t1, b);
  }
  *from = t0, *to = t1;
  return t0 <= t1;
}

// Line type 1 outside an outline: dashes of pitch1, every other piece.
void DashedLine(Rec& r, DrvDevice* dev, long x1, long y1, long x2, long y2) {
  if (r.a.pitch1 == 0) {
    DbgPrt_Printf("ｴﾗｰ!! LL1が0です。この線分は描画されません\n");
    return;
  }
  double dx = double(x2) - x1, dy = double(y2) - y1;
  double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return;
  double theta = std::atan2(dy, dx);
  double p = r.a.pitch1;
  double sx = p * std::cos(theta), sy = p * std::sin(theta);
  long n = long(std::trunc(length / p));
  double rest = std::fmod(length, p);
  // Only the dashes that can reach the page are drawn: a line running far
  // past it with a short pitch would otherwise send billions of them.
  double from = 0, to = 0;
  if (!PageSpan(r.s, dev, x1, y1, std::cos(theta), std::sin(theta), length, p + r.a.penWidth, &from, &to)) return;
  long first = std::max(1L, long(std::floor(from / p))), last = std::min(n, long(std::ceil(to / p)) + 1);
  if (first % 2 == 0) ++first;
  for (long i = first; i <= last; i += 2)
    Line(r.s, dev, x1 + (i - 1) * sx, y1 + (i - 1) * sy, x1 + i * sx, y1 + i * sy);
  if (n % 2 == 0 && rest > 0) Line(r.s, dev, x1 + n * sx, y1 + n * sy, double(x2), double(y2));
}

void Outline(Rec& r, PmpRecord word) {
  DrvOutState& s = r.s;
  DrvDevice* dev = s.device;
  if (word == PmpRecord::kOutlineStart) {
    r.a.outlinePaint = r.a.paint;
    if (dev) DrvDev_BeginOutline(dev);
    r.a.outline = 1;
  } else if (word == PmpRecord::kHoleStart) {
    if (dev) DrvDev_HoleStart(dev);
  } else if (word == PmpRecord::kHoleEnd) {
    if (dev) DrvDev_HoleEnd(dev);
  } else if (word == PmpRecord::kOutlineEnd) {
    r.a.outline = 0;
    if (!dev) return;
    const DrvRecPaint& p = r.a.paint;
    DrvDev_SetColour(dev, p.r, p.g, p.b);
    s.lastR = p.r, s.lastG = p.g, s.lastB = p.b;
    auto px = [&](double v) {
      double d = v * s.pixelsPerMetreX * 0.00001;
      return d < 1 ? 1 : int(d);
    };
    if (p.kind == 1) DrvDev_SetDensity(dev, p.density);
    else if (p.kind == 2) DrvDev_SetHatch(dev, p.angle, px(p.pitch), px(p.width));
    else if (p.kind == 3) DrvDev_SetCrossHatch(dev, p.angle, px(p.pitch), px(p.width));
    if (p.kind >= 1 && p.kind <= 3) {
      DrvDev_FillOutline(dev);
      s.pageHasContent = 1;
      s.outlineFilled = 1;
    } else {
      DrvDev_AbortOutline(dev);  // other kinds draw nothing
    }
  }
}

}  // namespace

void DrvRec_Interpret(DrvOutState& out, DrvRecAttributes& attr, const PmpRecordFields& f) {
  Rec r{out, attr};
  const int64_t* v = f.integer;
  auto x = [&](int i) { return DrvOut_ToPixelsX(out, Clamp(v[i])); };
  auto y = [&](int i) { return DrvOut_ToPixelsY(out, Clamp(v[i])); };
  auto xf = [&](int i) { return DrvOut_ToPixelsXF(out, Clamp(v[i])); };
  auto yf = [&](int i) { return DrvOut_ToPixelsYF(out, Clamp(v[i])); };
  switch (f.record) {
    case PmpRecord::kPen:
      attr.r = int(v[0]), attr.g = int(v[1]), attr.b = int(v[2]);
      attr.penWidth = int(std::llabs(Clamp(v[3])));
      break;
    case PmpRecord::kDot:
      if (DrvDevice* dev = Drawing(r)) DrvDev_Point(dev, x(0), y(1));
      break;
    case PmpRecord::kLine: {
      DrvDevice* dev = Drawing(r);
      if (!dev) break;
      long x1 = Clamp(v[0]), y1 = Clamp(v[1]), x2 = Clamp(v[2]), y2 = Clamp(v[3]);
      if (!attr.outline && attr.lineType == 1) DashedLine(r, dev, x1, y1, x2, y2);
      else Line(out, dev, x1, y1, x2, y2);
      break;
    }
    case PmpRecord::kArc3:
      if (DrvDevice* dev = Drawing(r)) DrvDev_Arc3(dev, xf(0), yf(1), xf(2), yf(3), xf(4), yf(5));
      break;
    case PmpRecord::kCircle:
      if (DrvDevice* dev = Drawing(r)) DrvDev_Circle(dev, x(0), y(1), PenPixels(out, std::labs(Clamp(v[2]))));
      break;
    case PmpRecord::kArcCentre:
      if (DrvDevice* dev = Drawing(r)) DrvDev_ArcCentre(dev, xf(0), yf(1), xf(2), yf(3), xf(4), yf(5), v[6] == 1);
      break;
    case PmpRecord::kText: {
      DrvDevice* dev = Drawing(r);
      if (!dev) break;
      SendCharSize(r, dev);
      DrvDev_Text(dev, xf(0), yf(1), xf(2), yf(3), std::string(f.text).c_str());
      break;
    }
    case PmpRecord::kStamp: {
      // The page number's box, by two corners: the text stands level on the
      // box's lower edge, from its left side to its right. Read as a base
      // line, the diagonal tilted the number and pushed it off the box.
      DrvDevice* dev = Drawing(r);
      if (!dev) break;
      SendCharSize(r, dev);
      const double left = std::min(xf(0), xf(2)), right = std::max(xf(0), xf(2));
      const double base = std::min(yf(1), yf(3));
      DrvDev_Text(dev, left, base, right, base, std::string(f.text).c_str());
      break;
    }
    case PmpRecord::kOutlineStart:
    case PmpRecord::kHoleStart:
    case PmpRecord::kHoleEnd:
    case PmpRecord::kOutlineEnd:
      Outline(r, f.record);
      break;
    case PmpRecord::kLineType:
      attr.lineType = int(v[0]);
      attr.pitch1 = int(std::llabs(Clamp(v[1])));
      attr.pitch2 = int(std::llabs(Clamp(v[2])));
      attr.pitch3 = int(std::llabs(Clamp(v[3])));
      break;
    case PmpRecord::kPaint: {
      DrvRecPaint& p = attr.paint;
      p.r = int(v[0]), p.g = int(v[1]), p.b = int(v[2]);
      p.kind = int(v[3]);
      if (p.kind == 1) {
        p.density = static_cast<int16_t>(v[4]);
      } else {
        p.angle = std::isfinite(f.real[5]) ? f.real[5] : 0;
        p.pitch = double(Clamp(v[6]));
        p.width = double(Clamp(v[7]));
      }
      break;
    }
    case PmpRecord::kCharSize:
      attr.charWidth = int(Clamp(v[0]));
      attr.charHeight = int(Clamp(v[1]));
      break;
    case PmpRecord::kFace: {
      std::string face(f.text);
      if (out.device && face != out.lastFace) {
        DrvDev_SetFace(out.device, face.c_str());
        out.lastFace = face;
      }
      break;
    }
    case PmpRecord::kTextStyle: {
      int bits = int(v[0] & 0xF);
      if (out.device && bits != out.lastStyle) {
        DrvDev_SetTextStyle(out.device, (bits & 1) ? 700 : 400, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0);
        out.lastStyle = bits;
      }
      break;
    }
    case PmpRecord::kTextMode:
    case PmpRecord::kFontNumber:
      // The layout mode changes only the face of a STEP drawing's texts, and
      // the stage never learns that a drawing is one; the font number is
      // the face record's business.
      break;
  }
}

bool DrvRec_InterpretLine(DrvOutState& out, DrvRecAttributes& attr, const char* line) {
  PmpRecordFields fields;
  bool ignored = false;
  if (!line || !Pmp_ParseRecord(line, &fields, &ignored).empty()) return false;
  if (ignored) return true;  // a record the stage passes over
  DrvRec_Interpret(out, attr, fields);
  return true;
}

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

struct Paint {
  int r = 0, g = 0, b = 0;
  int kind = 0;
  int16_t density = 0;
  double angle = 0, pitch = 0, width = 0;
};

struct Attributes {
  int r = 0, g = 0, b = 0;
  int penWidth = 0;
  int lineType = 0;
  int pitch1 = 0, pitch2 = 0, pitch3 = 0;
  Paint paint;
  Paint outlinePaint;
  int charWidth = 0, charHeight = 0;
  int outline = 0;
};

Attributes g_attr;

// Lines come from files: every number is read into a wide value first and
// clamped, so a hostile record cannot overflow the arithmetic below.
long Clamp(long long v) { return long(std::clamp<long long>(v, -1000000000LL, 1000000000LL)); }

int PenPixels(long w) {
  DrvOutState& s = DrvOut_State();
  int px = int(std::trunc(w * double(s.pixelsPerMetreX) * 0.00001 + 0.5));
  return px < 1 ? 1 : px;
}

// Attributes that changed since they were last sent go to the device.
void SendPen(DrvDevice* dev) {
  DrvOutState& s = DrvOut_State();
  if (s.lastR != g_attr.r || s.lastG != g_attr.g || s.lastB != g_attr.b) {
    DrvDev_SetColour(dev, g_attr.r, g_attr.g, g_attr.b);
    s.lastR = g_attr.r, s.lastG = g_attr.g, s.lastB = g_attr.b;
  }
  int px = PenPixels(g_attr.penWidth);
  if (s.lastPenWidth != px) {
    DrvDev_SetPenWidth(dev, px);
    s.lastPenWidth = px;
  }
}

void SendCharSize(DrvDevice* dev) {
  DrvOutState& s = DrvOut_State();
  int w = int(g_attr.charWidth * double(s.pixelsPerMetreX) * 0.00001);
  int h = int(g_attr.charHeight * double(s.pixelsPerMetreY) * 0.00001);
  if (s.lastCharWidth != w || s.lastCharHeight != h) {
    DrvDev_SetCharSize(dev, w, h);
    s.lastCharWidth = w, s.lastCharHeight = h;
  }
}

// Device (or none) for a drawing record; marks the page as having content.
DrvDevice* Drawing() {
  DrvOutState& s = DrvOut_State();
  if (!s.device) return nullptr;
  s.pageHasContent = 1;
  if (!g_attr.outline) SendPen(s.device);
  return s.device;
}

void Line(DrvDevice* dev, double x1, double y1, double x2, double y2) {
  DrvDev_Line(dev, DrvOut_ToPixelsX(std::trunc(x1)), DrvOut_ToPixelsY(std::trunc(y1)),
              DrvOut_ToPixelsX(std::trunc(x2)), DrvOut_ToPixelsY(std::trunc(y2)));
}

// Line type 1 outside an outline: dashes of pitch1, every other piece.
void DashedLine(DrvDevice* dev, long x1, long y1, long x2, long y2) {
  if (g_attr.pitch1 == 0) {
    DbgPrt_Printf("ｴﾗｰ!! LL1が0です。この線分は描画されません\n");
    return;
  }
  double dx = double(x2) - x1, dy = double(y2) - y1;
  double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return;
  double theta = std::atan2(dy, dx);
  double p = g_attr.pitch1;
  double sx = p * std::cos(theta), sy = p * std::sin(theta);
  long n = long(std::trunc(length / p));
  double rest = std::fmod(length, p);
  for (long i = 1; i <= n; i += 2)
    Line(dev, x1 + (i - 1) * sx, y1 + (i - 1) * sy, x1 + i * sx, y1 + i * sy);
  if (n % 2 == 0 && rest > 0) Line(dev, x1 + n * sx, y1 + n * sy, double(x2), double(y2));
}

// "[text]" less its first and last character.
std::string UnbracketText(const char* value) {
  std::string v = value ? value : "";
  if (v.size() < 2) return {};
  return v.substr(1, v.size() - 2);
}

void Outline(const char* word) {
  DrvOutState& s = DrvOut_State();
  DrvDevice* dev = s.device;
  std::string w = word;
  if (w.rfind("ST", 0) == 0) {
    g_attr.outlinePaint = g_attr.paint;
    if (dev) DrvDev_BeginOutline(dev);
    g_attr.outline = 1;
  } else if (w.rfind("HS", 0) == 0) {
    if (dev) DrvDev_HoleStart(dev);
  } else if (w.rfind("HE", 0) == 0) {
    if (dev) DrvDev_HoleEnd(dev);
  } else if (w.rfind("ED", 0) == 0) {
    g_attr.outline = 0;
    if (!dev) return;
    const Paint& p = g_attr.paint;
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

void DrvRec_Reset() { g_attr = Attributes{}; }

void DrvRec_Interpret(const char* line) {
  if (!line) return;
  char* end = nullptr;
  long number = std::strtol(line, &end, 10);
  if (end == line) return;
  long long v[9] = {};
  switch (number) {
    case 0:
      if (std::sscanf(line, " %*d %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3]) >= 4) {
        g_attr.r = int(std::clamp<long long>(v[0], 0, 255));
        g_attr.g = int(std::clamp<long long>(v[1], 0, 255));
        g_attr.b = int(std::clamp<long long>(v[2], 0, 255));
        g_attr.penWidth = int(std::llabs(Clamp(v[3])));
      }
      break;
    case 1:
      if (std::sscanf(line, " %*d %lld %lld", &v[0], &v[1]) == 2) {
        if (DrvDevice* dev = Drawing()) DrvDev_Point(dev, DrvOut_ToPixelsX(Clamp(v[0])), DrvOut_ToPixelsY(Clamp(v[1])));
      }
      break;
    case 2:
      if (std::sscanf(line, " %*d %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3]) == 4) {
        DrvDevice* dev = Drawing();
        if (!dev) break;
        long x1 = Clamp(v[0]), y1 = Clamp(v[1]), x2 = Clamp(v[2]), y2 = Clamp(v[3]);
        if (!g_attr.outline && g_attr.lineType == 1) DashedLine(dev, x1, y1, x2, y2);
        else Line(dev, x1, y1, x2, y2);
      }
      break;
    case 3:
      if (std::sscanf(line, " %*d %lld %lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6) {
        if (DrvDevice* dev = Drawing())
          DrvDev_Arc3(dev, DrvOut_ToPixelsXF(Clamp(v[0])), DrvOut_ToPixelsYF(Clamp(v[1])),
                      DrvOut_ToPixelsXF(Clamp(v[2])), DrvOut_ToPixelsYF(Clamp(v[3])),
                      DrvOut_ToPixelsXF(Clamp(v[4])), DrvOut_ToPixelsYF(Clamp(v[5])));
      }
      break;
    case 4:
      if (std::sscanf(line, " %*d %lld %lld %lld", &v[0], &v[1], &v[2]) == 3) {
        if (DrvDevice* dev = Drawing()) DrvDev_Circle(dev, DrvOut_ToPixelsX(Clamp(v[0])), DrvOut_ToPixelsY(Clamp(v[1])),
                                                      PenPixels(std::labs(Clamp(v[2]))));
      }
      break;
    case 33:
      if (std::sscanf(line, " %*d %lld %lld %lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                      &v[6]) == 7) {
        if (DrvDevice* dev = Drawing())
          DrvDev_ArcCentre(dev, DrvOut_ToPixelsXF(Clamp(v[0])), DrvOut_ToPixelsYF(Clamp(v[1])),
                           DrvOut_ToPixelsXF(Clamp(v[2])), DrvOut_ToPixelsYF(Clamp(v[3])),
                           DrvOut_ToPixelsXF(Clamp(v[4])), DrvOut_ToPixelsYF(Clamp(v[5])), v[6] == 1);
      }
      break;
    case 7:
    case 77: {
      double angle = 0;
      int used = 0;
      if (std::sscanf(line, " %*d %lld %lld %lld %lld %lf %n", &v[0], &v[1], &v[2], &v[3], &angle, &used) < 5 ||
          used == 0)
        break;
      DrvDevice* dev = Drawing();
      if (!dev) break;
      SendCharSize(dev);
      DrvDev_Text(dev, DrvOut_ToPixelsXF(Clamp(v[0])), DrvOut_ToPixelsYF(Clamp(v[1])), DrvOut_ToPixelsXF(Clamp(v[2])),
                  DrvOut_ToPixelsYF(Clamp(v[3])), UnbracketText(line + used).c_str());
      break;
    }
    case 16: {
      char word[8] = {};
      if (std::sscanf(line, " %*d %lld %lld %lld %7s", &v[0], &v[1], &v[2], word) == 4)
        Outline(word);
      break;
    }
    case -2:
      if (std::sscanf(line, " %*d %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3]) >= 1) {
        g_attr.lineType = v[0] >= 0 && v[0] <= 4 ? int(v[0]) : 0;
        g_attr.pitch1 = int(std::llabs(Clamp(v[1])));
        g_attr.pitch2 = int(std::llabs(Clamp(v[2])));
        g_attr.pitch3 = int(std::llabs(Clamp(v[3])));
      }
      break;
    case -3: {
      double angle = 0;
      if (std::sscanf(line, " %*d %lld %lld %lld %lld %lld %lf %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4], &angle,
                      &v[5], &v[6]) >= 5) {
        Paint& p = g_attr.paint;
        p.r = int(std::clamp<long long>(v[0], 0, 255));
        p.g = int(std::clamp<long long>(v[1], 0, 255));
        p.b = int(std::clamp<long long>(v[2], 0, 255));
        p.kind = int(Clamp(v[3]));
        if (p.kind == 1) {
          p.density = static_cast<int16_t>(v[4]);
        } else {
          p.angle = std::isfinite(angle) ? angle : 0;
          p.pitch = double(Clamp(v[5]));
          p.width = double(Clamp(v[6]));
        }
      }
      break;
    }
    case -4:
      if (std::sscanf(line, " %*d %lld %lld", &v[0], &v[1]) == 2) {
        g_attr.charWidth = int(Clamp(v[0]));
        g_attr.charHeight = int(Clamp(v[1]));
      }
      break;
    case -10: {
      int used = 0;
      std::sscanf(line, " %*d %n", &used);
      if (used == 0) break;
      std::string face = UnbracketText(line + used);
      DrvOutState& s = DrvOut_State();
      if (s.device && face != s.lastFace) {
        DrvDev_SetFace(s.device, face.c_str());
        s.lastFace = face;
      }
      break;
    }
    case -41:
      if (std::sscanf(line, " %*d %lld", &v[0]) == 1) {
        DrvOutState& s = DrvOut_State();
        int bits = int(v[0] & 0xF);
        if (s.device && bits != s.lastStyle) {
          DrvDev_SetTextStyle(s.device, (bits & 1) ? 700 : 400, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0);
          s.lastStyle = bits;
        }
      }
      break;
    default:
      break;  // -42, -50, -52 and unknown records change nothing here
  }
}

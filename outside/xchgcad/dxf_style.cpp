// Colours and line types of DXF entities as the drawing's pens and line
// attributes know them.
#include <cmath>

#include "outside/xchgcad/dxf_internal.h"
#include "platform/kernel/text.h"

uint32_t Dxf_AciRgb(int aci) {
  auto rgb = [](int r, int g, int b) { return static_cast<uint32_t>((r << 16) | (g << 8) | b); };
  switch (aci) {
    case 1: return rgb(255, 0, 0);
    case 2: return rgb(255, 255, 0);
    case 3: return rgb(0, 255, 0);
    case 4: return rgb(0, 255, 255);
    case 5: return rgb(0, 0, 255);
    case 6: return rgb(255, 0, 255);
    case 8: return rgb(128, 128, 128);
    case 9: return rgb(192, 192, 192);
    case 250: return rgb(51, 51, 51);
    case 251: return rgb(91, 91, 91);
    case 252: return rgb(132, 132, 132);
    case 253: return rgb(173, 173, 173);
    case 254: return rgb(214, 214, 214);
    case 255: return rgb(255, 255, 255);
    default: break;
  }
  if (aci < 10 || aci > 249) return rgb(0, 0, 0);  // 7 (and anything unknown) is black on paper
  // 10..249: 24 hues 15 degrees apart, five brightnesses, each full and pale.
  const double hue = ((aci - 10) / 10) * 15.0;
  const int j = aci % 10;
  const double value[5] = {255, 165, 127, 76, 38};
  double h6 = hue / 60.0;
  double x = 1 - std::fabs(std::fmod(h6, 2.0) - 1);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h6)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
  }
  if (j % 2 == 1) r = r + (1 - r) / 2, g = g + (1 - g) / 2, b = b + (1 - b) / 2;
  double v = value[j / 2];
  return rgb(static_cast<int>(r * v), static_cast<int>(g * v), static_cast<int>(b * v));
}

DxfLineClass Dxf_ClassifyLtype(const std::vector<double>& e) {
  DxfLineClass c;
  if (e.empty()) return c;
  bool all_dots = true;
  for (size_t i = 0; i < e.size(); ++i) {
    bool gap = e[i] < 0;
    if (!gap && e[i] != 0) all_dots = false;
  }
  auto dash = [&](size_t i) { return e[i] >= 0; };
  auto near = [](double x, double y) { return std::fabs(std::fabs(x) - std::fabs(y)) <= 0.01 * std::max(std::fabs(x), std::fabs(y)); };
  // Strictly alternating dash, gap pairs are the families the plot driver dashes.
  bool pairs = e.size() % 2 == 0;
  for (size_t i = 0; pairs && i < e.size(); ++i)
    if (dash(i) != (i % 2 == 0)) pairs = false;
  if (pairs && all_dots) {
    c.kind = 1;
    c.b = std::fabs(e[1]);
    return c;
  }
  if (pairs && e.size() == 2 && e[0] > 0) {
    c.kind = 2, c.a = e[0], c.b = -e[1];
    return c;
  }
  if (pairs && e.size() == 4 && e[0] > 0 && near(e[1], e[3])) {
    c.kind = 3, c.a = e[0], c.b = -e[1], c.c = e[2];
    return c;
  }
  if (pairs && e.size() == 6 && e[0] > 0 && near(e[1], e[3]) && near(e[1], e[5]) && near(e[2], e[4])) {
    c.kind = 4, c.a = e[0], c.b = -e[1], c.c = e[2];
    return c;
  }
  // Anything else: the element's own dash table, a dot as a 0.1 mm dash.
  c.kind = 6;
  for (size_t i = 0; i < e.size(); ++i) {
    double v = std::fabs(e[i]);
    if (dash(i)) {
      if (c.dashes.size() % 2 == 1) c.dashes.push_back(0);  // two dashes in a row: no gap between
      c.dashes.push_back(v == 0 ? -0.1 : v);                // a dot: fixed length, marked negative
    } else {
      if (c.dashes.size() % 2 == 0) c.dashes.push_back(0);  // a leading gap: an empty dash first
      c.dashes.push_back(v);
    }
  }
  if (c.dashes.size() % 2 == 1) c.dashes.push_back(0);
  if (c.dashes.size() > 10) {
    c.dashes.resize(10);
    c.dropped = true;
  }
  return c;
}

std::string Dxf_Utf8OfCp932(const std::string& cp932) {
  auto u = Kernel_Cp932ToUtf8(cp932);
  return u ? *u : cp932;
}

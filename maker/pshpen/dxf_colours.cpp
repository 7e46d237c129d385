// The DXF colour index: 1..9 named colours, 10..249 twenty-four hues in
// five shades, each full and half saturated, 250..255 greys. Number 7
// ("white or black") is black on paper, as are 0 and 256 (by block, by
// layer) and anything outside the table.
#include <cmath>

#include "maker/pshpen/psh_document.h"

void Psh_DxfColour(int number, uint8_t rgb[3]) {
  static const uint8_t named[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                       {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {0, 0, 0},
                                       {128, 128, 128}, {192, 192, 192}};
  static const uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (number >= 1 && number <= 9) {
    for (int i = 0; i < 3; ++i) rgb[i] = named[number][i];
  } else if (number >= 250 && number <= 255) {
    rgb[0] = rgb[1] = rgb[2] = greys[number - 250];
  } else if (number >= 10 && number <= 249) {
    static const double values[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    const double hue = ((number - 10) / 10) * 15.0;
    const int shade = (number - 10) % 10;
    const double value = values[shade / 2];
    const double saturation = shade % 2 ? 0.5 : 1.0;
    // HSV to RGB.
    const double c = value * saturation;
    const double h = hue / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1) r = c, g = x;
    else if (h < 2) r = x, g = c;
    else if (h < 3) g = c, b = x;
    else if (h < 4) g = x, b = c;
    else if (h < 5) r = x, b = c;
    else r = c, b = x;
    const double m = value - c;
    rgb[0] = static_cast<uint8_t>(std::lround((r + m) * 255));
    rgb[1] = static_cast<uint8_t>(std::lround((g + m) * 255));
    rgb[2] = static_cast<uint8_t>(std::lround((b + m) * 255));
  }
}

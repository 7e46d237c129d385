// The library's pictures, drawn by code: icons 2001-2018, cursors
// 1001-1009 and 1099, the send-status window's hold pictures 3151 and 3152,
// and the result buttons' pictures of the sheet tools (3111/3112, 3131/3132
// and 3141/3142 for large displays, 3161/3162, 3181/3182 and 3191/3192
// otherwise). Plain
// shapes in a few colours; only their ids and sizes matter to the suite.
#include <cmath>

#include "maker/resources/canvas.h"
#include "maker/resources/resource_tables.h"
#include "platform/user/resources.h"

namespace vekres {
namespace {

constexpr uint32_t kBlack = Argb(0, 0, 0);
constexpr uint32_t kWhite = Argb(255, 255, 255);
constexpr uint32_t kGrey = Argb(128, 128, 128);
constexpr uint32_t kFaceGrey = Argb(192, 192, 192);
constexpr uint32_t kBlue = Argb(0, 64, 160);
constexpr uint32_t kRed = Argb(200, 0, 0);
constexpr uint32_t kGreen = Argb(0, 140, 60);
constexpr uint32_t kYellow = Argb(240, 200, 0);

// A sheet of paper with pen lines, the motif of most pictures.
void Sheet(Canvas& c, double x0, double y0, double x1, double y1, uint32_t ink) {
  c.Rect(c.S(x0), c.S(y0), c.S(x1), c.S(y1), kWhite);
  c.Frame(c.S(x0), c.S(y0), c.S(x1), c.S(y1), kBlack);
  c.Line(c.S(x0 + 2), c.S(y1 - 3), c.S(x1 - 2), c.S(y0 + 3), ink);
  c.Line(c.S(x0 + 2), c.S(y0 + 3), c.S(x0 + (x1 - x0) / 2), c.S(y1 - 3), ink);
}

// A plotter: body, paper coming out of it.
void Plotter(Canvas& c, uint32_t body) {
  Sheet(c, 8, 2, 24, 14, kBlue);
  c.Rect(c.S(2), c.S(14), c.S(29), c.S(26), body);
  c.Frame(c.S(2), c.S(14), c.S(29), c.S(26), kBlack);
  c.Rect(c.S(6), c.S(19), c.S(25), c.S(21), kBlack);
  c.Disc(c.S(26), c.S(17), std::max(1, c.S(1.2)), kGreen);
}

void Clock(Canvas& c, double cx, double cy, double r) {
  c.Disc(c.S(cx), c.S(cy), c.S(r), kBlack);
  c.Disc(c.S(cx), c.S(cy), c.S(r) - std::max(1, c.S(1)), kWhite);
  c.Line(c.S(cx), c.S(cy), c.S(cx), c.S(cy - r * 0.7), kBlack);
  c.Line(c.S(cx), c.S(cy), c.S(cx + r * 0.5), c.S(cy), kBlack);
}

void Arrow(Canvas& c, double x, double y, double len, uint32_t colour) {
  for (int w = -1; w <= 1; ++w) c.Line(c.S(x), c.S(y) + w, c.S(x + len), c.S(y) + w, colour);
  for (int i = 0; i <= c.S(4); ++i) c.Line(c.S(x + len) - i, c.S(y) - i, c.S(x + len) - i, c.S(y) + i, colour);
}

// Icons: each id a colour and a motif, so every icon differs.
UiPixelImage Icon(int id, int size) {
  static const uint32_t kColours[] = {
      Argb(0, 90, 180),   Argb(0, 150, 80),  Argb(200, 120, 0), Argb(180, 0, 0),   Argb(90, 90, 90),
      Argb(120, 0, 160),  Argb(0, 140, 140), Argb(160, 80, 40), Argb(60, 60, 200), Argb(200, 0, 120),
      Argb(80, 140, 0),   Argb(0, 0, 120),   Argb(140, 140, 0), Argb(0, 100, 60),  Argb(120, 60, 60),
      Argb(60, 120, 180), Argb(180, 100, 140), Argb(100, 100, 100)};
  const int n = id - 2001;
  Canvas c(size, size);
  const uint32_t colour = kColours[n % 18];
  switch (id) {
    case 2001:  // the tools' icon: a plotter
      Plotter(c, colour);
      break;
    case 2004:  // job states of the send-status list: waiting
      Sheet(c, 4, 2, 26, 30, kBlue);
      Clock(c, 22, 22, 8);
      break;
    case 2005:  // job state: error
      Sheet(c, 4, 2, 26, 30, kBlue);
      c.Disc(c.S(22), c.S(22), c.S(8), kRed);
      c.Rect(c.S(21), c.S(16), c.S(23), c.S(24), kWhite);
      c.Rect(c.S(21), c.S(26), c.S(23), c.S(27), kWhite);
      break;
    default: {
      c.Rect(c.S(1), c.S(1), c.S(30), c.S(30), colour);
      c.Frame(c.S(1), c.S(1), c.S(30), c.S(30), kBlack);
      Sheet(c, 7, 5, 24, 26, colour);
      // n small bars along the bottom tell the icons apart.
      for (int i = 0; i <= n % 6; ++i) c.Rect(c.S(4 + 4 * i), c.S(27), c.S(6 + 4 * i), c.S(29), kYellow);
      break;
    }
  }
  return c.Take();
}

// Cursors: cross hairs with a mark telling them apart; 1099 an arrow.
UiPixelImage Cursor(int id, int size) {
  Canvas c(size, size);
  const int m = size / 2;
  if (id == 1099) {
    for (int y = 0; y < c.S(20); ++y) {
      c.Line(0, y, y * 2 / 3, y, kWhite);
      c.Pixel(0, y, kBlack);
      c.Pixel(y * 2 / 3, y, kBlack);
    }
    c.Line(0, c.S(20), c.S(13), c.S(20), kBlack);
    return c.Take();
  }
  c.Line(0, m, size - 1, m, kBlack);
  c.Line(m, 0, m, size - 1, kBlack);
  const int k = id - 1000;  // 1..9
  if (k % 3 == 2) c.Frame(m - c.S(4), m - c.S(4), m + c.S(4), m + c.S(4), kBlack);
  if (k % 3 == 0) {
    c.Disc(m + 0.5, m + 0.5, c.S(5), kBlack);
    c.Disc(m + 0.5, m + 0.5, c.S(5) - 1, 0u);
    c.Line(0, m, size - 1, m, kBlack);
    c.Line(m, 0, m, size - 1, kBlack);
  }
  for (int i = 0; i < (k + 2) / 3; ++i) c.Rect(size - c.S(6) + 2 * i, 1, size - c.S(6) + 2 * i, c.S(4), kBlack);
  return c.Take();
}

// 3151: waiting for the queue (an hourglass); 3152: the queue held (a
// paused printer).
UiPixelImage HoldPicture(int id) {
  Canvas c(48, 48);
  c.Fill(Argb(255, 255, 255));
  if (id == 3151) {
    for (int y = 6; y <= 41; ++y) {
      const int half = std::abs(y - 24) * 16 / 18;
      c.Line(24 - half, y, 24 + half, y, y < 24 ? kYellow : kFaceGrey);
      c.Pixel(24 - half, y, kBlack);
      c.Pixel(24 + half, y, kBlack);
    }
    c.Rect(8, 4, 40, 6, kBlack);
    c.Rect(8, 41, 40, 43, kBlack);
  } else {
    Plotter(c, kFaceGrey);
    c.Rect(30, 28, 34, 44, kRed);
    c.Rect(38, 28, 42, 44, kRed);
  }
  return c.Take();
}

// Result buttons of the sheet tools: "print now" (a plotter and an arrow)
// and "print later" (a plotter and a clock); the division tool's pair shows
// a divided sheet instead, the batch placement tool's several sheets on
// one paper.
UiPixelImage ButtonPicture(int id) {
  const bool large = id == 3111 || id == 3112 || id == 3131 || id == 3132 || id == 3141 || id == 3142;
  const bool later = id % 2 == 0;
  const bool divided = id == 3141 || id == 3142 || id == 3191 || id == 3192;
  const bool batched = id == 3131 || id == 3132 || id == 3181 || id == 3182;
  Canvas c(large ? 32 : 24, large ? 32 : 24);
  c.Fill(kFaceGrey);
  if (divided) {
    Sheet(c, 2, 4, 14, 28, kBlue);
    Sheet(c, 15, 4, 27, 28, kBlue);
  } else if (batched) {
    Sheet(c, 2, 2, 20, 26, kWhite);
    Sheet(c, 4, 4, 11, 12, kBlue);
    Sheet(c, 12, 4, 19, 12, kBlue);
    Sheet(c, 4, 14, 11, 24, kBlue);
  } else {
    Plotter(c, kWhite);
  }
  if (later)
    Clock(c, 24, 24, 7);
  else
    Arrow(c, 14, 27, 14, kGreen);
  return c.Take();
}

}  // namespace

void RegisterPictures(HMODULE module) {
  for (int id = 2001; id <= 2018; ++id)
    Ui_RegisterIcon(module, MAKEINTRESOURCEA(id), [id](int size) { return Icon(id, size); });
  for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1099}) {
    const bool arrow = id == 1099;
    Ui_RegisterCursor(
        module, MAKEINTRESOURCEA(id), [id](int size) { return Cursor(id, size); }, arrow ? 0 : 16,
        arrow ? 0 : 16);
  }
  for (int id : {3151, 3152})
    Ui_RegisterBitmap(module, MAKEINTRESOURCEA(id), [id] { return HoldPicture(id); });
  for (int id : {3111, 3112, 3161, 3162, 3131, 3132, 3181, 3182, 3141, 3142, 3191, 3192})
    Ui_RegisterBitmap(module, MAKEINTRESOURCEA(id), [id] { return ButtonPicture(id); });
}

}  // namespace vekres

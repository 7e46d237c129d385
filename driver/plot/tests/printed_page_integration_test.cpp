// KINDS.DRW printed on machine 101 (the plot driver, then the printer stage to
// the PDF file printer) against monrender of the same drawing at the size the
// sheet places it: the page rendered to pixels (pdftoppm) and the monitor's
// picture compared mark by mark; and the page number the sheet asks for,
// where the monitor shows none.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/plot/tests/drv_root_fixture.h"
#include "driver/printout/tests/golden_pages.h"
#include "maker/drawdb/records.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDpi = 72;
constexpr double kPixelsPerMm = kDpi / 25.4;

// Dark enough to be a mark: strokes and text, not the paper's pale fill tint.
// pdftoppm's picture of the PDF's page at 72 dpi into `png`.
bool PageToPng(const std::string& pdf, const std::string& png, int dpi = int(kDpi)) {
  const std::string base = png.substr(0, png.size() - 4);
  std::vector<std::string> args = {"pdftoppm", "-r", std::to_string(dpi), "-singlefile", "-png", pdf, base};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/usr/bin/pdftoppm", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Ink(const GoldenImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
  const unsigned char* p = &image.rgb[(size_t(y) * image.width + x) * 3];
  return std::min({p[0], p[1], p[2]}) < 160;
}

bool InkNear(const GoldenImage& image, int x, int y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (Ink(image, x + dx, y + dy)) return true;
  return false;
}

class PrintedPageIntegration : public DrvJobTest {
 protected:
  // The one PDF machine 101 made.
  std::string OnlyPdf() {
    std::vector<std::string> pdfs;
    for (const auto& e : fs::directory_iterator(dir_ + "/r/print/pdf")) pdfs.push_back(e.path().string());
    EXPECT_EQ(pdfs.size(), 1u);
    return pdfs.empty() ? std::string() : pdfs[0];
  }
  struct TextBand {
    double y;
    size_t characters;
  };
  void ExpectTextAsOnTheMonitor(const std::string& stem, const std::string& drawing,
                                const std::vector<std::string>& fields, const std::vector<TextBand>& bands);
};

TEST_F(PrintedPageIntegration, KindsOnPaperIsTheMonitorsDrawingWhereTheSheetPlacesIt) {
  Sheet("K", 101, "KINDS.DRW", {"copies=1"});
  const progrun::Outcome run = Run("drvvk", {Job("K.PMP", {{"KINDS.DRW", "K"}})});
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<std::string> pdfs;
  for (const auto& e : fs::directory_iterator(dir_ + "/r/print/pdf")) pdfs.push_back(e.path().string());
  ASSERT_EQ(pdfs.size(), 1u);
  VekPrintCondition sheet;
  ASSERT_EQ(VekPrn_QueryPrintingSheet(Data("K.PS").c_str(), &sheet), 1);

  const std::string page = dir_ + "/page.png";
  ASSERT_TRUE(PageToPng(pdfs[0], page));
  GoldenImage paper, monitor;
  ASSERT_TRUE(Golden_LoadPng(page, &paper));
  // The frame of 420 x 297 mm at the sheet's scale, from its offsets.
  const int w = int(std::lround(420 * sheet.x_scale * kPixelsPerMm));
  const int h = int(std::lround(297 * sheet.y_scale * kPixelsPerMm));
  const progrun::Outcome shot = Run("monrender", {Data("KINDS.DRW"), "--window", "0,0,420,297", "--size",
                                                  std::to_string(w) + "x" + std::to_string(h), "--white-screen",
                                                  "--images", "-o", dir_ + "/monitor.png"});
  ASSERT_EQ(shot.code, 0) << shot.err;
  ASSERT_TRUE(Golden_LoadPng(dir_ + "/monitor.png", &monitor));
  const int left = int(std::lround(sheet.x_offset * kPixelsPerMm));
  const int top = paper.height - int(std::lround(sheet.y_offset * kPixelsPerMm)) - h;

  // Every mark on paper lies on the monitor's drawing within 2 pixels
  // (0.7 mm): nothing misplaced, scaled otherwise or drawn that the monitor
  // does not show.
  int marks = 0, matched = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Ink(paper, left + x, top + y)) {
        ++marks;
        matched += InkNear(monitor, x, y, 2);
      }
  ASSERT_GT(marks, 2000);
  EXPECT_GE(double(matched) / marks, 0.98) << matched << " of " << marks;
  // The other way at least 40 %: the monitor also dots the fill and shows
  // the layers the sheet does not print.
  int shown = 0, printed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Ink(monitor, x, y)) {
        ++shown;
        printed += InkNear(paper, left + x, top + y, 2);
      }
  EXPECT_GE(double(printed) / shown, 0.4) << printed << " of " << shown;
  // The character in the circle of radius 2.5 mm about (300, 200) is on the
  // paper as on the monitor, not an empty circle.
  auto inside = [&](const GoldenImage& image, int ox, int oy) {
    int n = 0;
    const double cx = 300 * sheet.x_scale * kPixelsPerMm, cy = h - 200 * sheet.y_scale * kPixelsPerMm;
    const double r = 1.6 * sheet.x_scale * kPixelsPerMm;
    for (int y = int(cy - r); y <= int(cy + r); ++y)
      for (int x = int(cx - r); x <= int(cx + r); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) n += Ink(image, ox + x, oy + y);
    return n;
  };
  EXPECT_GT(inside(monitor, 0, 0), 0);
  EXPECT_GT(inside(paper, left, top), 0);
}

// The share of the marks on a printed page that lie on the monitor's picture
// of the drawing (frame w x h mm) where the sheet places it: -1 when a
// picture could not be made.
double ShareOnMonitor(const std::string& dir, const std::string& pdf, const std::string& drawing, const std::string& ps,
                      double frame_w, double frame_h,
                      const std::function<progrun::Outcome(const char*, const std::vector<std::string>&)>& run) {
  VekPrintCondition sheet;
  if (VekPrn_QueryPrintingSheet(ps.c_str(), &sheet) != 1) return -1;
  const std::string page = dir + "/" + drawing + ".page.png", shot = dir + "/" + drawing + ".monitor.png";
  GoldenImage paper, monitor;
  if (!PageToPng(pdf, page) || !Golden_LoadPng(page, &paper)) return -1;
  const int w = int(std::lround(frame_w * sheet.x_scale * kPixelsPerMm));
  const int h = int(std::lround(frame_h * sheet.y_scale * kPixelsPerMm));
  char window[64];
  std::snprintf(window, sizeof window, "0,0,%g,%g", frame_w, frame_h);
  if (run("monrender", {dir + "/r/data/" + drawing, "--window", window, "--size",
                        std::to_string(w) + "x" + std::to_string(h), "--white-screen", "--images", "-o", shot})
          .code != 0 ||
      !Golden_LoadPng(shot, &monitor))
    return -1;
  const int left = int(std::lround(sheet.x_offset * kPixelsPerMm));
  const int top = paper.height - int(std::lround(sheet.y_offset * kPixelsPerMm)) - h;
  int marks = 0, matched = 0;
  for (int y = 0; y < paper.height; ++y)
    for (int x = 0; x < paper.width; ++x)
      if (Ink(paper, x, y)) {
        ++marks;
        matched += InkNear(monitor, x - left, y - top, 2);
      }
  return marks > 500 ? double(matched) / marks : -1;
}

TEST_F(PrintedPageIntegration, TwoDrawingsOfOneJobPrintEachOnAPageOfItsOwn) {
  // Sub-kind 5, as vekthrow sends drawings together: KINDS and IMAGES each
  // on their own page, each page the monitor's picture of its own drawing
  // (sub-kind 0 laid IMAGES over KINDS on one page).
  Sheet("K", 101, "KINDS.DRW", {"copies=1", "mode=5"});
  Sheet("I", 101, "IMAGES.DRW", {"copies=1", "mode=5"});
  const progrun::Outcome run = Run("drvvk", {Job("KI.PMP", {{"KINDS.DRW", "K"}, {"IMAGES.DRW", "I"}})});
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<std::string> pdfs;
  for (const auto& e : fs::directory_iterator(dir_ + "/r/print/pdf")) pdfs.push_back(e.path().string());
  std::sort(pdfs.begin(), pdfs.end());  // named in the order they were made
  ASSERT_EQ(pdfs.size(), 2u);
  auto runner = [this](const char* program, const std::vector<std::string>& args) { return Run(program, args); };
  const double kinds = ShareOnMonitor(dir_, pdfs[0], "KINDS.DRW", Data("K.PS"), 420, 297, runner);
  const double images = ShareOnMonitor(dir_, pdfs[1], "IMAGES.DRW", Data("I.PS"), 297, 210, runner);
  EXPECT_GE(kinds, 0.97) << pdfs[0];
  // The background image's grid is resampled at another resolution on
  // paper: a few of its line pixels fall beside the monitor's.
  EXPECT_GE(images, 0.94) << pdfs[1];
}

TEST_F(PrintedPageIntegration, APageNumberStandsLevelInTheMiddleOfTheFoot) {
  // Page 7 of a book, numbered at the foot's centre: "- 7 -" in 3.5 mm
  // Mincho inside the box the driver measured for it.
  Sheet("K", 101, "KINDS.DRW", {"copies=1", "book=1/1", "stamp=2/2", "start=7"});
  const progrun::Outcome run = Run("drvvk", {Job("K.PMP", {{"KINDS.DRW", "K"}})});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string pdf = OnlyPdf();
  ASSERT_FALSE(pdf.empty());
  constexpr int kStampDpi = 288;
  constexpr double kPerMm = kStampDpi / 25.4;
  const std::string page = dir_ + "/stamp.png";
  ASSERT_TRUE(PageToPng(pdf, page, kStampDpi));
  GoldenImage paper;
  ASSERT_TRUE(Golden_LoadPng(page, &paper));
  // The ink of the lowest 12 mm of the page: the number alone (the drawing
  // is placed above it).
  int left = paper.width, right = -1, top = paper.height, bottom = -1;
  for (int y = paper.height - int(12 * kPerMm); y < paper.height; ++y)
    for (int x = 0; x < paper.width; ++x)
      if (Ink(paper, x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no page number at the foot";
  const double width_mm = (right - left + 1) / kPerMm, height_mm = (bottom - top + 1) / kPerMm;
  const double centre_mm = (left + right + 1) / 2.0 / kPerMm, page_mm = paper.width / kPerMm;
  // Level: the dashes at either end stand at one height (along the box's
  // diagonal the right one stood 2.5 mm above the left), no taller than
  // its characters, as wide as "- 7 -" and centred on the page.
  auto ink_height = [&](int from, int to) {
    double sum = 0;
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = from; x <= to; ++x)
        if (Ink(paper, x, y)) sum += y, ++n;
    return n ? sum / n / kPerMm : -100.0;
  };
  const int third = (right - left) / 3;
  EXPECT_NEAR(ink_height(left, left + third), ink_height(right - third, right), 0.4) << "tilted";
  EXPECT_LT(height_mm, 4.0) << "tilted or stretched";
  EXPECT_GT(height_mm, 1.5);
  EXPECT_GT(width_mm, 4.0);
  EXPECT_LT(width_mm, 10.0);
  EXPECT_NEAR(centre_mm, page_mm / 2, 1.5);
  // Inside the page, clear of its edge.
  EXPECT_LT(bottom, paper.height - 1);
}

// MIXED.DRW: texts of the stroke fonts that mix ASCII, kanji the stroke
// fonts hold (日本), kanji they lack (漢字, drawn by the TrueType fallback)
// and characters of NEC row 13 (①Ⅰ㈱), 20 mm high: in font 0 with 5 mm
// between its full-width cells, and in the half-width font 13 on its
// natural length (half a cell each ASCII character).
// A text 20 mm high in font `font` from (20, y) to (x2, y) mm.
struct TextLine {
  int16_t font;
  double y, x2;
  const char* text;
};

// An A3 drawing of such texts.
void WriteTextDrawing(const std::string& path, const std::vector<TextLine>& lines) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 420, 297);
  double height[3] = {20.0, 0, 0};
  for (const TextLine& line : lines) {
    const int16_t attr = DrawDb_RegisterAttr(&d, kAttrText, 1, line.font, reinterpret_cast<uint8_t*>(height));
    DrawDb_Append(&d, DrawDbRecordBuilder(7, 1, 1, attr).F64(20).F64(line.y).F64(line.x2).F64(line.y).F64(0)
                          .Text(line.text).Bytes());
  }
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
}

void WriteMixedTextDrawing(const std::string& path) {
  WriteTextDrawing(path, {{0, 220, 165, "AB日本漢字"}, {13, 160, 120, "AB日本漢字"}, {0, 100, 80, "①Ⅰ㈱"}});
}

// The runs of columns with ink in rows [top, bottom) of a picture, from
// column `left` on, in millimetres from there: each run a character, or
// characters that touch. Gaps narrower than 1 mm (between the hairlines of
// a stroke glyph) are bridged.
std::vector<std::pair<double, double>> InkRuns(const GoldenImage& image, int left, int top, int bottom,
                                               double per_mm) {
  std::vector<std::pair<double, double>> runs;
  int first = -1;
  for (int x = left; x <= image.width; ++x) {
    bool ink = false;
    for (int y = top; y < bottom && x < image.width && !ink; ++y) ink = Ink(image, x, y);
    if (ink && first < 0) first = x;
    if (!ink && first >= 0) {
      const double from = (first - left) / per_mm, to = (x - left) / per_mm;
      if (!runs.empty() && from - runs.back().second < 1.0) runs.back().second = to;
      else runs.push_back({from, to});
      first = -1;
    }
  }
  return runs;
}

std::string RunsText(const std::vector<std::pair<double, double>>& runs) {
  std::string text;
  char one[48];
  for (const auto& [from, to] : runs) {
    std::snprintf(one, sizeof one, " [%.1f, %.1f]", from, to);
    text += one;
  }
  return text;
}

// The drawing printed on machine 101 with the sheet's fields, at 144 dpi
// (the gaps between characters that touch their cells' edges stay a few
// pixels wide), against monrender of it at the size the sheet places it:
// each band's characters as runs of ink along it, in millimetres of the
// drawing. Paper and monitor hold the same characters, each where the
// monitor draws it: its centre within 2.5 mm (the printer's face sets a
// character a tenth smaller than its cell, so a spread text's characters
// move by up to that within their cells). VEK_KEEP_PAGES=FOLDER keeps both
// pictures, to be looked at side by side. A band: its base line at y mm,
// 20 mm high, and how many characters (runs of ink) it holds.
void PrintedPageIntegration::ExpectTextAsOnTheMonitor(const std::string& stem, const std::string& drawing,
                                                      const std::vector<std::string>& fields,
                                                      const std::vector<TextBand>& bands) {
  Sheet(stem, 101, drawing, fields);
  const progrun::Outcome run = Run("drvvk", {Job(stem + ".PMP", {{drawing, stem}})});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string pdf = OnlyPdf();
  ASSERT_FALSE(pdf.empty());
  VekPrintCondition sheet;
  ASSERT_EQ(VekPrn_QueryPrintingSheet(Data(stem + ".PS").c_str(), &sheet), 1);
  constexpr int kDpi = 144;
  constexpr double kPerMm = kDpi / 25.4;
  const std::string page_png = dir_ + "/" + stem + ".page.png", monitor_png = dir_ + "/" + stem + ".monitor.png";
  GoldenImage paper, monitor;
  ASSERT_TRUE(PageToPng(pdf, page_png, kDpi));
  ASSERT_TRUE(Golden_LoadPng(page_png, &paper));
  const int w = int(std::lround(420 * sheet.x_scale * kPerMm)), h = int(std::lround(297 * sheet.y_scale * kPerMm));
  const progrun::Outcome shot = Run("monrender", {Data(drawing), "--window", "0,0,420,297", "--size",
                                                    std::to_string(w) + "x" + std::to_string(h), "--white-screen",
                                                    "-o", monitor_png});
  ASSERT_EQ(shot.code, 0) << shot.err;
  ASSERT_TRUE(Golden_LoadPng(monitor_png, &monitor));
  const int left = int(std::lround(sheet.x_offset * kPerMm));
  const int top = paper.height - int(std::lround(sheet.y_offset * kPerMm)) - h;
  for (const TextBand& band : bands) {
    SCOPED_TRACE(band.y);
    const int band_top = int((297 - band.y - 22) * sheet.y_scale * kPerMm);
    const int band_bottom = int((297 - band.y + 2) * sheet.y_scale * kPerMm);
    const auto on_paper = InkRuns(paper, left, top + band_top, top + band_bottom, kPerMm * sheet.x_scale);
    const auto shown = InkRuns(monitor, 0, band_top, band_bottom, kPerMm * sheet.x_scale);
    const std::string both = "paper" + RunsText(on_paper) + "\nmonitor" + RunsText(shown);
    ASSERT_EQ(shown.size(), band.characters) << both;
    ASSERT_EQ(on_paper.size(), band.characters) << both;
    for (size_t i = 0; i < shown.size(); ++i)
      EXPECT_NEAR((on_paper[i].first + on_paper[i].second) / 2, (shown[i].first + shown[i].second) / 2, 2.5)
          << "character " << i << "\n" << both;
  }
  if (const char* keep = std::getenv("VEK_KEEP_PAGES"))
    for (const std::string& png : {page_png, monitor_png})
      fs::copy_file(png, std::string(keep) + "/" + fs::path(png).filename().string(),
                    fs::copy_options::overwrite_existing);
}

// A half-width font's text set full-width ran its characters into one
// another; row 13's characters as boxes are one run of three joined cells.
TEST_F(PrintedPageIntegration, MixedTextOnPaperIsTheMonitorsText) {
  WriteMixedTextDrawing(Data("MIXED.DRW"));
  ExpectTextAsOnTheMonitor("M", "MIXED.DRW", {"copies=1"}, {{220, 6}, {160, 6}, {100, 3}});
}

// Text print mode 1 strokes single-byte characters as their full-width
// forms: "AB" in font 0, whose characters take whole cells on the monitor,
// fills the same two cells on paper.
TEST_F(PrintedPageIntegration, ModeOneStrokesSingleBytesInTheMonitorsCells) {
  WriteTextDrawing(Data("MODE1.DRW"), {{0, 200, 120, "AB"}});
  ExpectTextAsOnTheMonitor("T", "MODE1.DRW", {"copies=1", "text=1/1"}, {{200, 2}});
}

}  // namespace

namespace {

// An orange face (paint colour 8, solid) from (100, 100) to (200, 200) mm
// and a black line across it at y 150 mm, from x 50 to 250.
void WriteOrangeSquareDrawing(const std::string& path) {
  using RB = DrawDbRecordBuilder;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 420, 297);
  const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
  const int16_t face = DrawDb_RegisterAttr(&d, kAttrFace, 8, 0, nullptr);
  // A filled area of four straight boundary pieces.
  auto piece = [](double x1, double y1, double x2, double y2) {
    std::array<uint8_t, 50> s{};
    const int16_t kind = 2;
    const double v[6] = {x1, y1, x2, y2, 0, 0};
    std::memcpy(s.data(), &kind, 2);
    std::memcpy(s.data() + 2, v, 48);
    return s;
  };
  DrawDb_Append(&d, RB(16, 1, 1, line).I16(face).I16(4).F64(0).F64(0).F64(0).Zeros(24)
                        .Raw(piece(100, 100, 200, 100).data(), 50).Raw(piece(200, 100, 200, 200).data(), 50)
                        .Raw(piece(200, 200, 100, 200).data(), 50).Raw(piece(100, 200, 100, 100).data(), 50)
                        .Bytes());
  DrawDb_Append(&d, RB(2, 1, 1, line).F64(50).F64(150).F64(250).F64(150).Bytes());
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
}

}  // namespace

// Printed in monochrome, the orange face is the grey of orange's luma (0.30 R
// + 0.59 G + 0.11 B: 152), not black, and the black line across it shows
// where the monitor draws it; the monitor shows the face orange.
// VEK_KEEP_PAGES=FOLDER keeps both pictures.
TEST_F(PrintedPageIntegration, AMonochromeFaceIsTheGreyOfItsColourUnderItsLines) {
  WriteOrangeSquareDrawing(Data("MONO.DRW"));
  Sheet("O", 101, "MONO.DRW", {"copies=1", "colour=2"});
  const progrun::Outcome run = Run("drvvk", {Job("O.PMP", {{"MONO.DRW", "O"}})});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string pdf = OnlyPdf();
  ASSERT_FALSE(pdf.empty());
  VekPrintCondition sheet;
  ASSERT_EQ(VekPrn_QueryPrintingSheet(Data("O.PS").c_str(), &sheet), 1);
  GoldenImage paper, monitor;
  ASSERT_TRUE(PageToPng(pdf, dir_ + "/mono.page.png"));
  ASSERT_TRUE(Golden_LoadPng(dir_ + "/mono.page.png", &paper));
  const int w = int(std::lround(420 * sheet.x_scale * kPixelsPerMm)), h = int(std::lround(297 * sheet.y_scale * kPixelsPerMm));
  const progrun::Outcome shot = Run("monrender", {Data("MONO.DRW"), "--window", "0,0,420,297", "--size",
                                                  std::to_string(w) + "x" + std::to_string(h), "--white-screen",
                                                  "-o", dir_ + "/mono.monitor.png"});
  ASSERT_EQ(shot.code, 0) << shot.err;
  ASSERT_TRUE(Golden_LoadPng(dir_ + "/mono.monitor.png", &monitor));
  const int left = int(std::lround(sheet.x_offset * kPixelsPerMm));
  const int top = paper.height - int(std::lround(sheet.y_offset * kPixelsPerMm)) - h;
  auto at = [](const GoldenImage& image, double x, double y) {
    const int px = int(std::lround(x)), py = int(std::lround(y));
    return &image.rgb[(size_t(py) * image.width + px) * 3];
  };
  auto mx = [&](double mm) { return mm * sheet.x_scale * kPixelsPerMm; };
  auto my = [&](double mm) { return h - mm * sheet.y_scale * kPixelsPerMm; };
  // The face's inside, clear of the line: grey on paper, orange on the monitor.
  for (const double y : {120.0, 180.0}) {
    SCOPED_TRACE(y);
    const unsigned char* p = at(paper, left + mx(150), top + my(y));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], 152, 6) << "channel " << c;
    const unsigned char* m = at(monitor, mx(150), my(y));
    EXPECT_GT(m[0], 200);
    EXPECT_LT(m[2], 60);
  }
  // The line across the face and beside it: black on paper, in the row the
  // monitor draws it (in its pen's colour, on the white beside the face).
  auto row_of = [](auto&& marked) {
    for (int dy = -4; dy <= 4; ++dy)
      if (marked(dy)) return dy;
    return 99;
  };
  const int monitor_row = row_of([&](int dy) { return at(monitor, mx(75), my(150) + dy)[2] < 100; });
  ASSERT_NE(monitor_row, 99) << "no line on the monitor";
  EXPECT_EQ(row_of([&](int dy) { return at(monitor, mx(225), my(150) + dy)[2] < 100; }), monitor_row);
  for (const double x : {75.0, 150.0, 225.0}) {
    SCOPED_TRACE(x);
    const int paper_row = row_of([&](int dy) { return at(paper, left + mx(x), top + my(150) + dy)[0] < 80; });
    ASSERT_NE(paper_row, 99) << "no line on paper";
    EXPECT_NEAR(paper_row, monitor_row, 2);
  }
  if (const char* keep = std::getenv("VEK_KEEP_PAGES"))
    for (const char* name : {"mono.page.png", "mono.monitor.png"})
      fs::copy_file(dir_ + "/" + name, std::string(keep) + "/" + name, fs::copy_options::overwrite_existing);
}

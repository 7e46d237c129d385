// Image placement on a page: turned destinations, tiles, a converted GIF,
// see-through over a fill on both roads, and a STEP/SXF drawing turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "driver/printout/prn_images.h"
#include "driver/printout/tests/image_page.h"
#include "driver/printout/tests/stage_root.h"
#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/sample_files.h"
#include "maker/imagefile/tests/bmp_forms.h"
#include "maker/stepfile/sfc_writer.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/vector_dc.h"

namespace {

PmpImageRecord Record(const std::string& file, int sx, int sy, int ex, int ey, int kakudo) {
  PmpImageRecord rec{};
  std::snprintf(rec.fileName, sizeof rec.fileName, "%s", file.c_str());
  rec.offsetSX = sx, rec.offsetSY = sy, rec.offsetEX = ex, rec.offsetEY = ey;
  rec.kakudoId = int16_t(kakudo);
  rec.pageNo = 1;
  return rec;
}

std::vector<std::string> Blts(const std::string& recorded) {
  std::vector<std::string> out;
  std::istringstream in(recorded);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("blt ", 0) == 0) out.push_back(line);
  return out;
}

// Rows of w x h in one colour, top row first.
std::vector<std::vector<uint32_t>> Fill(int w, int h, uint32_t colour) {
  return std::vector<std::vector<uint32_t>>(size_t(h), std::vector<uint32_t>(size_t(w), colour));
}

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;

}  // namespace

class Images : public StageRoot {};

TEST_F(Images, EachKakudoTurnsTheDestinationAboutItsFirstCorner) {
  // 11 x 6 pixels on 100 x 50 (1/100 mm): ten pixels a step, so the image
  // covers 110 x 60 from the turned rectangle's lower-left corner.
  const std::string bmp = dir_ + "/a.bmp";
  ASSERT_TRUE(WriteTestBmp(bmp, Fill(11, 6, kBlue), 24));
  struct Case {
    int kakudo;
    const char* dst;  // device rows: left, top, width, height
  } const cases[] = {
      {1, "dst=1000,1440,110,60"},
      {2, "dst=950,1390,60,110"},
      {3, "dst=900,1490,110,60"},
      {4, "dst=1000,1490,60,110"},
  };
  for (const Case& c : cases) {
    ImagePage page(2000, 2000, false);
    ASSERT_EQ(DrvImg_Place(page.out, Record(bmp, 1000, 500, 1100, 550, c.kakudo)), 0) << c.kakudo;
    std::vector<std::string> blts = Blts(page.Recorded());
    ASSERT_EQ(blts.size(), 1u) << c.kakudo << "\n" << page.Recorded();
    EXPECT_NE(blts[0].find(c.dst), std::string::npos) << c.kakudo << ": " << blts[0];
    EXPECT_EQ(page.out.pageHasContent, 1);
  }
}

TEST_F(Images, AQuarterTurnMovesTheImageCornersCounterClockwise) {
  // A red pixel at the image's lower-left corner ends at the lower right.
  auto rows = Fill(4, 2, kBlue);
  rows[1][0] = kRed;
  const std::string bmp = dir_ + "/corner.bmp";
  ASSERT_TRUE(WriteTestBmp(bmp, rows, 24));
  ImagePage page(200, 200, true);
  ASSERT_EQ(DrvImg_Place(page.out, Record(bmp, 100, 50, 130, 60, 2)), 0);
  // Turned: 20 wide (two rows of 10) and 40 high, from (90, 50).
  EXPECT_EQ(page.At(105, 55), kRed);
  EXPECT_EQ(page.At(95, 55), kBlue);
  EXPECT_EQ(page.At(105, 85), kBlue);
  EXPECT_EQ(page.At(85, 55), kWhite);
}

TEST_F(Images, KakudoOutsideOneToFourIsRefusedWithItsTrace) {
  const std::string bmp = dir_ + "/a.bmp";
  ASSERT_TRUE(WriteTestBmp(bmp, Fill(4, 4, kBlue), 24));
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  ImagePage page(500, 500, false);
  EXPECT_EQ(DrvImg_Place(page.out, Record(bmp, 0, 0, 100, 100, 5)), 1);
  EXPECT_TRUE(Blts(page.Recorded()).empty());
  EXPECT_EQ(page.out.pageHasContent, 0);
  std::vector<std::string> texts = monitor.waitFor(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "回転角が９０度毎ではありません。ﾗｽﾀｰを張り付けることができません\n");
}

TEST_F(Images, AGifWithoutClipIsConvertedAndDrawnWhole) {
  std::filesystem::create_directories(root_ + "/tmp/0");
  const std::string gif = dir_ + "/logo.gif";
  ASSERT_EQ(ImgSample_Gif(gif.c_str(), 120, 90), 0);
  ImagePage page(300, 200, true);
  ASSERT_EQ(DrvImg_Place(page.out, Record(gif, 10, 10, 129, 99, 1)), 0);
  // Left half red, right half blue (with some ink) over the whole 120 x 90.
  int red = 0, blue = 0, outside = 0;
  for (int y = 10; y < 100; ++y) {
    red += page.At(12, y) == kRed;
    blue += page.At(127, y) == kBlue;
  }
  for (int y = 0; y < 200; ++y) outside += page.At(9, y) != kWhite || page.At(131, y) != kWhite;
  EXPECT_GT(red, 60);
  EXPECT_GT(blue, 60);
  EXPECT_EQ(outside, 0);
  size_t left = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root_ + "/tmp")) left += e.is_regular_file();
  EXPECT_EQ(left, 0u) << "the converted BMP is deleted";
}

// On paper as on the monitor: every form of a bitmap lands the pixels of
// its plain form (a colour table longer than 8 bits index drawn as it
// stands, 4-bit rows plain and run-length encoded converted first), and a
// PNG the pixels of its picture converted to a bitmap.
TEST_F(Images, EveryBitmapFormAndAPngLandTheirPicture) {
  using bmpforms::Form;
  std::filesystem::create_directories(root_ + "/tmp/0");
  auto page_of = [](const std::string& file) {
    ImagePage page(120, 90, true);
    EXPECT_EQ(DrvImg_Place(page.out, Record(file, 10, 10, 80, 60, 1)), 0) << file;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) pixels.push_back(page.At(x, y));
    return pixels;
  };
  const std::string plain = dir_ + "/plain.bmp";
  ASSERT_TRUE(bmpforms::Write(plain, Form::Plain8));
  const std::vector<uint32_t> want = page_of(plain);
  // The whole image's 7 x 5 pixel steps on 70 x 50: ten page pixels an
  // image pixel, rows counted up from the page's bottom.
  for (int y = 0; y < bmpforms::kHeight; ++y)
    for (int x = 0; x < bmpforms::kWidth; ++x)
      EXPECT_EQ(want[size_t(10 + 10 * (bmpforms::kHeight - 1 - y) + 5) * 120 + size_t(10 + 10 * x + 5)],
                bmpforms::ColourAt(x, y))
          << x << "," << y;
  for (Form form : {Form::LongTable8, Form::Plain4, Form::Rle4}) {
    const std::string path = dir_ + "/form" + std::to_string(int(form)) + ".bmp";
    ASSERT_TRUE(bmpforms::Write(path, form));
    EXPECT_EQ(page_of(path), want) << path;
  }
  const std::string png = dir_ + "/alpha.png", converted = dir_ + "/alpha.bmp";
  ASSERT_EQ(ImgSample_Png(png.c_str(), 40, 30, 2000), 0);
  ASSERT_EQ(ImageHenkanPageBMP(png.c_str(), converted.c_str(), 1), 0);
  const std::vector<uint32_t> bmp_page = page_of(converted);
  EXPECT_GT(std::count(bmp_page.begin(), bmp_page.end(), kBlack), 100);  // its frame and diagonal
  EXPECT_EQ(page_of(png), bmp_page);
}

TEST_F(Images, AWideOneBitImageIsDrawnInTiles) {
  const std::string bmp = dir_ + "/wide.bmp";
  ASSERT_TRUE(WriteTestBmp(bmp, Fill(10000, 4, 1), 1));
  struct Case {
    int outlineFilled;
    std::vector<std::string> starts;  // the tiles' left edges, each blitted once (three times see-through)
  } const cases[] = {
      {0, {"dst=0,", "dst=9000,"}},
      {1, {"dst=0,", "dst=3000,", "dst=6000,", "dst=9000,"}},
  };
  for (const Case& c : cases) {
    ImagePage page(12000, 100, false);
    page.out.outlineFilled = c.outlineFilled;
    ASSERT_EQ(DrvImg_Place(page.out, Record(bmp, 0, 0, 9999, 3, 1)), 0);
    std::vector<std::string> blts = Blts(page.Recorded());
    size_t per_tile = c.outlineFilled ? 3 : 1;
    ASSERT_EQ(blts.size(), c.starts.size() * per_tile) << page.Recorded();
    for (size_t i = 0; i < c.starts.size(); ++i)
      EXPECT_NE(blts[i * per_tile].find(c.starts[i]), std::string::npos) << blts[i * per_tile];
  }
}

TEST_F(Images, SeeThroughKeepsTheFillUnderWhiteOnBothRoads) {
  // White with a black centre and a near-white band (within the tolerance).
  auto rows = Fill(40, 40, kWhite);
  for (int y = 15; y < 25; ++y)
    for (int x = 15; x < 25; ++x) rows[y][x] = kBlack;
  for (int x = 0; x < 40; ++x) rows[5][x] = 0xF8F8F8;
  const std::string bmp = dir_ + "/see.bmp";
  ASSERT_TRUE(WriteTestBmp(bmp, rows, 24));
  for (int pdf : {0, 1}) {
    ImagePage page(200, 200, true);
    DrvOutState& s = page.out;
    s.pdfMode = pdf;
    DrvDev_SetColour(page.dev(), 255, 0, 0);
    ASSERT_EQ(DrvDev_BeginOutline(page.dev()), 0);
    DrvDev_Line(page.dev(), 0, 0, 150, 0);
    DrvDev_Line(page.dev(), 150, 0, 150, 150);
    DrvDev_Line(page.dev(), 150, 150, 0, 150);
    DrvDev_Line(page.dev(), 0, 150, 0, 0);
    ASSERT_EQ(DrvDev_FillOutline(page.dev()), 0);
    s.outlineFilled = 1;
    PmpImageRecord rec = Record(bmp, 20, 20, 59, 59, 1);
    rec.seeThroughRange = 10;
    ASSERT_EQ(DrvImg_Place(page.out, rec), 0) << "pdf " << pdf;
    EXPECT_EQ(page.At(25, 25), kRed) << "pdf " << pdf;      // under white
    EXPECT_EQ(page.At(40, 40), kBlack) << "pdf " << pdf;    // the centre shows
    EXPECT_EQ(page.At(30, 54), kRed) << "pdf " << pdf;      // near-white counts as white
    EXPECT_EQ(page.At(170, 170), kWhite) << "pdf " << pdf;  // beyond both
  }
}

TEST_F(Images, AStepDrawingAtKakudoTwoIsTurned) {
  // A 100 x 50 mm sheet with a 1 mm line 5 mm above its bottom edge.
  SfcWriter w;
  w.Layer("A").Sheet(9, 0, 100, 50).Line(1, 1, 7, 0, 5, 100, 5);
  const std::string sfc = dir_ + "/plan.sfc";
  ASSERT_TRUE(w.Save(sfc.c_str()));
  ImagePage page(300, 400, true);
  // Turned about (100, 100): the sheet covers x 0..100, y 100..300 (2 units a mm).
  ASSERT_EQ(DrvImg_Place(page.out, Record(sfc, 100, 100, 300, 200, 2)), 0);
  auto dark_in_columns = [&](int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x)
      if (page.At(x, y) != kWhite) return true;
    return false;
  };
  // The line runs up the page 10 units left of the turned sheet's right edge.
  EXPECT_TRUE(dark_in_columns(86, 94, 150));
  EXPECT_TRUE(dark_in_columns(86, 94, 280));
  EXPECT_FALSE(dark_in_columns(0, 80, 150));
  EXPECT_FALSE(dark_in_columns(0, 299, 350));
  EXPECT_FALSE(dark_in_columns(100, 299, 110));  // where the unturned line would run
}

TEST_F(Images, SeeThroughOnAVectorDeviceGoesThroughRegions) {
  // Vector devices cannot XOR: every see-through tile takes the region road.
  const std::string bmp = dir_ + "/see.bmp";
  auto rows = Fill(40, 40, kWhite);
  rows[20][20] = kBlack;
  ASSERT_TRUE(WriteTestBmp(bmp, rows, 24));
  gdi::VectorTarget target;
  target.path = dir_ + "/v.pdf";
  target.dpiX = target.dpiY = 254;  // 100 pixels a centimetre
  HDC dc = gdi::CreateVectorDC(target);
  ASSERT_NE(dc, HDC(0));
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  DrvDevice* dev = DrvDev_OpenOnDc(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  DrvOutState s;
  s.device = dev;
  s.pixelsPerMetreX = s.pixelsPerMetreY = 10000;
  s.outlineFilled = 1;
  EXPECT_EQ(DrvImg_Place(s, Record(bmp, 1000, 1000, 4900, 4900, 3)), 0);
  gdi::VectorDcReport report;
  ASSERT_TRUE(gdi::GetVectorDcReport(dc, &report));
  EXPECT_EQ(report.inexact, 0u);
  s.device = nullptr;
  DrvDev_Release(dev);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

TEST_F(Images, AMetafileAtKakudoTwoIsTurnedOntoItsDestination) {
  // A picture whose left half is red: a quarter turn puts it at the bottom.
  const std::string emf = dir_ + "/half.emf";
  RECT frame{0, 0, 4000, 2000};  // 0.01 mm
  HDC rec = CreateEnhMetaFileA(0, emf.c_str(), &frame, nullptr);
  ASSERT_NE(rec, HDC(0));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT left{0, 0, 75, 75};
  FillRect(rec, &left, red);
  DeleteObject(red);
  ASSERT_NE(CloseEnhMetaFile(rec), HENHMETAFILE(0));
  ImagePage page(300, 300, true);
  // Unturned 100 x 50 at (150, 100); turned it covers x 100..150, y 100..200.
  ASSERT_EQ(DrvImg_Place(page.out, Record(emf, 150, 100, 249, 149, 2)), 0);
  EXPECT_EQ(page.At(125, 110), kRed);    // the left half, now at the bottom
  EXPECT_EQ(page.At(125, 190), kWhite);  // the right half, now at the top
  EXPECT_EQ(page.At(200, 120), kWhite);  // nothing where the unturned picture would be
}

TEST_F(Images, AOneBitDeviceGetsColourImagesDitheredAndOneBitImagesBlack) {
  // A grey image comes out as dots of about its darkness; a yellow 1-bit
  // image (white on a 1-bit page by its own colour) comes out black.
  const std::string grey = dir_ + "/grey.bmp", mark = dir_ + "/mark.bmp";
  ASSERT_TRUE(WriteTestBmp(grey, Fill(50, 50, 0x7F7F7F), 24));
  ASSERT_TRUE(WriteTestBmp(mark, Fill(10, 10, 1), 1));
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateBitmap(400, 200, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 400, 200, WHITENESS);
  ASSERT_TRUE(DrvDev_HoldsMonoBitmap(dc));
  DrvDevice* dev = DrvDev_OpenOnDc(dc, 400, 200);
  DrvOutState s;
  s.device = dev;
  s.pixelsPerMetreX = s.pixelsPerMetreY = 100000;
  ASSERT_EQ(DrvImg_Place(s, Record(grey, 0, 0, 98, 98, 1)), 0);  // 100 x 100 dots
  PmpImageRecord yellow = Record(mark, 200, 50, 245, 95, 1);
  yellow.colour.red = yellow.colour.green = 255;
  ASSERT_EQ(DrvImg_Place(s, yellow), 0);
  int black = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) black += GetPixel(dc, x, 199 - y) == RGB(0, 0, 0);
  EXPECT_NEAR(black, 5000, 500);
  EXPECT_EQ(GetPixel(dc, 220, 199 - 70), RGB(0, 0, 0));
  s.device = nullptr;
  DrvDev_Release(dev);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_FALSE(DrvDev_HoldsMonoBitmap(ImagePage(10, 10, true).dc()));
}

// A one-bit image whose table holds one entry (colours used 1): the entry
// is drawn as it is, or in the image's colour when it is not white, and
// the other index, which has no colour, shows black (as the device shows an
// index past a table) on the opaque road and both see-through roads; no
// entry past the table is read or written.
TEST_F(Images, AOneBitImageWithAOneEntryTableDrawsThatEntryAndBlack) {
  const std::string bmp = dir_ + "/one.bmp";
  auto rows = Fill(40, 40, 0);
  for (auto& row : rows) std::fill(row.begin() + 20, row.end(), 1u);
  const struct {
    const char* name;
    uint32_t entry;  // 0xRRGGBB
    int outlineFilled, pdf;
    uint32_t left, right;
  } cases[] = {
      {"opaque", 0xFFFFFF, 0, 0, kWhite, kBlack},
      {"see-through by raster operations", 0xFFFFFF, 1, 0, kBlue, kBlack},
      {"see-through by regions", 0xFFFFFF, 1, 1, kBlue, kBlack},
      {"opaque, a black entry", 0, 0, 0, kRed, kBlack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteTestBmp(bmp, rows, 1));
    {
      std::fstream f(bmp, std::ios::in | std::ios::out | std::ios::binary);
      const char used[4] = {1, 0, 0, 0};
      const char entry[4] = {char(c.entry), char(c.entry >> 8), char(c.entry >> 16), 0};
      f.seekp(46), f.write(used, 4);
      f.seekp(54), f.write(entry, 4);
    }
    ImagePage page(100, 100, true);
    page.out.pdfMode = c.pdf;
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 100, 100};
    FillRect(page.dc(), &all, blue);
    DeleteObject(blue);
    page.out.outlineFilled = c.outlineFilled;
    PmpImageRecord rec = Record(bmp, 20, 20, 59, 59, 1);
    rec.colour.red = 255;
    ASSERT_EQ(DrvImg_Place(page.out, rec), 0);
    EXPECT_EQ(page.At(25, 40), c.left);
    EXPECT_EQ(page.At(55, 40), c.right);
    EXPECT_EQ(page.At(80, 80), kBlue);
  }
}

// In monochrome mode a colour image is drawn in the grey of each colour's
// luma, as filled areas are (a PDF of a monochrome sheet shows no colour);
// without it the colours stay.
TEST_F(Images, MonochromeModeDrawsColourImagesInTheirGrey) {
  const std::string bmp = dir_ + "/colours.bmp";
  auto rows = Fill(40, 40, kRed);
  for (auto& row : rows) std::fill(row.begin() + 20, row.end(), kBlue);
  ASSERT_TRUE(WriteTestBmp(bmp, rows, 24));
  for (int monochrome : {0, 1}) {
    SCOPED_TRACE(monochrome);
    ImagePage page(100, 100, true);
    DrvDev_SetMonochrome(page.dev(), monochrome);
    ASSERT_EQ(DrvImg_Place(page.out, Record(bmp, 20, 20, 59, 59, 1)), 0);
    // Luma 0.30 x 255 and 0.11 x 255.
    EXPECT_EQ(page.At(25, 40), monochrome ? 0x4D4D4Du : kRed);
    EXPECT_EQ(page.At(55, 40), monochrome ? 0x1C1C1Cu : kBlue);
  }
}

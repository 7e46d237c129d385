#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "drawlib/images/converted_images.h"
#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer_state.h"
#include "platform/kernel/files.h"
#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/sample_files.h"
#include "maker/imagefile/tests/bmp_forms.h"
#include "drawlib/render/tests/renderer_fixture.h"
#include "maker/drawdb/format.h"

using namespace rendertest;

namespace {

// An 8 x 8 one-bit BMP at 1000 pixels per metre (a pixel is a millimetre):
// the left half ink (black), the right half white.
void WriteOneBit(const std::string& path) {
  std::vector<uint8_t> b(62 + 8 * 4, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, 62);
  put32(14, 40);
  put32(18, 8);
  put32(22, 8);
  b[26] = 1;
  b[28] = 1;
  put32(38, 1000);
  put32(42, 1000);
  put32(46, 2);
  // Palette: 0 black, 1 white.
  b[58] = b[59] = b[60] = 255;
  for (int row = 0; row < 8; ++row) b[62 + row * 4] = 0x0F;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A placeable WMF of 1000 x 1000 units: a red square frame 10 units inside
// its border, nothing inside it.
void WriteFrameWmf(const std::string& path) {
  std::vector<uint16_t> words;
  auto record = [&](uint16_t function, std::initializer_list<uint16_t> params) {
    words.push_back(uint16_t(3 + params.size()));
    words.push_back(0);
    words.push_back(function);
    words.insert(words.end(), params);
  };
  record(0x020B, {0, 0});                                    // SetWindowOrg
  record(0x020C, {1000, 1000});                              // SetWindowExt
  record(0x02FA, {0, 20, 0, 0x00FF, 0x0000});                // red pen, width 20
  record(0x012D, {0});                                       // SelectObject
  record(0x0325, {5, 10, 10, 990, 10, 990, 990, 10, 990, 10, 10});  // Polyline
  record(0x0000, {});
  std::vector<uint16_t> file = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 1000, 1000, 0, 0};
  uint16_t sum = 0;
  for (uint16_t w : file) sum ^= w;
  file.push_back(sum);
  const uint32_t total = uint32_t(9 + words.size());
  file.insert(file.end(), {1, 9, 0x300, uint16_t(total & 0xFFFF), uint16_t(total >> 16), 1, 14, 0, 0});
  file.insert(file.end(), words.begin(), words.end());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size() * 2));
}

DrawDbBytes Paste(int32_t x, int32_t y, const std::string& file, int16_t crop_flag, const int32_t crop[4],
                  double x_factor, double y_factor) {
  DrawDbRecordBuilder p(20, 1, 0, 0);
  p.I32(x).I32(y).I16(crop_flag);
  for (int i = 0; i < 4; ++i) p.I32(crop ? crop[i] : 0);
  p.Zeros(8).Raw("\0", 1);
  const uint8_t red[3] = {255, 0, 0};
  p.Raw(red, 3).F64(y_factor).F64(x_factor).F64(0).Field(file, 257);
  DrawDbBytes rec = p.Bytes();
  rec[326] = 0;
  return rec;
}

class RendererImages : public RendererRoot {
 protected:
  void SetUp() override {
    RendererRoot::SetUp();
    ASSERT_EQ(MonDraw_Init(), 1);
    bmp_ = root_.dir() + "/ONE.BMP";
    WriteOneBit(bmp_);
    DrawDb_InitNewDefaults(&d_);
    DrawDb_SetFrame(&d_, 0, 0, 20, 20);
  }
  // Renders (0,0)-(20,20) at 4 pixels per millimetre.
  void Render(int pasted_count, int white_behind, int white_screen = 0) {
    DrawDb_SetHeaderI16(&d_, drawdb_hdr::kPasteCount, int16_t(pasted_count));
    handle_ = MonDraw_Open(Save(d_, "IMG.DRW").c_str(), 0, 0, 1);
    ASSERT_NE(handle_, nullptr);
    MonDraw_SetDisplay(handle_, 1, white_behind, 1, shown_);
    MonDraw_SetBackground(handle_, white_screen, 1);
    ASSERT_EQ(MonDraw_Render(handle_, 0, 0, 20, 20, 80, 80, &dc_, &bitmap_), 1);
  }
  void TearDown() override {
    if (dc_) Dib_DeleteMemDC(dc_, bitmap_);
    if (handle_) MonDraw_Close(handle_);
    RendererRoot::TearDown();
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  int Count(COLORREF colour) const {
    int n = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) n += At(x, y) == colour;
    return n;
  }

  std::string bmp_;
  DrawDbDrawing d_;
  int shown_ = 1;
  MonDrawHandle handle_ = nullptr;
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
};

// The image at (2, 2) mm covers device x 9..40 and rows 39..70; its ink the
// left half.
constexpr int kInkX = 14, kPaperX = 34, kRowY = 55;

}  // namespace

TEST_F(RendererImages, OneBitInkTakesTheElementColourOnBlackOrWhite) {
  DrawDb_Append(&d_, Paste(2, 2, bmp_, -1, nullptr, 1, 1));
  Render(1, 0);
  EXPECT_EQ(At(kInkX, kRowY), RGB(255, 0, 0));
  EXPECT_EQ(At(kPaperX, kRowY), RGB(0, 0, 0));
}

TEST_F(RendererImages, WhiteBehindImagesShowsThePaper) {
  DrawDb_Append(&d_, Paste(2, 2, bmp_, -1, nullptr, 1, 1));
  Render(1, 1);
  EXPECT_EQ(At(kInkX, kRowY), RGB(255, 0, 0));
  EXPECT_EQ(At(kPaperX, kRowY), RGB(255, 255, 255));
  EXPECT_EQ(At(70, 10), RGB(0, 0, 0));  // outside the image
}

TEST_F(RendererImages, OnlyAsManyPastesAsTheDrawingCounts) {
  DrawDb_Append(&d_, Paste(2, 2, bmp_, -1, nullptr, 1, 1));
  DrawDb_Append(&d_, Paste(12, 2, bmp_, -1, nullptr, 1, 1));  // the second: not counted
  Render(1, 0);
  EXPECT_EQ(At(kInkX, kRowY), RGB(255, 0, 0));
  EXPECT_EQ(At(kInkX + 40, kRowY), RGB(0, 0, 0));
}

TEST_F(RendererImages, HiddenPastesLeaveOnlyTheBackgroundImage) {
  shown_ = 0;
  DrawDb_Append(&d_, Paste(2, 2, bmp_, -1, nullptr, 1, 1));
  const uint8_t green[4] = {0, 0, 255, 0};
  ASSERT_TRUE(DrawDb_SetBackground(&d_, true, bmp_, 12, 2, green));
  Render(1, 1);
  EXPECT_EQ(At(kInkX, kRowY), RGB(0, 0, 0));
  EXPECT_EQ(At(kInkX + 40, kRowY), RGB(0, 255, 0));  // the background at (12, 2) mm
}

TEST_F(RendererImages, CropFlagZeroCropsMinusOneDoesNot) {
  const int32_t left_half[4] = {0, 0, 4, 8};
  DrawDb_Append(&d_, Paste(2, 2, bmp_, 0, left_half, 1, 1));
  Render(1, 1);
  EXPECT_EQ(At(kInkX, kRowY), RGB(255, 0, 0));
  EXPECT_EQ(At(kPaperX, kRowY), RGB(0, 0, 0));  // the cropped half is not drawn
}

TEST_F(RendererImages, WhiteScreenCombinesTheLayerByAnd) {
  DrawDb_Append(&d_, Paste(2, 2, bmp_, -1, nullptr, 1, 1));
  Render(1, 1, 1);
  EXPECT_EQ(At(kInkX, kRowY), RGB(255, 0, 0));
  EXPECT_EQ(At(kPaperX, kRowY), RGB(255, 255, 255));
  EXPECT_EQ(At(70, 10), RGB(255, 255, 255));
}

TEST_F(RendererImages, MetafileLiesOnItsRectangle) {
  WriteFrameWmf(root_.dir() + "/frame.wmf");
  // A square frame stretched into 40 x 20 mm at (5, 5): at a pixel per mm
  // the device rectangle x 5..45, y 34..54.
  DrawDb_SetFrame(&d_, 0, 0, 60, 60);
  DrawDb_Append(&d_, Paste(500, 500, root_.dir() + "/frame.wmf", -1, nullptr, 40, 20));
  DrawDb_SetHeaderI16(&d_, drawdb_hdr::kPasteCount, 1);
  handle_ = MonDraw_Open(Save(d_, "META.DRW").c_str(), 0, 0, 1);
  ASSERT_NE(handle_, nullptr);
  MonDraw_SetDisplay(handle_, 1, 1, 0, 1);
  ASSERT_EQ(MonDraw_Render(handle_, 0, 0, 60, 60, 60, 60, &dc_, &bitmap_), 1);
  int red = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      if (At(x, y) != RGB(255, 0, 0)) continue;
      ++red;
      bool on_border = std::abs(x - 5) <= 1 || std::abs(x - 45) <= 1 || std::abs(y - 34) <= 1 ||
                       std::abs(y - 54) <= 1;
      EXPECT_TRUE(on_border) << x << "," << y;
    }
  EXPECT_GT(red, 100);
  // Each side shows within a pixel of its place.
  auto red_near = [&](int x, int y, int dx, int dy) {
    return At(x, y) == RGB(255, 0, 0) || At(x + dx, y + dy) == RGB(255, 0, 0);
  };
  EXPECT_TRUE(red_near(5, 44, 1, 0));
  EXPECT_TRUE(red_near(45, 44, 1, 0));
  EXPECT_TRUE(red_near(25, 34, 0, 1));
  EXPECT_TRUE(red_near(25, 54, 0, 1));
  EXPECT_EQ(At(25, 44), RGB(255, 255, 255));
}

// A TIFF is converted (by IMG2DIB) once per open drawing into a BMP of its
// own name, kept for every render and deleted at close; a GIF, which the
// monitor cannot read, is not drawn.
TEST_F(RendererImages, TiffConvertedOncePerOpenDrawingGifNotDrawn) {
  const std::string tif = root_.dir() + "/SCAN.TIF", gif = root_.dir() + "/LOGO.GIF";
  // 80 x 80 pixels at 127 dpi (5 pixels per mm): 16 x 16 mm from the origin.
  ASSERT_EQ(ImgSample_BilevelTiff(tif.c_str(), 80, 80, 1, 127), 0);
  ASSERT_EQ(ImgSample_Gif(gif.c_str(), 80, 80), 0);
  struct Case {
    const std::string& file;
    bool drawn;
  } cases[] = {{tif, true}, {gif, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    d_ = DrawDbDrawing{};
    DrawDb_InitNewDefaults(&d_);
    DrawDb_SetFrame(&d_, 0, 0, 20, 20);
    DrawDb_Append(&d_, Paste(0, 0, c.file, -1, nullptr, 1, 1));
    Render(1, 0);
    int lit = 80 * 80 - Count(RGB(0, 0, 0));
    EXPECT_EQ(lit > 0, c.drawn);
    if (c.drawn) { EXPECT_GT(Count(RGB(255, 0, 0)), 0); }  // bilevel ink takes the element colour
    ConvertedImages& converted = MonState().converted;
    EXPECT_EQ(converted.Count(), c.drawn ? 1 : 0);
    Dib_DeleteMemDC(dc_, bitmap_);
    dc_ = 0;
    ASSERT_EQ(MonDraw_Render(handle_, 0, 0, 20, 20, 80, 80, &dc_, &bitmap_), 1);
    EXPECT_EQ(80 * 80 - Count(RGB(0, 0, 0)), lit);
    if (!c.drawn) {
      MonDraw_Close(handle_);
      handle_ = nullptr;
      continue;
    }
    EXPECT_EQ(converted.Count(), 1);  // the second render reuses the file
    const std::string bmp = converted.Bmp(c.file.c_str());
    EXPECT_NE(GetFileAttributes(bmp.c_str()), INVALID_FILE_ATTRIBUTES);
    ConvertedImages other;  // another program converting the same image
    const char* own = other.Bmp(c.file.c_str());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(bmp, own);
    MonDraw_Close(handle_);
    handle_ = nullptr;
    EXPECT_EQ(GetFileAttributes(bmp.c_str()), INVALID_FILE_ATTRIBUTES);  // deleted at close
    EXPECT_EQ(converted.Count(), 0);
  }
}

// The forms a bitmap comes in show as its plain form does: a colour table
// longer than 8 bits index (drawn as it stands), 4-bit rows plain and
// run-length encoded (converted first). A PNG shows as its own picture
// converted to a bitmap does.
TEST_F(RendererImages, EveryBitmapFormAndAPngShowTheirPicture) {
  using bmpforms::Form;
  auto picture = [&](const std::string& file) {
    d_ = DrawDbDrawing{};
    DrawDb_InitNewDefaults(&d_);
    DrawDb_SetFrame(&d_, 0, 0, 20, 20);
    DrawDb_Append(&d_, Paste(2, 2, file, -1, nullptr, 1, 1));
    if (dc_) Dib_DeleteMemDC(dc_, bitmap_);
    if (handle_) MonDraw_Close(handle_);
    dc_ = 0, handle_ = nullptr;
    Render(1, 1);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) pixels.push_back(At(x, y));
    return pixels;
  };
  const std::string plain = root_.dir() + "/PLAIN.BMP";
  ASSERT_TRUE(bmpforms::Write(plain, Form::Plain8));
  const std::vector<COLORREF> want = picture(plain);
  // Its top row red, its second row from the bottom blue then red: the
  // image 8 x 6 mm from (2, 2) mm, 4 pixels a millimetre.
  EXPECT_EQ(want[size_t(80 - 1 - 4 * 2 - 4 * 6 + 2) * 80 + 10], RGB(255, 0, 0));
  EXPECT_EQ(want[size_t(80 - 1 - 4 * 2 - 4 * 2 + 2) * 80 + 10], RGB(0, 0, 255));
  const struct {
    const char* name;
    Form form;
  } forms[] = {{"LONG.BMP", Form::LongTable8}, {"FOUR.BMP", Form::Plain4}, {"RLE4.BMP", Form::Rle4}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    const std::string path = root_.dir() + "/" + f.name;
    ASSERT_TRUE(bmpforms::Write(path, f.form));
    EXPECT_EQ(picture(path), want);
  }
  const std::string png = root_.dir() + "/ALPHA.PNG", converted = root_.dir() + "/ALPHA.BMP";
  ASSERT_EQ(ImgSample_Png(png.c_str(), 40, 30, 2000), 0);
  ASSERT_EQ(ImageHenkanPageBMP(png.c_str(), converted.c_str(), 1), 0);
  const std::vector<COLORREF> bmp_seen = picture(converted);
  // Its coloured ground shows (neither the screen's black nor white paper).
  EXPECT_GT(std::count_if(bmp_seen.begin(), bmp_seen.end(),
                          [](COLORREF c) { return c != RGB(0, 0, 0) && c != RGB(255, 255, 255); }),
            100);
  EXPECT_EQ(picture(png), bmp_seen);
}

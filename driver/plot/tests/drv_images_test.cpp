#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/images/image_type.h"
#include "driver/plot/drv_images.h"
#include "driver/plot/drv_job.h"
#include "driver/plot/drv_machine.h"
#include "driver/plot/tests/drv_root_fixture.h"
#include "maker/imagefile/sample_files.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "toolframe/dos_files.h"

namespace {

namespace fs = std::filesystem;

template <class T>
void Put(std::vector<uint8_t>* bytes, size_t at, T value) {
  std::memcpy(bytes->data() + at, &value, sizeof value);
}

// A 24-bit BMP of w x h pixels at 11811 pixels per metre (300 dpi).
void WriteBmp(const std::string& path, int w, int h) {
  const int row = (w * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b(size_t(54 + row * h), 0xFF);
  b[0] = 'B';
  b[1] = 'M';
  Put<uint32_t>(&b, 2, uint32_t(b.size()));
  Put<uint32_t>(&b, 6, 0);
  Put<uint32_t>(&b, 10, 54);
  Put<uint32_t>(&b, 14, 40);
  Put<int32_t>(&b, 18, w);
  Put<int32_t>(&b, 22, h);
  Put<uint16_t>(&b, 26, 1);
  Put<uint16_t>(&b, 28, 24);
  Put<uint32_t>(&b, 30, 0);
  Put<uint32_t>(&b, 34, uint32_t(row * h));
  Put<int32_t>(&b, 38, 11811);
  Put<int32_t>(&b, 42, 11811);
  Put<uint32_t>(&b, 46, 0);
  Put<uint32_t>(&b, 50, 0);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A paste record of the image at (x, y) pixels with a clip rectangle.
std::vector<uint8_t> Paste(const std::string& path, int x, int y, const int clip[4], double fx = 1, double fy = 1) {
  std::vector<uint8_t> rec(327, 0);
  Put<int16_t>(&rec, 0, 20);
  Put<int16_t>(&rec, 2, 1);
  Put<int32_t>(&rec, 8, x);
  Put<int32_t>(&rec, 12, y);
  Put<int16_t>(&rec, 16, 0);
  for (int i = 0; i < 4; ++i) Put<int32_t>(&rec, 18 + 4 * i, clip[i]);
  Put<double>(&rec, 46, fy);
  Put<double>(&rec, 54, fx);
  std::memcpy(rec.data() + 70, path.data(), std::min<size_t>(path.size(), 256));
  return rec;
}

class PastedImages : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-images-XXXXXX";
    dir_ = mkdtemp(tmpl);
    Mtx_Identity(&job_.transform);
    job_.sheet.x_scale = job_.sheet.y_scale = 1;
    job_.sheet.machine_id = 103;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The image keys written for the records, by key.
  std::vector<std::string> Keys(const std::vector<std::vector<uint8_t>>& records) {
    const std::string path = dir_ + "/i.pmp";
    job_.script = VekPmp_Create(path.c_str());
    for (const auto& rec : records) DraftRast_PastedImage(&job_, rec.data(), int(rec.size()));
    VekPmp_Close(job_.script);
    job_.script = nullptr;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
    return lines;
  }
  static std::string Value(const std::vector<std::string>& lines, const std::string& key, int nth = 0) {
    for (const std::string& l : lines)
      if (l.rfind(key + " = ", 0) == 0 && nth-- == 0) return l.substr(key.size() + 3);
    return "?";
  }
  VekDrvJob job_;
  std::string dir_;
};

TEST_F(PastedImages, ABitmapIsMeasuredFromItsFileAndItsClipCutToTheImage) {
  const std::string bmp = dir_ + "/P.BMP";
  WriteBmp(bmp, 40, 20);
  const int past[4] = {10, 5, 400, 300};
  const std::vector<std::string> keys = Keys({Paste(bmp, 0, 0, past)});
  EXPECT_EQ(Value(keys, "CLIP_SX"), "10");
  EXPECT_EQ(Value(keys, "CLIP_SY"), "5");
  EXPECT_EQ(Value(keys, "CLIP_EX"), "40");
  EXPECT_EQ(Value(keys, "CLIP_EY"), "20");
  // 10 pixels at 11811 per metre: 0.85 mm from the origin; 30 pixels wide.
  EXPECT_EQ(Value(keys, "OFFSET_SX"), "85");
  EXPECT_EQ(Value(keys, "OFFSET_EX"), std::to_string(85 + long(30.0 / 11811 * 100000)));
  EXPECT_EQ(Value(keys, "KAKUDO_ID"), "1");
  EXPECT_EQ(keys.back(), "GO_IMAGE");
}

// A bitmap's turn: the placement's quarter turns raised by the image's own.
// A placement that is no quarter turn stays 0 whatever the image's angle:
// the stage refuses such an image rather than print it at a turn that is
// neither the sheet's nor its own.
TEST_F(PastedImages, ABitmapsTurnIsThePlacementsRaisedByItsOwn) {
  const std::string bmp = dir_ + "/P.BMP";
  WriteBmp(bmp, 40, 20);
  const double q = 3.141592653589793 / 2;
  struct Case {
    double placement, own;
    const char* kakudo;
  };
  const Case cases[] = {
      {0, 0, "1"}, {0, q, "2"}, {q, 2 * q, "4"}, {3 * q, 2 * q, "2"}, {3 * q, 3 * q + 0.000005, "3"},
      {0.5, 0, "0"}, {0.5, q, "0"}, {q, 0.5, "2"},
  };
  const int whole[4] = {0, 0, 40, 20};
  for (const Case& c : cases) {
    job_.sheet.angle = c.placement;
    std::vector<uint8_t> rec = Paste(bmp, 0, 0, whole);
    Put<double>(&rec, 62, c.own);
    EXPECT_EQ(Value(Keys({rec}), "KAKUDO_ID"), c.kakudo) << c.placement << " " << c.own;
  }
}

// A TIFF or JPEG is placed by its own size, as the image library reads it:
// its header is no BMP header, and read as one it gave garbage sizes.
TEST_F(PastedImages, TiffAndJpegAreMeasuredByTheImageLibrary) {
  const std::string tiff = dir_ + "/P.TIF", jpeg = dir_ + "/P.JPG";
  ASSERT_EQ(ImgSample_BilevelTiff(tiff.c_str(), 40, 20, 1, 300), 0);
  ASSERT_EQ(ImgSample_Jpeg(jpeg.c_str(), 40, 20, 300, false), 0);
  const int past[4] = {10, 5, 400, 300};
  for (const std::string& path : {tiff, jpeg}) {
    SCOPED_TRACE(path);
    const std::vector<std::string> keys = Keys({Paste(path, 0, 0, past)});
    EXPECT_EQ(Value(keys, "FILENAME"), "[" + path + "]");
    EXPECT_EQ(Value(keys, "CLIP_SX"), "10");
    EXPECT_EQ(Value(keys, "CLIP_EX"), "40");
    EXPECT_EQ(Value(keys, "CLIP_EY"), "20");
    // 300 dpi: 10 pixels from the origin are 0.85 mm, the 30 clipped ones 2.54 mm.
    EXPECT_EQ(Value(keys, "OFFSET_SX"), "85");
    EXPECT_EQ(Value(keys, "OFFSET_EX"), std::to_string(85 + 254));
    EXPECT_EQ(keys.back(), "GO_IMAGE");
  }
}

TEST_F(PastedImages, AnImageOfNoKnownKindIsPlacedByItsRecordWithZeroClip) {
  const std::string gif = dir_ + "/P.GIF";
  std::ofstream(gif, std::ios::binary) << "GIF89a not really";
  const int clip[4] = {1, 2, 3, 4};
  job_.sheet.angle = 3.141592653589793 / 2;
  const std::vector<std::string> keys = Keys({Paste(gif, 1000, 2000, clip, 30, 20)});
  EXPECT_EQ(Value(keys, "FILENAME"), "[" + gif + "]");
  EXPECT_EQ(Value(keys, "OFFSET_SX"), "1000");
  EXPECT_EQ(Value(keys, "OFFSET_EX"), "4000");
  EXPECT_EQ(Value(keys, "OFFSET_EY"), "4000");
  EXPECT_EQ(Value(keys, "CLIP_EX"), "0");
  EXPECT_EQ(Value(keys, "KAKUDO_ID"), "2");
}

TEST_F(PastedImages, APathWithALineBreakIsLeftOut) {
  const int clip[4] = {0, 0, 0, 0};
  EXPECT_TRUE(Keys({Paste(dir_ + "/A\nFILENAME = [X].GIF", 0, 0, clip)}).empty());
}

// A metafile of 1000 x 600 units: a red box with a blue diagonal.
void WriteEmf(const std::string& path) {
  HDC dc = CreateEnhMetaFileA(0, path.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  HGDIOBJ old = SelectObject(dc, red);
  Rectangle(dc, 0, 0, 1000, 600);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 999, 599);
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

// Pasted metafiles on the demonstration machines: a machine whose output
// program cannot place a metafile gets a bitmap made for it.
class PastedMetafiles : public DemoRootTest {
 protected:
  void SetUp() override {
    DemoRootTest::SetUp();
    emf_ = dir_ + "/P.EMF";
    WriteEmf(emf_);
    Mtx_Identity(&job_.transform);
    job_.sheet.x_scale = job_.sheet.y_scale = 1;
    VekDrv_ForgetDeviceResolution();
  }
  // A paste record of the metafile at (10 mm, 20 mm), 50 x 30 mm.
  std::vector<uint8_t> Record() {
    const int clip[4] = {0, 0, 0, 0};
    return Paste(emf_, 1000, 2000, clip, 50, 30);
  }
  std::vector<std::string> Keys(long mid) {
    job_.sheet.machine_id = mid;
    const std::string path = dir_ + "/i.pmp";
    job_.script = VekPmp_Create(path.c_str());
    const std::vector<uint8_t> rec = Record();
    DraftRast_PastedImage(&job_, rec.data(), int(rec.size()));
    VekPmp_Close(job_.script);
    job_.script = nullptr;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
    return lines;
  }
  static std::string Value(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& l : lines)
      if (l.rfind(key + " = ", 0) == 0) return l.substr(key.size() + 3);
    return "?";
  }
  VekDrvJob job_;
  std::string emf_;
};

TEST_F(PastedMetafiles, APlotterGetsABitmapAtItsResolutionListedForTheJobsEnd) {
  // 103 (output class 3, 0.025 mm pitch): 40000 pixels per metre.
  const std::vector<std::string> keys = Keys(103);
  ASSERT_EQ(job_.temp_files.size(), 1u);
  const std::string bmp = job_.temp_files[0];
  EXPECT_EQ(Value(keys, "FILENAME"), "[" + bmp + "]");
  EXPECT_EQ(bmp.substr(bmp.size() - 4), ".MFB");
  EXPECT_EQ(bmp.rfind("C:\\tmp\\103\\", 0), 0u) << bmp;
  BITMAPINFOHEADER info{};
  ASSERT_EQ(Img_GetInfoHeader(bmp.c_str(), &info), 1);
  EXPECT_EQ(info.biWidth, 2000);
  EXPECT_EQ(std::labs(info.biHeight), 1200);
  EXPECT_EQ(info.biBitCount, 24);
  EXPECT_EQ(info.biXPelsPerMeter, 40000);
  // The whole bitmap from the record's position, no colour of its own.
  EXPECT_EQ(Value(keys, "OFFSET_SX"), "1000");
  EXPECT_EQ(Value(keys, "OFFSET_SY"), "2000");
  EXPECT_EQ(Value(keys, "OFFSET_EX"), std::to_string(1000 + long(1999.0 / 40000 * 100000)));
  EXPECT_EQ(Value(keys, "CLIP_EX"), "1999");
  EXPECT_EQ(Value(keys, "CLR_2_FLG"), "0");
  EXPECT_EQ(keys.back(), "GO_IMAGE");
}

TEST_F(PastedMetafiles, MachinesThatPlaceMetafilesGetThemDirect) {
  for (long mid : {101L, 8030L, 8651L}) {
    const std::vector<std::string> keys = Keys(mid);
    EXPECT_EQ(Value(keys, "FILENAME"), "[" + emf_ + "]") << mid;
    EXPECT_EQ(Value(keys, "OFFSET_EX"), "6000") << mid;
    EXPECT_TRUE(job_.temp_files.empty()) << mid;
  }
}

// A printer-driver machine places the metafile itself, turned by the
// placement's angle.
TEST_F(PastedMetafiles, AQuarterTurnOnAPrinterDriverMachineIsKakudoTwo) {
  job_.sheet.angle = 3.141592653589793 / 2;
  const std::vector<std::string> keys = Keys(101);
  EXPECT_EQ(Value(keys, "FILENAME"), "[" + emf_ + "]");
  EXPECT_EQ(Value(keys, "KAKUDO_ID"), "2");
  EXPECT_TRUE(job_.temp_files.empty());
}

TEST_F(PastedMetafiles, NoBitmapSizeDropsTheImageWithNothingLeft) {
  job_.sheet.x_scale = 0;  // the resolution times the scale: no pixel
  EXPECT_TRUE(Keys(103).empty());
  EXPECT_TRUE(job_.temp_files.empty());
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_ + "/r/tmp/103", ec))
    EXPECT_NE(entry.path().extension(), ".MFB") << entry.path();
}

// The job's end deletes the bitmaps it made, never another program's in
// the same temporary folder.
TEST_F(PastedMetafiles, OnlyTheJobsOwnBitmapsAreDeleted) {
  Keys(103);
  ASSERT_EQ(job_.temp_files.size(), 1u);
  char ours[MAX_PATH] = {};
  std::snprintf(ours, sizeof ours, "%s", job_.temp_files[0].c_str());
  const std::string foreign = dir_ + "/r/tmp/103/OTHER.MFB";
  std::ofstream(foreign) << "not ours";
  ASSERT_EQ(VekDos_FileExistQuiet(ours), 1);
  DraftRast_DeleteMfbFiles(&job_);
  EXPECT_EQ(VekDos_FileExistQuiet(ours), 0);
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(job_.temp_files.empty());
}

// SEETHROUGH_RANGE: none before paint unless through the RIP engine; 20 on
// printer-driver machines, else the sheet's own (high byte, when bit 7 of
// the low byte says so) or 15.
TEST_F(PastedMetafiles, SeeThroughRangeByMachineAndSheet) {
  struct Case {
    long mid;
    int rip_output, paint_seen;
    uint16_t sheet_range;
    long range;
  };
  const Case cases[] = {{103, 0, 0, 0x0A80, 0}, {103, 0, 1, 0, 15},   {103, 0, 1, 0x0A80, 10},
                        {103, 0, 1, 0x0A00, 15}, {101, 0, 1, 0x0A80, 20}, {8651, 1, 0, 0, 15},
                        {8651, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    job_.mid = c.mid;
    job_.sheet.machine_id = c.mid;
    job_.rip_output_flag = c.rip_output;
    job_.paint_seen = c.paint_seen;
    job_.sheet.see_through_range = c.sheet_range;
    EXPECT_EQ(VekDrv_SeeThroughRange(&job_), c.range) << c.mid << " " << c.paint_seen << " " << c.sheet_range;
  }
}

TEST(PrintSheetBook, BookFlagsByPageCountAndIndex) {
  struct Case {
    uint16_t count, index;
    long flags;
  };
  const Case cases[] = {{0, 0, 0}, {3, 0, 0}, {0, 1, 0}, {2, 3, 0}, {1, 1, 7}, {3, 1, 3}, {3, 2, 1}, {3, 3, 5}};
  for (const Case& c : cases) {
    VekPrintCondition sheet{};
    sheet.book_page_count = c.count;
    sheet.book_page_index = c.index;
    EXPECT_EQ(VekPrn_GetBookFlags(&sheet), c.flags) << c.count << "/" << c.index;
  }
}

}  // namespace

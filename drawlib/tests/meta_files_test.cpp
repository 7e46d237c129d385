// Metafile pictures: classification, conversion, headers and fitted play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/meta_files.h"
#include "drawlib/whole_file.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/gdi_meta.h"

namespace {

class MetaFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/metafilesXXXXXX";
    dir_ = mkdtemp(t);
  }
  void TearDown() override {
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::string p = dir_ + "/" + name;
    EXPECT_TRUE(WholeFile_Write(p, bytes));
    files_.push_back(p);
    return p;
  }
  std::string dir_;
  std::vector<std::string> files_;
};

void Put16(std::vector<unsigned char>& b, int v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

// A WMF whose window is w x h logical units, filled by a black rectangle.
std::vector<unsigned char> FilledWmf(int w, int h) {
  std::vector<std::vector<int>> recs = {
      {0x020B, 0, 0},                 // SETWINDOWORG y, x
      {0x020C, h, w},                 // SETWINDOWEXT y, x
      {0x02FC, BS_SOLID, 0, 0, 0},    // CREATEBRUSHINDIRECT black
      {0x012D, 0},                    // SELECTOBJECT 0
      {0x02FA, PS_SOLID, 0, 0, 0, 0}, // CREATEPENINDIRECT black
      {0x012D, 1},                    // SELECTOBJECT 1
      {0x041B, h, w, 0, 0},           // RECTANGLE bottom, right, top, left
  };
  std::vector<unsigned char> body;
  for (auto& r : recs) {
    int words = 3 + static_cast<int>(r.size()) - 1;
    Put16(body, words);
    Put16(body, 0);
    for (int v : r) Put16(body, v);
  }
  Put16(body, 3), Put16(body, 0), Put16(body, 0);
  std::vector<unsigned char> out;
  int total = 9 + static_cast<int>(body.size() / 2);
  for (int v : {1, 9, 0x300, total & 0xFFFF, total >> 16, 2, 6, 0, 0}) Put16(out, v);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<unsigned char> Placeable(int w, int h, int unitsPerInch) {
  std::vector<unsigned char> out;
  for (int v : {0xCDD7, 0x9AC6, 0, 0, 0, w, h, unitsPerInch, 0, 0}) Put16(out, v);
  int sum = 0;
  for (size_t i = 0; i < out.size(); i += 2) sum ^= out[i] | (out[i + 1] << 8);
  Put16(out, sum);
  auto wmf = FilledWmf(w, h);
  out.insert(out.end(), wmf.begin(), wmf.end());
  return out;
}

std::vector<unsigned char> SmallEmf() {
  HDC mdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  Rectangle(mdc, 0, 0, 40, 20);
  HENHMETAFILE e = CloseEnhMetaFile(mdc);
  std::vector<unsigned char> b(GetEnhMetaFileBits(e, 0, nullptr));
  GetEnhMetaFileBits(e, static_cast<UINT>(b.size()), b.data());
  DeleteEnhMetaFile(e);
  return b;
}

struct Dib {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  uint8_t* bits;
  int w, h;
  Dib(int width, int height) : w(width), h(height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    dc = CreateCompatibleDC(0);
    bmp = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &p, 0, 0);
    bits = static_cast<uint8_t*>(p);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  bool Ink(int x, int y) const { return GetPixel(dc, x, y) != RGB(255, 255, 255); }
};

TEST_F(MetaFiles, PlaceableWmfFitsBottomLeftWithAnchor4) {
  std::string path = Write("pic.wmf", Placeable(200, 100, 96));
  // 200 x 100 units at 96 an inch: 52.92 x 26.46 mm, in pixels of the
  // 0.01 mm grid the picture is recorded on (right and bottom inclusive).
  RECT f;
  ASSERT_EQ(Meta_GetFramePixels(path.c_str(), &f), 0);
  EXPECT_EQ(f.right - f.left + 1, 5293);
  EXPECT_EQ(f.bottom - f.top + 1, 2647);
  Dib d(400, 400);
  // A 2:1 picture in a square area: full width, its lower half.
  ASSERT_EQ(Meta_PlayFit(d.dc, 50, 50, 349, 349, 4, path.c_str()), 0);
  bool left = false, bottom = false, top = false, outside = false;
  for (int i = 50; i <= 349; ++i) {
    left |= d.Ink(50, i);
    bottom |= d.Ink(i, 349);
    top |= d.Ink(i, 50);
  }
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if ((x < 50 || x > 349 || y < 50 || y > 349) && d.Ink(x, y)) outside = true;
  EXPECT_TRUE(left);
  EXPECT_TRUE(bottom);
  EXPECT_FALSE(top);
  EXPECT_FALSE(outside);
  EXPECT_FALSE(d.Ink(200, 198));  // the free space lies above
  EXPECT_TRUE(d.Ink(200, 202));
}

// A placeable picture is the size its header states: a one-inch square's
// frame is 25.40 mm, and played into 254 pixels (0.1 mm each) it fills
// them all, no more (rounded through screen pixels it was 25.14 mm and
// left a pixel in a hundred empty).
TEST_F(MetaFiles, APlaceablePictureIsTheSizeItStates) {
  const std::string path = Write("inch.wmf", Placeable(1440, 1440, 1440));
  ENHMETAHEADER h{};
  ASSERT_EQ(Meta_GetHeader(path.c_str(), &h), 0);
  EXPECT_EQ(h.rclFrame.left, 0);
  EXPECT_EQ(h.rclFrame.top, 0);
  EXPECT_EQ(h.rclFrame.right, 2540);
  EXPECT_EQ(h.rclFrame.bottom, 2540);
  Dib d(300, 300);
  ASSERT_EQ(Meta_PlayFit(d.dc, 10, 20, 263, 273, 2, path.c_str()), 0);
  int columns = 0, rows = 0;
  for (int i = 0; i < 300; ++i) {
    columns += d.Ink(i, 150);
    rows += d.Ink(150, i);
  }
  EXPECT_EQ(columns, 254);
  EXPECT_EQ(rows, 254);
  EXPECT_TRUE(d.Ink(10, 20) && d.Ink(263, 273));
  EXPECT_FALSE(d.Ink(9, 150) || d.Ink(264, 150) || d.Ink(150, 19) || d.Ink(150, 274));
}

TEST_F(MetaFiles, ClassifyAndHeaders) {
  std::string emf = Write("a.emf", SmallEmf());
  std::string wmf = Write("a.wmf", FilledWmf(10, 10));
  std::string apm = Write("b.wmf", Placeable(10, 10, 1440));
  auto exact22 = Placeable(10, 10, 1440);
  exact22.resize(22);
  std::string short22 = Write("c.wmf", exact22);
  std::string text = Write("d.txt", {'h', 'e', 'l', 'l', 'o'});
  std::string missing = dir_ + "/none.emf";
  struct Case {
    std::string path;
    int placeable, kind, check;
  } cases[] = {
      {emf, 0, 1, 0}, {wmf, 0, 2, 0}, {apm, 1, 3, 0}, {short22, 0, 0, -9532}, {text, 0, 0, -9532}, {missing, 0, 0, -9532},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wmf_IsPlaceable(c.path.c_str()), c.placeable) << c.path;
    EXPECT_EQ(Meta_Classify(c.path.c_str()), c.kind) << c.path;
    EXPECT_EQ(Meta_Check(c.path.c_str()), c.check) << c.path;
  }
  ENHMETAHEADER h;
  EXPECT_EQ(Meta_GetHeader(nullptr, &h), -9501);
  EXPECT_EQ(Meta_GetHeader(missing.c_str(), &h), -9502);
  ASSERT_EQ(Meta_GetHeader(emf.c_str(), &h), 0);
  EXPECT_EQ(h.iType, 1u);
  RECT b;
  ASSERT_EQ(Meta_GetBounds(emf.c_str(), &b), 0);
  EXPECT_EQ(b.right, 39);
  EXPECT_EQ(b.bottom, 19);
}

TEST_F(MetaFiles, RefusalsAndMendedFaults) {
  // No units per inch: no picture size, so no metafile.
  std::string zeroUpi = Write("z.wmf", Placeable(10, 10, 0));
  EXPECT_EQ(Wmf_ToEnh(zeroUpi.c_str()), 0u);
  EXPECT_EQ(Meta_OpenEnh(zeroUpi.c_str()), 0u);
  EXPECT_EQ(Meta_Check(zeroUpi.c_str()), -9532);
  // A reference size of 0 mm is an unreadable header.
  auto bytes = SmallEmf();
  int32_t zero = 0;
  std::memcpy(bytes.data() + offsetof(ENHMETAHEADER, szlMillimeters), &zero, 4);
  std::string noMm = Write("m.emf", bytes);
  RECT f;
  EXPECT_EQ(Meta_GetFramePixels(noMm.c_str(), &f), -9503);
  EXPECT_EQ(Meta_PlayFit(0, 0, 0, 10, 10, 1, noMm.c_str()), -9503);

  std::string emf = Write("a.emf", SmallEmf());
  Dib d(50, 50);
  RECT r{0, 0, 9, 9};
  EXPECT_EQ(Meta_PlayFit(d.dc, 10, 0, 9, 10, 4, emf.c_str()), -9509);
  EXPECT_EQ(Meta_PlayFit(d.dc, 0, 10, 10, 9, 4, emf.c_str()), -9509);
  EXPECT_EQ(Meta_Play(d.dc, nullptr, emf.c_str()), -9504);
  EXPECT_EQ(Meta_Play(d.dc, &r, nullptr), -9504);
  EXPECT_EQ(Meta_Play(d.dc, &r, (dir_ + "/none.emf").c_str()), -9505);
  EXPECT_EQ(Meta_Play(d.dc, &r, emf.c_str()), 0);
  EXPECT_EQ(SaveDC(d.dc), 1);  // the DC's saved states are as before
}

}  // namespace

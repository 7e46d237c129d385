// The image preview: what a load gives for each kind of file, the two-level
// colour's palette entry, and the cache that prepares a picture only when
// its settings changed and takes at most 80 images.
#include "tools/yoshi/yoshi_preview.h"
#include "tools/yoshi/yoshi_image_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "drawlib/images/image_type.h"
#include "drawlib/meta_files.h"
#include "platform/user/window.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// A bottom-up BMP of one colour (24 bits) or index 1 everywhere (palette
// images), with the palette given.
std::vector<uint8_t> Bmp(int w, int h, int bits, const std::vector<uint32_t>& palette = {}) {
  const uint32_t row = uint32_t((bits * w + 31) / 32 * 4), offset = 54 + 4 * uint32_t(palette.size());
  std::vector<uint8_t> b(offset + size_t(row) * size_t(h), 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, uint32_t(b.size()), 4), put(10, offset, 4), put(14, 40, 4), put(18, uint32_t(w), 4), put(22, uint32_t(h), 4);
  put(26, 1, 2), put(28, uint32_t(bits), 2), put(38, 11811, 4), put(42, 11811, 4), put(46, uint32_t(palette.size()), 4);
  for (size_t i = 0; i < palette.size(); ++i) put(54 + 4 * i, palette[i], 4);
  for (size_t i = offset; i < b.size(); ++i) b[i] = bits == 24 ? 0x40 : bits == 1 ? 0xFF : 0x01;
  return b;
}

class Preview : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = root_.dir() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // An EMF whose frame is w x h hundredths of a millimetre.
  std::string Emf(const std::string& name, int w, int h) {
    const std::string path = root_.dir() + "/" + name;
    const RECT frame{0, 0, w, h};
    HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, "test\0picture\0");
    EXPECT_NE(dc, HDC(0));
    if (dc) Rectangle(dc, 10, 10, 60, 30);
    if (HENHMETAFILE emf = dc ? CloseEnhMetaFile(dc) : 0) DeleteEnhMetaFile(emf);
    return path;
  }
  tftest::ScratchRoot root_{"vek-yoshi-preview"};
};

TEST_F(Preview, LoadsEachKindOfFileAtMost640ASide) {
  struct Case {
    std::string path;
    int code, width, height, bits;
  };
  const Case cases[] = {
      {Write("BIG.BMP", Bmp(2000, 1000, 24)), 0, 640, 320, 8},   // shrunk, then reduced to 8 bits
      {Write("MID.BMP", Bmp(600, 400, 24)), 0, 600, 400, 8},     // its own size
      {Write("ONE.BMP", Bmp(200, 100, 1, {0xFFFFFF, 0xFF0000})), 0, 200, 100, 1},
      {Emf("WIDE.EMF", 2646, 1323), 0, 640, 320, 8},            // 100 x 50 pixels, played on white
      {Emf("NONE.EMF", 0, 0), kPreviewUnusable, 0, 0, 0},        // no area: nothing to scale
      {root_.dir() + "/MISSING.BMP", kPreviewUnusable, 0, 0, 0},
  };
  RECT frame{};
  ASSERT_EQ(Meta_GetFramePixels(cases[3].path.c_str(), &frame), 0);
  EXPECT_EQ(frame.right - frame.left, 100);
  EXPECT_EQ(frame.bottom - frame.top, 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    YoshiDib dib;
    EXPECT_EQ(VekYoshiPreview_Load(c.path.c_str(), 0, &dib), c.code);
    if (c.code != 0) {
      EXPECT_TRUE(dib.Empty());
      continue;
    }
    const BITMAPINFOHEADER& h = dib.Info()->bmiHeader;
    EXPECT_EQ(h.biWidth, c.width);
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biClrUsed, 0u);
  }
}

// The colours line counts 2 to the bit count in full: a 32-bit image's
// header reaches it as it stands and shows every one of its colours.
TEST_F(Preview, TheColoursLineCountsEveryColourOfTheBitCount) {
  BITMAPINFOHEADER h{};
  ASSERT_EQ(Img_GetInfoHeader(Write("DEEP.BMP", Bmp(4, 2, 32)).c_str(), &h), 1);
  EXPECT_EQ(VekYoshiImage_ColourText(h.biBitCount), "4294967296 色");
  struct Case {
    int bits;
    const char* text;
  };
  const Case cases[] = {{1, "ﾓﾉｸﾛ"}, {4, "16 色"},  {8, "256 色"},   {16, "65536 色"}, {24, "ﾌﾙｶﾗｰ"},
                        {48, "281474976710656 色"}, {0, "----"}, {64, "----"}};
  for (const Case& c : cases) EXPECT_EQ(VekYoshiImage_ColourText(c.bits), c.text) << c.bits;
}

TEST_F(Preview, TwoLevelColourGoesToTheNonWhiteEntry) {
  struct Case {
    std::vector<uint32_t> palette;
    int coloured;  // the entry that takes the colour
  };
  const Case cases[] = {{{0xFFFFFF, 0xFF0000}, 1}, {{0x000000, 0xFFFFFF}, 0}, {{0x00FF00, 0x0000FF}, 0}};
  for (const Case& c : cases) {
    YoshiDib loaded;
    ASSERT_EQ(VekYoshiPreview_Load(Write("P.BMP", Bmp(16, 4, 1, c.palette)).c_str(), 0, &loaded), 0);
    YoshiPreviewSettings s;
    s.index = 1;
    s.colour[0] = 1, s.colour[1] = 2, s.colour[2] = 3;
    YoshiDib shown;
    VekYoshiPreview_Prepare(loaded, s, 1.0, &shown);
    const RGBQUAD set = shown.Info()->bmiColors[c.coloured], other = shown.Info()->bmiColors[1 - c.coloured];
    EXPECT_EQ(std::vector<int>({set.rgbRed, set.rgbGreen, set.rgbBlue}), std::vector<int>({1, 2, 3}));
    const uint32_t kept = c.palette[size_t(1 - c.coloured)];
    EXPECT_EQ(uint32_t(other.rgbRed) << 16 | uint32_t(other.rgbGreen) << 8 | other.rgbBlue, kept);
  }
}

TEST_F(Preview, PreparesOnlyForNewSettingsAndHoldsEightyImages) {
  YoshiPreviewSettings a;
  a.index = 1;
  a.gamma = 1.5;
  YoshiPreviewSettings b = a;
  b.gamma = 1.500005;
  EXPECT_TRUE(VekYoshiPreview_Same(a, b));
  b.gamma = 1.50002;
  EXPECT_FALSE(VekYoshiPreview_Same(a, b));
  b = a;
  b.colour[2] = 9;
  EXPECT_FALSE(VekYoshiPreview_Same(a, b));

  // The view is owned by a window of the test, as the dialog owns it.
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(owner, HWND(0));
  {
    VekYoshiPreview preview(owner, 0, 1.0);
    const std::string image = Write("Q.BMP", Bmp(40, 20, 24));
    EXPECT_EQ(preview.Update(image.c_str(), a), 0);
    EXPECT_EQ(preview.Update(image.c_str(), a), 0);
    EXPECT_EQ(preview.Prepared(), 1);
    EXPECT_EQ(preview.Current().Info()->bmiHeader.biWidth, 40);
    EXPECT_EQ(preview.Update(image.c_str(), b), 0);
    EXPECT_EQ(preview.Prepared(), 2);
    YoshiPreviewSettings other = a;
    for (int index = 2; index <= kPreviewCacheSize; ++index) {
      other.index = index;
      ASSERT_EQ(preview.Update(image.c_str(), other), 0) << index;
    }
    other.index = kPreviewCacheSize + 1;
    EXPECT_EQ(preview.Update(image.c_str(), other), kPreviewCacheFull);
    // Images already loaded still come from the cache.
    other.index = 5;
    EXPECT_EQ(preview.Update(image.c_str(), other), 0);
  }
  DestroyWindow(owner);
}

}  // namespace

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/sample_files.h"
#include "maker/imagefile/tests/bmp_forms.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void Save(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
uint32_t U32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24; }
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// A written BMP: 40-byte header, bottom-up, uncompressed, and the pixel
// (x, y from the top) as r, g, b through its palette.
struct Bmp {
  Bytes b;
  int Width() const { return static_cast<int32_t>(U32(b, 18)); }
  int Height() const { return static_cast<int32_t>(U32(b, 22)); }
  int Bits() const { return U16(b, 28); }
  uint32_t Rgb(int x, int y) const {
    const int bits = Bits();
    const size_t row = (static_cast<size_t>(Width()) * bits + 31) / 32 * 4;
    const uint8_t* r = &b[U32(b, 10) + row * (Height() - 1 - y)];
    if (bits == 24) return r[x * 3 + 2] << 16 | r[x * 3 + 1] << 8 | r[x * 3];
    const int index = bits == 8 ? r[x] : r[x / 8] >> (7 - x % 8) & 1;
    const uint8_t* e = &b[54 + 4 * index];
    return e[2] << 16 | e[1] << 8 | e[0];
  }
};

class ImageFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/imagefile-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    ASSERT_EQ(ImgSample_Bmp(P("b1.bmp"), 40, 30, 1, false, 11811), IMGKT_OK);
    ASSERT_EQ(ImgSample_Bmp(P("b4.bmp"), 40, 30, 4, false, 3780), IMGKT_OK);
    ASSERT_EQ(ImgSample_Bmp(P("b8.bmp"), 40, 30, 8, false, 0), IMGKT_OK);
    ASSERT_EQ(ImgSample_Bmp(P("b24.bmp"), 40, 30, 24, false, 2835), IMGKT_OK);
    ASSERT_EQ(ImgSample_Bmp(P("os2.bmp"), 40, 30, 8, true, 0), IMGKT_OK);
    ASSERT_EQ(ImgSample_BilevelTiff(P("scan.tif"), 64, 48, 2, 200), IMGKT_OK);
    ASSERT_EQ(ImgSample_Jpeg(P("photo.jpg"), 48, 32, 200, false), IMGKT_OK);
    ASSERT_EQ(ImgSample_Jpeg(P("grey.jpg"), 48, 32, 0, true), IMGKT_OK);
    ASSERT_EQ(ImgSample_Gif(P("logo.gif"), 30, 20), IMGKT_OK);
    ASSERT_EQ(ImgSample_Png(P("alpha.png"), 32, 16, 5906), IMGKT_OK);
    Save(dir_ + "/text.txt", Bytes(100, 'x'));
  }
  static void TearDownTestSuite() {
    for (const char* name : {"b1.bmp", "b4.bmp", "b8.bmp", "b24.bmp", "os2.bmp", "scan.tif", "photo.jpg", "grey.jpg",
                             "logo.gif", "alpha.png", "text.txt"})
      unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  static const char* P(const char* name) {
    static std::string keep[32];
    static int next = 0;
    std::string& s = keep[next++ % 32];
    s = dir_ + "/" + name;
    return s.c_str();
  }
  // Converts and reads back; removes the target.
  static Bmp Convert(const char* source, int page, int* rc) {
    const std::string out = dir_ + "/out.bmp";
    *rc = ImageHenkanPageBMP(source, out.c_str(), page);
    Bmp bmp{Load(out)};
    unlink(out.c_str());
    return bmp;
  }
  static std::string dir_;
};
std::string ImageFile::dir_;

TEST_F(ImageFile, InfoOfEveryFormat) {
  struct Case {
    const char* file;
    int width, height, bits, ppm;
  } cases[] = {
      {"b1.bmp", 40, 30, 1, 11811}, {"b4.bmp", 40, 30, 4, 3780}, {"b8.bmp", 40, 30, 8, 0},
      {"b24.bmp", 40, 30, 24, 2835}, {"os2.bmp", 40, 30, 8, 0},   {"scan.tif", 64, 48, 1, 7874},
      {"photo.jpg", 48, 32, 24, 7874}, {"grey.jpg", 48, 32, 8, 0}, {"logo.gif", 30, 20, 8, 0},
      {"alpha.png", 32, 16, 24, 5906},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int32_t w = -1, h = -1, bits = -1, x = -1, y = -1;
    ASSERT_EQ(GetImageFileInfo(P(c.file), &w, &h, &bits, &x, &y), IMGKT_OK);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(x, c.ppm);
    EXPECT_EQ(y, c.ppm);
  }
  // The outputs are optional.
  EXPECT_EQ(GetImageFileInfo(P("scan.tif"), nullptr, nullptr, nullptr, nullptr, nullptr), IMGKT_OK);
  EXPECT_EQ(GetImageFileInfo(P("text.txt"), nullptr, nullptr, nullptr, nullptr, nullptr), IMGKT_FORMAT);
  EXPECT_EQ(GetImageFileInfo(P("missing.bmp"), nullptr, nullptr, nullptr, nullptr, nullptr), IMGKT_OPEN);
  EXPECT_EQ(GetImageFileInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), IMGKT_NO_PATH);
}

// The information and the page count come from a file's headers: a file
// beyond the 1 GiB a whole read takes (the samples followed by a hole to 1.5 GiB, no disk
// used) answers as the sample does; a JPEG whose frame header lies past
// the first read (two long comments before it) is read on to it.
TEST_F(ImageFile, InfoReadsHeadersOnly) {
  const std::string big = dir_ + "/big";
  for (const char* file : {"b24.bmp", "scan.tif", "photo.jpg", "logo.gif", "alpha.png"}) {
    SCOPED_TRACE(file);
    int32_t w = -1, h = -1, bits = -1, x = -1, y = -1;
    ASSERT_EQ(GetImageFileInfo(P(file), &w, &h, &bits, &x, &y), IMGKT_OK);
    Save(big, Load(P(file)));
    ASSERT_EQ(truncate(big.c_str(), 3ll << 29), 0);
    int32_t bw = -1, bh = -1, bbits = -1, bx = -1, by = -1;
    EXPECT_EQ(GetImageFileInfo(big.c_str(), &bw, &bh, &bbits, &bx, &by), IMGKT_OK);
    EXPECT_EQ(bw, w);
    EXPECT_EQ(bh, h);
    EXPECT_EQ(bbits, bits);
    EXPECT_EQ(bx, x);
    EXPECT_EQ(by, y);
    int32_t pages = 0;
    EXPECT_EQ(GetPageCntImageFile(big.c_str(), &pages), IMGKT_OK);
    EXPECT_EQ(pages, std::string(file) == "scan.tif" ? 2 : 1);
  }
  unlink(big.c_str());
  Bytes jpeg = Load(P("photo.jpg"));
  for (int i = 0; i < 2; ++i) {
    Bytes comment = {0xFF, 0xFE, 0xEA, 0x62};  // 60,002 bytes with the length
    comment.resize(60002 + 2, 'c');
    jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
  }
  Save(big, jpeg);
  int32_t w = -1, h = -1;
  EXPECT_EQ(GetJpegFileInfo(big.c_str(), &w, &h, nullptr, nullptr, nullptr), IMGKT_OK);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 32);
  jpeg.resize(2 + 2 * 60004 + 200);  // cut before its scan begins
  Save(big, jpeg);
  EXPECT_EQ(GetJpegFileInfo(big.c_str(), &w, &h, nullptr, nullptr, nullptr), IMGKT_DAMAGED);
  unlink(big.c_str());
}

TEST_F(ImageFile, FormatCallsAnswerOnlyForTheirFormat) {
  using Call = int (*)(const char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);
  const struct {
    Call call;
    const char* own;
  } calls[] = {{GetTiffFileInfo, "scan.tif"}, {GetJpegFileInfo, "photo.jpg"}, {GetGifFileInfo, "logo.gif"}};
  for (const auto& c : calls)
    for (const char* file : {"b24.bmp", "scan.tif", "photo.jpg", "logo.gif", "alpha.png", "text.txt"}) {
      SCOPED_TRACE(file);
      const int rc = c.call(P(file), nullptr, nullptr, nullptr, nullptr, nullptr);
      EXPECT_EQ(rc == IMGKT_OK, std::string(file) == c.own);
    }
}

TEST_F(ImageFile, PagesAreTiffDirectories) {
  int32_t n = 0;
  EXPECT_EQ(GetPageCntImageFile(P("scan.tif"), &n), IMGKT_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(GetPageCntImageFile(P("photo.jpg"), &n), IMGKT_OK);
  EXPECT_EQ(n, 1);
  EXPECT_NE(GetPageCntImageFile(P("text.txt"), &n), IMGKT_OK);
  int32_t w = 0;
  EXPECT_EQ(GetImageFileInfoPage(P("scan.tif"), 2, &w, nullptr, nullptr, nullptr, nullptr), IMGKT_OK);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(GetImageFileInfoPage(P("scan.tif"), 3, &w, nullptr, nullptr, nullptr, nullptr), IMGKT_NO_PAGE);
  EXPECT_EQ(GetImageFileInfoPage(P("photo.jpg"), 2, &w, nullptr, nullptr, nullptr, nullptr), IMGKT_NO_PAGE);
  EXPECT_EQ(GetImageFileInfoPage(P("scan.tif"), 0, &w, nullptr, nullptr, nullptr, nullptr), IMGKT_NO_PATH);
}

TEST_F(ImageFile, MinIsWhiteBilevelPageBecomesBlackOnWhite) {
  int rc = 0;
  Bmp bmp = Convert(P("scan.tif"), 2, &rc);
  ASSERT_EQ(rc, IMGKT_OK);
  EXPECT_EQ(U32(bmp.b, 14), 40u);
  EXPECT_EQ(bmp.Bits(), 1);
  EXPECT_EQ(U32(bmp.b, 30), 0u);
  EXPECT_EQ(bmp.Width(), 64);
  EXPECT_EQ(bmp.Height(), 48);  // positive: bottom-up
  EXPECT_EQ(U32(bmp.b, 38), 7874u);
  EXPECT_EQ(U32(bmp.b, 42), 7874u);
  EXPECT_EQ(bmp.Rgb(0, 0), 0x000000u);     // the frame is ink
  EXPECT_EQ(bmp.Rgb(10, 30), 0xFFFFFFu);   // the ground is white
  EXPECT_EQ(bmp.Rgb(32, 24), 0x000000u);   // on the diagonal
  EXPECT_EQ(bmp.b.size(), U32(bmp.b, 10) + 8u * 48);
}

TEST_F(ImageFile, ConversionDepthsFollowThePage) {
  const struct {
    const char* file;
    int bits;
    uint32_t ground;  // the pixel at (10, 5)
  } cases[] = {
      {"b4.bmp", 8, 0xFFFFFF},  {"os2.bmp", 8, 0xFFFFFF}, {"grey.jpg", 8, 0xFFFFFF}, {"logo.gif", 8, 0xFF0000},
      {"b1.bmp", 1, 0xFFFFFF},  {"b24.bmp", 24, 0},       {"alpha.png", 24, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    int rc = 0;
    Bmp bmp = Convert(P(c.file), 1, &rc);
    ASSERT_EQ(rc, IMGKT_OK);
    EXPECT_EQ(bmp.Bits(), c.bits);
    if (c.ground) {
      EXPECT_NEAR(static_cast<int>(bmp.Rgb(bmp.Width() - 1, bmp.Height() - 1) & 0xFF), 0, 40);  // frame ink
      // JPEG is lossy: the ground within a few levels.
      const uint32_t px = bmp.Rgb(4, 5);
      for (int s = 0; s < 24; s += 8)
        EXPECT_NEAR(static_cast<int>(px >> s & 0xFF), static_cast<int>(c.ground >> s & 0xFF), 8) << s;
    }
  }
}

// Run-length encoded rows (RLE4; RLE8 built here from the same picture) and
// a colour table longer than 8 bits index convert to the picture's pixels;
// a literal run cut by the file's end is damage.
TEST_F(ImageFile, RunLengthAndLongTableBitmapsConvertToTheirPixels) {
  using bmpforms::Form;
  Bytes rle8 = bmpforms::Bytes(Form::Plain8);
  rle8.resize(U32(rle8, 10));
  rle8[30] = 1;
  for (int y = bmpforms::kHeight - 1; y >= 0; --y) {
    rle8.insert(rle8.end(), {0, uint8_t(bmpforms::kWidth)});
    rle8.insert(rle8.end(), bmpforms::kPixels[y], bmpforms::kPixels[y] + bmpforms::kWidth);
    rle8.insert(rle8.end(), {0, 0});
  }
  rle8.insert(rle8.end(), {0, 1});
  Bytes cut = bmpforms::Bytes(Form::Rle4);
  cut.resize(U32(cut, 10) + 4);  // inside the first literal run
  const std::string source = dir_ + "/form.bmp";
  const struct {
    const char* what;
    Bytes file;
    int rc;
  } cases[] = {
      {"RLE4", bmpforms::Bytes(Form::Rle4), IMGKT_OK},
      {"RLE8", rle8, IMGKT_OK},
      {"4 bits", bmpforms::Bytes(Form::Plain4), IMGKT_OK},
      {"300 colours used", bmpforms::Bytes(Form::LongTable8), IMGKT_OK},
      {"RLE4 cut in a literal run", cut, IMGKT_DAMAGED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Save(source, c.file);
    int rc = 0;
    const Bmp bmp = Convert(source.c_str(), 1, &rc);
    ASSERT_EQ(rc, c.rc);
    if (rc != IMGKT_OK) continue;
    ASSERT_EQ(bmp.Width(), bmpforms::kWidth);
    ASSERT_EQ(bmp.Height(), bmpforms::kHeight);
    EXPECT_EQ(U32(bmp.b, 38), 1000u);
    for (int y = 0; y < bmpforms::kHeight; ++y)
      for (int x = 0; x < bmpforms::kWidth; ++x) EXPECT_EQ(bmp.Rgb(x, y), bmpforms::ColourAt(x, y)) << x << "," << y;
  }
  unlink(source.c_str());
}

TEST_F(ImageFile, ScaleAveragesDownAndInterpolatesUp) {
  const std::string src = dir_ + "/scale.bmp", out = dir_ + "/scaled.bmp";
  ASSERT_EQ(ImgSample_Bmp(src.c_str(), 100, 50, 24, false, 2835), IMGKT_OK);
  ASSERT_EQ(ImageScaleChange(src.c_str(), out.c_str(), 0.5, 0.5), IMGKT_OK);
  Bmp half{Load(out)};
  EXPECT_EQ(half.Width(), 50);
  EXPECT_EQ(half.Height(), 25);
  EXPECT_EQ(U32(half.b, 38), 2835u);
  // The two-pixel frame averaged over 2 x 2 blocks stays ink at the corner.
  EXPECT_EQ(half.Rgb(0, 0), 0u);
  ASSERT_EQ(ImageScaleChange(src.c_str(), out.c_str(), 2, 1.5), IMGKT_OK);
  Bmp big{Load(out)};
  EXPECT_EQ(big.Width(), 200);
  EXPECT_EQ(big.Height(), 75);
  EXPECT_EQ(ImageScaleChange(src.c_str(), out.c_str(), 0, 1), IMGKT_NO_PATH);
  EXPECT_EQ(ImageScaleChange(P("photo.jpg"), out.c_str(), 1, 1), IMGKT_FORMAT);
  unlink(src.c_str());
  unlink(out.c_str());
}

TEST_F(ImageFile, WriteFailureLeavesNothing) {
  const std::string target = dir_ + "/no/such/folder/out.bmp";
  EXPECT_EQ(ImageHenkanPageBMP(P("b24.bmp"), target.c_str(), 1), IMGKT_WRITE);
  EXPECT_FALSE(Exists(target));
}

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
  }
  return ~c;
}

// A PNG whose header claims more rows than its data holds. Past what its
// bytes could inflate to (deflate packs at most 1032 bytes into one) it is
// refused as too large before a row is decoded (a 140 KB file claiming
// 16000 x 16000 took half a minute and a gigabyte to be found short); a
// claim its bytes could hold is decoded and found short.
TEST_F(ImageFile, PngClaimingMoreRowsThanItsDataHolds) {
  const std::string honest = dir_ + "/rows.png", liar = dir_ + "/liar.png", out = dir_ + "/liar.bmp";
  ASSERT_EQ(ImgSample_Png(honest.c_str(), 2000, 8, 0), IMGKT_OK);
  const Bytes made = Load(honest);
  int rc = 0;
  EXPECT_EQ(Convert(honest.c_str(), 1, &rc).Height(), 8);
  EXPECT_EQ(rc, IMGKT_OK);
  // Each 8-bit RGBA row inflates to a filter byte and 8000 samples.
  const uint32_t most = static_cast<uint32_t>(made.size() * 1032 / 8001);
  struct Case {
    uint32_t rows;
    int rc;
  } cases[] = {{most + 1, IMGKT_TOO_LARGE}, {most, IMGKT_DAMAGED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    Bytes b = made;
    for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<uint8_t>(c.rows >> (24 - 8 * i));  // IHDR's height
    const uint32_t crc = Crc32(&b[12], 17);
    for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    Save(liar, b);
    int32_t w = 0, h = 0;
    ASSERT_EQ(GetImageFileInfo(liar.c_str(), &w, &h, nullptr, nullptr, nullptr), IMGKT_OK);
    EXPECT_EQ(h, static_cast<int32_t>(c.rows));
    EXPECT_EQ(ImageHenkanPageBMP(liar.c_str(), out.c_str(), 1), c.rc);
    EXPECT_FALSE(Exists(out));
  }
  unlink(honest.c_str());
  unlink(liar.c_str());
}

// Truncated and bit-flipped files: refused (or, for a flip the format
// cannot notice, converted into a well-formed BMP), never read past their
// ends; the sanitizer build runs this too.
TEST_F(ImageFile, DamagedFilesAreRefusedSafely) {
  const std::string damaged = dir_ + "/damaged", out = dir_ + "/damaged.bmp";
  for (const char* file : {"scan.tif", "photo.jpg", "logo.gif", "alpha.png", "b8.bmp"}) {
    SCOPED_TRACE(file);
    const Bytes whole = Load(P(file));
    int32_t last = 1;  // the cut falls in the last page
    GetPageCntImageFile(P(file), &last);
    for (size_t keep : {whole.size() / 2, whole.size() - 1, size_t{12}}) {
      Save(damaged, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(keep)));
      EXPECT_NE(ImageHenkanPageBMP(damaged.c_str(), out.c_str(), last), IMGKT_OK) << keep;
      EXPECT_FALSE(Exists(out)) << keep;
    }
    Bytes flipped = whole;
    flipped[1] ^= 0x10;  // the signature
    Save(damaged, flipped);
    EXPECT_NE(ImageHenkanPageBMP(damaged.c_str(), out.c_str(), 1), IMGKT_OK);
    for (size_t at = 0; at < whole.size(); at += 1 + whole.size() / 97) {
      for (int bit : {0x01, 0x80}) {
        flipped = whole;
        flipped[at] ^= static_cast<uint8_t>(bit);
        Save(damaged, flipped);
        int32_t w = 0, h = 0;
        GetImageFileInfo(damaged.c_str(), &w, &h, nullptr, nullptr, nullptr);
        if (ImageHenkanPageBMP(damaged.c_str(), out.c_str(), 1) == IMGKT_OK) {
          Bmp bmp{Load(out)};
          ASSERT_GE(bmp.b.size(), 54u) << at;
          const size_t row = (static_cast<size_t>(bmp.Width()) * bmp.Bits() + 31) / 32 * 4;
          EXPECT_EQ(bmp.b.size(), U32(bmp.b, 10) + row * static_cast<size_t>(bmp.Height())) << at;
          unlink(out.c_str());
        }
      }
    }
  }
  unlink(damaged.c_str());
}

}  // namespace

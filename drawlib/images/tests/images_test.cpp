/*
 * Exercises the image typing, bitmap checking, info-header, paper, kind-name and paste-list
 * functions against files in a temporary directory. The Images fixture writes the sample set once
 * per suite and removes the whole directory afterwards. Individual tests write scratch files
 * there, built with BmpFile, Patched or literal bytes, and unlink them when done. Table-driven
 * cases carry a SCOPED_TRACE or a streamed message, so a failing expectation names its file or
 * form. The paste-list tests build their own three-paste drawing through ThreePasteDrawing, and
 * one test reads the PASTES.DRW sample.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/images/image_drafts.h"
#include "drawlib/images/image_samples.h"
#include "drawlib/images/image_type.h"
#include "drawlib/images/paste_list.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/reader.h"
#include "maker/imagefile/tests/bmp_forms.h"
#include "platform/kernel/config.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Save(const std::string& path, const Bytes& b) {
  // Binary mode keeps every byte as given. The stream is a temporary, so it is flushed and closed
  // at the end of this statement, before the caller reads the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A BMP header (54 bytes) with the fields given, the file padded to `size`.
Bytes BmpFile(int32_t width, int32_t height, int bits, uint32_t colours_used, size_t size, uint32_t header_size = 40,
              uint32_t compression = 0, int planes = 1) {
  // The buffer is at least 54 bytes so every put below stays in range even when size is smaller.
  // The resize at the end then cuts it back; for example, size 53 leaves a header one byte short.
  Bytes b(size < 54 ? 54 : size, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    // Little-endian, n bytes of v: put(18, 100, 4) writes 100, 0, 0, 0 into bytes 18 to 21.
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  // These are the standard BMP offsets: info-header size at 14, width 18, height 22, planes 26,
  // bit count 28, compression 30, colours used 46.
  put(14, header_size, 4), put(18, static_cast<uint32_t>(width), 4), put(22, static_cast<uint32_t>(height), 4);
  put(26, static_cast<uint32_t>(planes), 2), put(28, static_cast<uint32_t>(bits), 2), put(30, compression, 4);
  put(46, colours_used, 4);
  b.resize(size);
  return b;
}

// A BMP form with bytes from `at` replaced.
Bytes Patched(bmpforms::Form form, size_t at, std::initializer_list<uint8_t> bytes) {
  Bytes b = bmpforms::Bytes(form);
  // There is no bounds check, so at plus the number of bytes must stay within the form's length.
  for (uint8_t v : bytes) b[at++] = v;
  return b;
}

class Images : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vek-images-XXXXXX";
    // mkdtemp fills in the X's in place and returns pattern, so dir_ copies the name before the
    // local buffer goes away.
    dir_ = mkdtemp(pattern);
    std::string why;
    // Every test of the fixture reads these samples, so they are written once for the whole suite.
    ASSERT_TRUE(VekImg_WriteSamples(dir_, &why)) << why;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  static std::string P(const char* name) { return dir_ + "/" + name; }
  static std::string dir_;
};
// The static member's definition; it stays empty until SetUpTestSuite runs.
std::string Images::dir_;

// A missing file and the drawing both give type 0 and class 299, and a null path gives type 0 too.
TEST_F(Images, TypeAndClassOfEverySample) {
  const struct {
    const char* file;
    int type, cls;
  } cases[] = {
      {"b1.bmp", 1, 201},    {"b8.bmp", 1, 201},      {"b24.bmp", 1, 201},     {"b4.bmp", 2, 202},
      {"os2.bmp", 3, 299},   {"scan.tif", 4, 202},    {"photo.jpg", 5, 202},   {"logo.gif", 6, 299},
      {"frame.wmf", 7, 203}, {"ellipse.emf", 7, 203}, {"alpha.png", 8, 202},   {"PASTES.DRW", 0, 299},
      {"missing.bmp", 0, 299},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Img_QueryType(P(c.file).c_str()), c.type);
    EXPECT_EQ(Img_QueryClass(P(c.file).c_str()), c.cls);
  }
  EXPECT_EQ(Img_QueryType(nullptr), 0);
  EXPECT_EQ(Img_CheckUsable1(P("logo.gif").c_str()), 2);
  EXPECT_EQ(Img_CheckUsable1(P("scan.tif").c_str()), 0);
  EXPECT_EQ(Img_CheckUsable(P("scan.tif").c_str(), 2), 0);
  // The second argument changes the answer for the same file: photo.jpg gives 2 with 2 and 1 with
  // 5.
  EXPECT_EQ(Img_CheckUsable(P("photo.jpg").c_str(), 2), 2);
  EXPECT_EQ(Img_CheckUsable(P("photo.jpg").c_str(), 5), 1);
  // A PNG is usable as a JPEG is: once converted.
  EXPECT_EQ(Img_CheckUsable1(P("alpha.png").c_str()), 0);
  EXPECT_EQ(Img_CheckUsable(P("alpha.png").c_str(), 2), 2);
}

// The BMP forms older programs leave: a colour table longer than the depth
// indexes is a bitmap the suite draws as it stands; 4-bit rows, plain or
// run-length encoded, are converted first. A head that only looks like one
// of them is no image.
TEST_F(Images, BitmapFormsAreTypedForUseOrConversion) {
  using bmpforms::Form;
  const struct {
    const char* what;
    Bytes file;
    int type, cls;
  } cases[] = {
      {"8 bits, 300 colours used", bmpforms::Bytes(Form::LongTable8), 1, 201},
      {"4 bits", bmpforms::Bytes(Form::Plain4), 2, 202},
      {"4 bits, RLE4", bmpforms::Bytes(Form::Rle4), 2, 202},
      {"RLE4 on 8 bits", Patched(Form::Plain8, 30, {2}), 0, 299},
      {"RLE4 whose runs start past the end", Patched(Form::Rle4, 11, {0x10}), 0, 299},
      {"RLE4 stored top-down", Patched(Form::Rle4, 22, {0xFA, 0xFF, 0xFF, 0xFF}), 0, 299},
      {"a PNG signature alone", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 0, 299},
  };
  // One scratch path is rewritten for each case, so each case is queried before the next Save
  // replaces it.
  const std::string path = P("form.bmp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Save(path, c.file);
    EXPECT_EQ(Img_QueryType(path.c_str()), c.type);
    EXPECT_EQ(Img_QueryClass(path.c_str()), c.cls);
  }
  unlink(path.c_str());
}

// A picture's type comes from its headers: samples followed by a hole to
// 1.5 GiB (past what a whole read of an image takes; no disk used) keep
// their types.
TEST_F(Images, TypeOfAHugePictureFromItsHeaders) {
  const std::string big = P("big");
  for (const auto& [file, type] : {std::pair{"b24.bmp", 1}, {"scan.tif", 4}, {"photo.jpg", 5}, {"logo.gif", 6},
                                   {"ellipse.emf", 7}}) {
    SCOPED_TRACE(file);
    // overwrite_existing is needed because every sample is copied onto the same path.
    std::filesystem::copy_file(P(file), big, std::filesystem::copy_options::overwrite_existing);
    // 3 << 29 is 1610612736 bytes, which is 1.5 GiB. truncate extends the copy with a hole, so the
    // sample's own bytes stay at the front and nothing more is written.
    ASSERT_EQ(truncate(big.c_str(), 3ll << 29), 0);
    EXPECT_EQ(Img_QueryType(big.c_str()), type);
  }
  unlink(big.c_str());
}

// The headers decide: a file with a format's signature but a header that
// does not hold is of no type.
TEST_F(Images, SignaturesWithoutTheirHeadersAreNoType) {
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"TIFF whose directory lies past the end", {'I', 'I', 42, 0, 0xF0, 0, 0, 0, 0, 0}},
      {"TIFF with an empty directory", {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0}},
      {"JPEG with a scan before any frame", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}},
      {"JPEG ending before its frame", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"GIF of no width", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 1, 0, 0, 0, 0}},
      {"EMF header past the end", {1, 0, 0, 0, 88, 0, 0, 0}},
  };
  const std::string path = P("head.bin");
  for (const auto& c : cases) {
    Bytes file = c.file;
    // rfind at 0 is a prefix test, so only the EMF case is extended.
    if (std::string(c.what).rfind("EMF", 0) == 0) {
      // The EMF case needs its 88 bytes and the signature at 40. The size field below then claims
      // more than the file holds.
      file.resize(88, 0);
      file[40] = ' ', file[41] = 'E', file[42] = 'M', file[43] = 'F';
      file[48] = 0, file[49] = 1;  // 256 bytes in all, the file 88
    }
    Save(path, file);
    EXPECT_EQ(Img_QueryType(path.c_str()), 0) << c.what;
  }
  unlink(path.c_str());
}

TEST_F(Images, BitmapChecksInOrder) {
  // For the 8-bit cases, 54 + 1024 + 4 is the header, 256 four-byte palette entries (the count
  // taken when colours used is 0), and one 4-byte row of four pixels. With 2 colours the palette
  // is 8 bytes.
  const struct {
    const char* what;
    Bytes file;
    int code;
  } cases[] = {
      {"24-bit 100 x 100, one byte short", BmpFile(100, 100, 24, 0, 30053), 106},
      {"24-bit 100 x 100, whole", BmpFile(100, 100, 24, 0, 30054), 0},
      {"8-bit, colours used 0: a 1024-byte palette", BmpFile(4, 1, 8, 0, 54 + 1024 + 4), 0},
      {"8-bit, palette cut", BmpFile(4, 1, 8, 0, 54 + 1024 + 3), 106},
      {"8-bit with 2 colours", BmpFile(4, 1, 8, 2, 54 + 8 + 4), 0},
      {"24-bit width 0x7FFFFFFF", BmpFile(0x7FFFFFFF, 1, 24, 0, 64), 106},
      {"not BM", Bytes(60, 'x'), 102},
      {"OS/2 header", BmpFile(4, 1, 8, 0, 2000, 12), 103},
      {"compressed", BmpFile(4, 1, 8, 0, 2000, 40, 1), 104},
      {"4 bits", BmpFile(4, 1, 4, 0, 2000), 107},
      {"two planes", BmpFile(4, 1, 8, 0, 2000, 40, 0, 2), 105},
      {"53 bytes", BmpFile(1, 1, 24, 0, 53), 106},
  };
  const std::string path = P("check.bmp");
  for (const auto& c : cases) {
    Save(path, c.file);
    EXPECT_EQ(Bmp_Check(path.c_str()), c.code) << c.what;
  }
  // A missing file gives 101, before any header field is looked at.
  EXPECT_EQ(Bmp_Check(P("missing.bmp").c_str()), 101);
  BITMAPINFOHEADER h{};
  h.biWidth = 100, h.biHeight = 100, h.biBitCount = 24;
  // At 100 x 100 and 24 bits a row is 300 bytes, already a multiple of 4. 30000 pixel bytes plus
  // the 54-byte header give 30054, so the 30053-byte case is one byte short.
  EXPECT_EQ(Bmp_ExpectedFileSize(&h), 30054u);
  unlink(path.c_str());
}

TEST_F(Images, HeadDirectReadNeedsTheWholeHeader) {
  uint8_t header[54];
  const std::string path = P("head.bmp");
  Save(path, BmpFile(1, 1, 24, 0, 53));
  // Both failures print to stdout, the short file from its fread and the missing one from fstat,
  // so stdout is captured to check the messages.
  testing::internal::CaptureStdout();
  EXPECT_EQ(VekDb_WinBmp_HeadDirectRead(path.c_str(), header), 0);
  EXPECT_EQ(VekDb_WinBmp_HeadDirectRead(P("missing.bmp").c_str(), header), 0);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("VekDb_WinBmp_HeadDirectRead fread Error\n"), std::string::npos);
  EXPECT_NE(said.find("fstat Error["), std::string::npos);
  // 58 bytes hold the whole 54-byte header, so this read succeeds.
  Save(path, BmpFile(1, 1, 24, 0, 58));
  EXPECT_EQ(VekDb_WinBmp_HeadDirectRead(path.c_str(), header), 1);
  EXPECT_EQ(header[0], 'B');
  unlink(path.c_str());
}

TEST_F(Images, InfoHeadersAndResolutions) {
  BITMAPINFOHEADER h{};
  ASSERT_EQ(Img_GetInfoHeader(P("photo.jpg").c_str(), &h), 1);
  EXPECT_EQ(h.biXPelsPerMeter, 7874);  // 200 dpi
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biSize, 40u);
  ASSERT_EQ(Img_GetInfoHeader(P("logo.gif").c_str(), &h), 1);
  EXPECT_EQ(h.biXPelsPerMeter, 11811);  // none in the file: the default of 8 bits
  EXPECT_EQ(Img_GetInfoHeader(P("PASTES.DRW").c_str(), &h), 0);
  BITMAPINFOHEADER zero{};
  zero.biBitCount = 24;
  Bmp_DefaultResolution(&zero);
  // With no resolution in the header and 24 bits, the default is 2953 pixels per metre. logo.gif
  // shows that 8 bits gets 11811 instead.
  EXPECT_EQ(zero.biYPelsPerMeter, 2953);
  // Img_PixelsToMm takes pixels and pixels per metre: 11811 pixels at 11811 per metre is one
  // metre, 1000 mm. A zero resolution gives 0.
  EXPECT_DOUBLE_EQ(Img_PixelsToMm(11811, 11811), 1000.0);
  EXPECT_EQ(Img_PixelsToMm(100, 0), 0.0);
}

TEST(ImagePaper, SnapsToABPapers) {
  // 2480 x 3508 pixels at 11811 per metre is about 209.97 x 297.01 mm, within the tolerance of 1.0
  // of 210 x 297, so it snaps to that size.
  double w = Img_PixelsToMm(2480, 11811), h = Img_PixelsToMm(3508, 11811);
  Paper_SnapToAB(&w, &h, 1.0);
  EXPECT_EQ(w, 210);
  EXPECT_EQ(h, 297);
  double a = 364.6, b = 257.4;  // B3 landscape
  // Landscape order is matched too; the larger side stays first.
  Paper_SnapToAB(&a, &b, 1.0);
  EXPECT_EQ(a, 364);
  EXPECT_EQ(b, 257);
  double c = 100, d = 100;
  // 100 x 100 mm lies near no A or B size, so it is left as it is.
  Paper_SnapToAB(&c, &d, 1.0);
  EXPECT_EQ(c, 100);
  EXPECT_EQ(Paper_IsABSeries("A4縦"), 1);
  EXPECT_EQ(Paper_IsABSeries("13ｲﾝﾁ"), 0);
}

TEST(ImageKindName, UnknownAndZero) {
  char pattern[] = "/tmp/vek-kindname-XXXXXX";
  const std::string root = mkdtemp(pattern);
  std::ofstream(root + "/vek.conf") << "";
  // The kind names depend on VEK_ROOT. A fresh empty root is set, and the reload makes the
  // configuration see it.
  setenv("VEK_ROOT", root.c_str(), 1);
  Kernel_ConfigReload();
  // Room for the space-padded name and its terminator.
  char name[9];
  Zmn_KindName(0, name);
  EXPECT_STREQ(name, "不明    ");
  Zmn_KindName(12345, name);
  EXPECT_STREQ(name, " *******");
  std::filesystem::create_directories(root + "/vek");
  // The INI is written after the first two lookups, and kind 9 is then found without another
  // reload.
  std::ofstream(root + "/vek/DRAWKIND.INI") << "[DRAWKIND]\nIDS=9\n[9]\nNAME=一般図\nKIND=GENERAL\n";
  Zmn_KindName(9, name);
  EXPECT_STREQ(name, "一般図  ");
  std::filesystem::remove_all(root);
}

// A drawing of three pastes, the last with a name filling its whole field.
std::string ThreePasteDrawing(const std::string& dir) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  for (int i = 0; i < 3; ++i) {
    PasteRecord p{};
    p.kind = 20, p.layer = 1, p.x = 100 * i;
    // Paste 2's path is filled with 'N' and has no terminator. For the other two pastes the memset
    // zeroes the field before snprintf writes it.
    std::memset(p.path, i == 2 ? 'N' : 0, sizeof p.path);
    if (i < 2) std::snprintf(p.path, sizeof p.path, "C:\\IMG\\P%d.BMP", i);
    DrawDb_Append(&d, reinterpret_cast<const uint8_t*>(&p), sizeof p);
  }
  // Appending records does not change the header's paste count, so it is set to 3 by hand.
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 3);
  const std::string path = dir + "/THREE.DRW";
  std::string why;
  EXPECT_TRUE(DrawDb_Save(path, d, &why)) << why;
  return path;
}

TEST_F(Images, PasteListCountsAndBounds) {
  VekPasteList* list = VekDb_PasteList_Open(ThreePasteDrawing(dir_).c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(VekImg_PasteTotal(list), 3);
  EXPECT_EQ(VekDb_PasteList_GetBackground(list, nullptr), 0);
  PasteRecord r{};
  // Paste numbers start at 1: paste 2 is the one at x 100. Number 0, or one past the total, gives
  // 0.
  ASSERT_EQ(VekDb_PasteList_Get(list, &r, 2), 1);
  EXPECT_EQ(r.x, 100);
  EXPECT_STREQ(r.path, "C:\\IMG\\P1.BMP");
  ASSERT_EQ(VekDb_PasteList_Get(list, &r, 3), 1);
  EXPECT_EQ(r.path[kPasteRecordPathSize - 1], 0);  // an unterminated name is cut to its field
  // Each Add appends one record. Record 5, read back, has kind 20 and layer 1.
  EXPECT_EQ(VekDb_PasteList_Add(list), 1);
  EXPECT_EQ(VekDb_PasteList_Add(list), 1);
  EXPECT_EQ(VekImg_PasteTotal(list), 5);
  ASSERT_EQ(VekDb_PasteList_Get(list, &r, 5), 1);
  EXPECT_EQ(r.kind, 20);
  EXPECT_EQ(r.layer, 1);
  EXPECT_EQ(VekDb_PasteList_Get(list, &r, 6), 0);
  EXPECT_EQ(VekDb_PasteList_Get(list, &r, 0), 0);
  std::memset(&r, 'x', sizeof r);
  // Even an all-'x' record comes back with a terminated path.
  EXPECT_EQ(VekDb_PasteList_Set(list, &r, 4), 1);
  ASSERT_EQ(VekDb_PasteList_Get(list, &r, 4), 1);
  EXPECT_EQ(r.path[kPasteRecordPathSize - 1], 0);
  EXPECT_EQ(VekDb_PasteList_Free(list), 1);
  EXPECT_EQ(VekImg_PasteTotal(list), 0);  // freed: invalid, not read
  // A second Free finds the block already invalid and returns 0.
  EXPECT_EQ(VekDb_PasteList_Free(list), 0);
  EXPECT_EQ(VekDb_PasteList_Add(nullptr), 0);
  // A bitmap is not a drawing, so no list opens.
  EXPECT_EQ(VekDb_PasteList_Open(P("b1.bmp").c_str()), nullptr);
}

// The n-th pasted image of an open drawing, with its record position.
TEST_F(Images, APastedRecordIsReadByItsNumber) {
  const std::string path = ThreePasteDrawing(dir_);
  DBCB dbcb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&dbcb, path.c_str()), 0);
  PasteRecord r{};
  // The result is the record position, positive and rising with the paste number. A number outside
  // 1 to 3 gives a negative value and leaves the record as it was, which the memcmp checks.
  const int32_t first = VekDb_PasteRec_Read(&dbcb, 1, &r);
  ASSERT_GT(first, 0);
  EXPECT_STREQ(r.path, "C:\\IMG\\P0.BMP");
  const int32_t second = VekDb_PasteRec_Read(&dbcb, 2, &r);
  EXPECT_GT(second, first);
  EXPECT_EQ(r.x, 100);
  EXPECT_STREQ(r.path, "C:\\IMG\\P1.BMP");
  ASSERT_GT(VekDb_PasteRec_Read(&dbcb, 3, &r), second);
  EXPECT_EQ(r.path[kPasteRecordPathSize - 1], 0);  // cut to its field
  std::memset(&r, 0x5A, sizeof r);
  const PasteRecord untouched = r;
  EXPECT_LT(VekDb_PasteRec_Read(&dbcb, 4, &r), 0);  // there are three
  EXPECT_LT(VekDb_PasteRec_Read(&dbcb, 0, &r), 0);
  EXPECT_EQ(std::memcmp(&r, &untouched, sizeof r), 0);
  ODB_CLOSE(&dbcb);
}

TEST_F(Images, PasteListOfSamples) {
  VekPasteList* list = VekDb_PasteList_Open(P("PASTES.DRW").c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(VekImg_PasteTotal(list), 10);
  PasteRecord bg{};
  ASSERT_EQ(VekDb_PasteList_GetBackground(list, &bg), 1);
  EXPECT_EQ(bg.crop_flag, -1);
  const double x_factor = bg.x_factor;  // packed: read by value
  EXPECT_EQ(x_factor, 1.0);
  EXPECT_NE(std::string(bg.path).find("back.bmp"), std::string::npos);
  VekDb_PasteList_Free(list);
}

}  // namespace

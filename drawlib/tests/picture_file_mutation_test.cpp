// BMP files (every header form, RLE too) and metafile pictures (EMF, WMF,
// placeable WMF) damaged in seeded, bounded rounds: every damaged file
// reads, plays or fails cleanly through the library's readers (the
// sanitizer build runs these and stops on any bad read, write or overflow).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/bmp_rect.h"
#include "drawlib/dib_ops.h"
#include "drawlib/meta_files.h"
#include "drawlib/tests/bmp_builder.h"
#include "platform/gdi/tests/byte_mutations.h"
#include "platform/gdi/tests/gdi_test_util.h"
#include "platform/gdi/tests/picture_fixtures.h"
#include "platform/user/resources.h"
#include "toolframe/mem_blocks.h"

namespace {

// Rounds per fixture: metafile pictures go through several readers and a
// play each, so they get fewer.
constexpr int kBmpRounds = 300;
constexpr int kPictureRounds = 120;

class PictureFileMutation : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-picture-mutation-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/picture";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, path_;
};

// The length words of a BuildBmp file: sizes and offset of the file
// header, and the info header's size, extents, planes, depth, compression,
// image size and colour counts (or the OS/2 1.x words).
std::vector<LengthWord> BmpWords(int headerSize) {
  std::vector<LengthWord> w = {{2, 4}, {10, 4}, {14, 4}};
  if (headerSize == 12) {
    for (size_t at : {18, 20, 22, 24}) w.push_back({at, 2});
  } else {
    DibLengthWords(14, w);
  }
  return w;
}

// Every reader of BMP files over one file image.
void ReadBmp(const std::vector<uint8_t>& bytes, const std::string& path) {
  BmpLayout layout;
  Bmp_ParseLayout(bytes.data(), bytes.size(), &layout);
  WriteBytes(path, bytes);
  void* px = nullptr;
  BITMAPINFO* info = nullptr;
  if (Bmp_Load(path.c_str(), &px, &info) == 0) {
    Mem_Free(px);
    Mem_Free(info);
  }
  BITMAPINFOHEADER header;
  Bmp_ReadInfoHeader(path.c_str(), &header);
  BmpPoint a{1, 1}, b{6, 2};
  px = nullptr;
  info = nullptr;
  if (Dib_LoadBmpRect(path.c_str(), &a, &b, &px, &info) == 0) {
    Mem_Free(px);
    Mem_Free(info);
  }
  uint64_t rowBytes = 0;
  if (BmpRect* r = BmpRect_Open(path.c_str(), nullptr, nullptr, &rowBytes)) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    while (BmpRect_ReadRow(row.data(), r)) {
    }
    BmpRect_Close(r);
  }
  if (HANDLE h = LoadImageA(0, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))
    DeleteObject(static_cast<HGDIOBJ>(h));
}

TEST_F(PictureFileMutation, DamagedBmpFilesReadOrFail) {
  struct Fixture {
    std::vector<uint8_t> bytes;
    std::vector<LengthWord> words;
  };
  std::vector<Fixture> fixtures;
  const BmpSpec specs[] = {
      {7, 5, 8, 40, 0, 0, 1},  {9, 4, 4, 12, 0, 0, 1},  {5, -3, 24, 40, 0, 0, 1},
      {13, 3, 1, 64, 0, 0, 1}, {3, 3, 32, 40, 0, 0, 1}, {6, 2, 8, 40, 5, 0, 1},
  };
  for (const BmpSpec& s : specs) fixtures.push_back({BuildBmp(s), BmpWords(s.headerSize)});
  for (const PackedDib& d : {Rle8Dib(), Rle4Dib()}) {
    Fixture f;
    f.bytes = BmpFile(d, &f.words);
    fixtures.push_back(f);
  }
  std::mt19937 rng(13021);
  for (const Fixture& f : fixtures) {
    ReadBmp(f.bytes, path_);
    for (int round = 0; round < kBmpRounds; ++round) ReadBmp(Mutate(f.bytes, f.words, rng, 2), path_);
  }
  SUCCEED();
}

// Every metafile function of the library over one file.
void UseMetafile(const std::vector<uint8_t>& bytes, const std::string& path, HDC dc) {
  WriteBytes(path, bytes);
  Meta_Classify(path.c_str());
  Wmf_IsPlaceable(path.c_str());
  RECT r;
  Meta_GetBounds(path.c_str(), &r);
  Meta_GetFramePixels(path.c_str(), &r);
  if (HENHMETAFILE e = Meta_OpenEnh(path.c_str())) DeleteEnhMetaFile(e);
  Meta_PlayFit(dc, 2, 2, 61, 45, 5, path.c_str());
  RECT all{0, 0, 63, 63};
  Meta_Play(dc, &all, path.c_str());
}

std::vector<uint8_t> PlaceableHeader(int16_t right, int16_t bottom, uint16_t inch) {
  std::vector<uint8_t> h(22, 0);
  uint32_t key = kWmfPlaceableKey;
  std::memcpy(h.data(), &key, 4);
  int16_t box[4] = {0, 0, right, bottom};
  std::memcpy(h.data() + 6, box, 8);
  std::memcpy(h.data() + 14, &inch, 2);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(h[i] | h[i + 1] << 8);
  std::memcpy(h.data() + 20, &sum, 2);
  return h;
}

TEST_F(PictureFileMutation, DamagedMetafilePicturesPlayOrFail) {
  struct Fixture {
    std::vector<uint8_t> bytes;
    std::vector<LengthWord> words;
    size_t keep;
  };
  std::vector<Fixture> fixtures;
  WmfImage scene = SceneWmf();
  fixtures.push_back({scene.Bytes(), scene.LengthWords(), 0});
  Fixture placeable{PlaceableHeader(600, 800, 1440), {{6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}}, 4};
  std::vector<uint8_t> wmf = scene.Bytes();
  placeable.bytes.insert(placeable.bytes.end(), wmf.begin(), wmf.end());
  for (LengthWord w : scene.LengthWords()) placeable.words.push_back({w.at + 22, w.width});
  fixtures.push_back(placeable);
  {
    RECT frame{0, 0, 2000, 1500};
    HDC m = CreateEnhMetaFileA(0, nullptr, &frame, nullptr);
    Rectangle(m, 3, 3, 40, 30);
    PackedDib rle = Rle8Dib();
    StretchDIBits(m, 5, 5, 30, 20, 0, 0, 8, 4, rle.bits.data(), rle.bmi(), DIB_RGB_COLORS, SRCCOPY);
    POINT tri[] = {{0, 0}, {50, 10}, {20, 50}};
    Polygon(m, tri, 3);
    HENHMETAFILE e = CloseEnhMetaFile(m);
    Fixture emf;
    emf.bytes.resize(GetEnhMetaFileBits(e, 0, nullptr));
    GetEnhMetaFileBits(e, static_cast<UINT>(emf.bytes.size()), emf.bytes.data());
    DeleteEnhMetaFile(e);
    emf.words = EmfLengthWords(emf.bytes);
    emf.keep = 0;
    fixtures.push_back(emf);
  }
  TestDib d(64, 64, 24, true);
  std::mt19937 rng(13022);
  for (const Fixture& f : fixtures) {
    UseMetafile(f.bytes, path_, d.dc);
    for (int round = 0; round < kPictureRounds; ++round) UseMetafile(Mutate(f.bytes, f.words, rng, f.keep), path_, d.dc);
  }
  SUCCEED();
}

}  // namespace

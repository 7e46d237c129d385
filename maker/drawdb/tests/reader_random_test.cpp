// Random, truncated and bit-flipped drawings: the reader either refuses the
// open or reads every record within bounds (ASan watches the reads).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/reader.h"
#include "maker/drawdb/records.h"
#include "maker/drawdb/tests/drawdb_fixture.h"

namespace {

// ASSERT_NE returns from this function on failure. An empty image still opens with "wb", so a
// zero-byte file is written for the cut at 0.
void WriteRaw(const std::string& path, const DrawDbBytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Opens and exercises every reader call; the open result.
int Exercise(const std::string& path) {
  DBCB cb{};
  const int rc = ODB_OPEN_forREAD(&cb, path.c_str());
  // A refused open returns its code before any other reader call is made.
  if (rc != 0) return rc;
  std::vector<uint8_t> buf(65535);
  ODB_HEAD(&cb);
  int32_t pos = 0;
  int guard = 0;
  // The guard stops after 100000 steps should a damaged drawing never report its end.
  while (ODB_RTN(&cb, &pos) == 0 && guard++ < 100000) {
    int32_t len = 0;
    ODB_REST_RECORD(&cb, &len);
    // The buffer holds 65535 bytes, so a longer reported record would overrun the ODB_READ below.
    EXPECT_LE(len, 65535);
    ODB_READ(&cb, buf.data());
    ODB_Get_hole_chk(&cb, pos);
    uint8_t seg[50];
    // Walks every hole segment of the element until the reader returns nonzero; only the reads
    // matter, so the body is empty.
    for (int rc2 = ODB_Get_hole_prm(&cb, pos, 1, seg); rc2 == 0; rc2 = ODB_Get_hole_prmNext(&cb, pos, 1, seg)) {
    }
    int16_t count;
    float dash[10];
    ODB_GET_ATT_LINE_Plus(&cb, pos, &count, dash);
    ODB_SKP(&cb);
  }
  // The last-but-four argument runs from -20 to 20, well past the values a drawing defines,
  // including negatives.
  for (int16_t k = -20; k <= 20; ++k) OPIC_LAYVIEW(&cb, 0, 0, 0, 0, 0, k, &pos, nullptr, nullptr, nullptr);
  char text[280], name[257], face[32], level[8];
  int16_t status, a, b;
  double d3[3];
  for (int16_t l = 0; l < 8; ++l) OREP_LAYER(&cb, l, nullptr, nullptr, nullptr, text, &status);
  OREP_LAYER(&cb, 32767, nullptr, nullptr, nullptr, text, &status);
  for (int16_t n = -2; n < 10; ++n) {
    OGET_ATT_LINE(&cb, n, &a, &b, d3);
    // Face numbers 97 to 108 cover the faces 100 and 101 that the kinds sample defines, and their
    // neighbours.
    ODB_DB_Get_TrueTypeFontName(&cb, static_cast<int16_t>(n + 99), face);
  }
  int32_t x, y;
  uint8_t four[4];
  ODB_GET_IMAGE_File_Inf2(&cb, name, &x, &y, four);
  OGET_EXTEND_LEVEL(&cb, 0, level);
  OMAX_LAYER(&cb);
  // Conditions 0 to 5 include the set 1 and 3 and the unset ones; each read is limited to 2048
  // bytes of the buffer.
  for (int n = 0; n <= 5; ++n) OPRTJKN_INFREP(&cb, static_cast<int16_t>(n), 0, buf.data(), 2048);
  ODB_CLOSE(&cb);
  return 0;
}

}  // namespace

TEST(DrawDbReaderRandom, RandomTruncatedAndFlippedDrawingsStayInBounds) {
  DrawDbTempDir dir;
  DrawDbDrawing d;
  DrawDb_BuildKindsSample(&d);
  const DrawDbBytes good = DrawDb_Serialize(d);
  const std::string path = dir.File("R.DRW");
  std::mt19937 rng(20240611);

  WriteRaw(path, good);
  EXPECT_EQ(Exercise(path), 0);

  // Bit flips anywhere, then in the directory and data blocks only.
  int opened = 0;
  for (int round = 0; round < 200; ++round) {
    DrawDbBytes bad = good;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < flips; ++i) {
      // Odd rounds flip anywhere; even rounds only past the first block. Rounds with round % 4 ==
      // 3 move every flip into the directory's first 64 bytes.
      size_t at = round % 2 ? rng() % bad.size() : kDrawDbBlock + rng() % (bad.size() - kDrawDbBlock);
      if (round % 4 == 3) at = kDrawDbBlock + rng() % 64;  // the directory's counts and first sections
      bad[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
    }
    WriteRaw(path, bad);
    if (Exercise(path) == 0) ++opened;
  }
  EXPECT_GT(opened, 0);  // most flips land in data the reader does not interpret

  // Truncations at block and odd boundaries.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{2048}, size_t{4096}, size_t{38912}, good.size() - 1}) {
    WriteRaw(path, DrawDbBytes(good.begin(), good.begin() + static_cast<long>(cut)));
    EXPECT_NE(Exercise(path), 0) << cut;
  }
  // Section lengths pointing past the file, and huge counts.
  for (int round = 0; round < 200; ++round) {
    DrawDbBytes bad = good;
    DrawDbDirectory dirblk;
    std::memcpy(&dirblk, bad.data() + kDrawDbBlock, sizeof dirblk);
    const unsigned s = rng() % dirblk.section_count;
    switch (round % 4) {
      case 0: dirblk.sections[s].length = rng(); break;
      case 1: dirblk.sections[s].offset = rng(); break;
      case 2: dirblk.sections[s].count = rng(); break;
      default: dirblk.element_count = rng(); break;
    }
    std::memcpy(bad.data() + kDrawDbBlock, &dirblk, sizeof dirblk);
    WriteRaw(path, bad);
    // Only bounded reads are checked here, so the open result is ignored.
    Exercise(path);
  }
  // Pure random blocks with a valid level word.
  for (int round = 0; round < 50; ++round) {
    // Random blocks of the minimum size, with 255, 0 in the first two bytes; odd rounds also carry
    // the directory magic. Every one must be refused.
    DrawDbBytes bad(kDrawDbMinSize);
    for (auto& b : bad) b = static_cast<uint8_t>(rng());
    bad[0] = 255;
    bad[1] = 0;
    if (round % 2) std::memcpy(bad.data() + kDrawDbBlock, kDrawDbMagic, 8);
    WriteRaw(path, bad);
    EXPECT_NE(Exercise(path), 0);
  }
}

TEST(DrawDbReaderRandom, CorruptRecordLengthFailsTheOpen) {
  DrawDbTempDir dir;
  DrawDbDrawing d;
  DrawDb_BuildKindsSample(&d);
  DrawDbBytes bad = DrawDb_Serialize(d);
  DrawDbDirectory dirblk;
  std::memcpy(&dirblk, bad.data() + kDrawDbBlock, sizeof dirblk);
  for (unsigned i = 0; i < dirblk.section_count; ++i) {
    if (dirblk.sections[i].id != kSecIndex) continue;
    // Only the first entry of each index section is overwritten, with offset 0 and a length of
    // 70000. That is past the 65535-byte limit the walks rely on.
    DrawDbIndexEntry e{0, 70000};
    std::memcpy(bad.data() + dirblk.sections[i].offset, &e, sizeof e);
  }
  const std::string path = dir.File("L.DRW");
  WriteRaw(path, bad);
  DBCB cb{};
  EXPECT_NE(ODB_OPEN_forREAD(&cb, path.c_str()), 0);
  DrawDbDrawing back;
  std::string error;
  EXPECT_FALSE(DrawDb_Load(path, &back, &error));
  EXPECT_NE(error.find("record length 70000"), std::string::npos) << error;
}

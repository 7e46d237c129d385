// The frame drawings of the demonstration machines, read back through the
// drawing reader as the sheet tools read them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "data/machine_table.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/reader.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder with `vek` and `sheets` subfolders, which
// DataGen_Machines fills. TearDown removes the whole folder again.
class FrameDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-frames-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directory(dir_ + "/vek");
    fs::create_directory(dir_ + "/sheets");
    std::string error;
    // Failing here stops the test before it runs and shows the generator's own error text.
    ASSERT_TRUE(DataGen_Machines(dir_ + "/vek", dir_ + "/sheets", &error)) << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string dir_;
};

// What the reader gives of one frame drawing.
struct ReadFrame {
  // Holds the four values each that OGET_PSIZE and OGET_PFRAME give. The extents start at ±1e9 so
  // that the first point read replaces them.
  double paper[4] = {}, frame[4] = {};
  std::vector<int16_t> kinds;
  std::vector<std::string> texts;
  double min_x = 1e9, min_y = 1e9, max_x = -1e9, max_y = -1e9;
};

// Reads every record from the head on and gathers kinds, texts and the extent of the points. It
// returns false only when the drawing cannot be opened. A record is skipped when the read comes
// back short or it has fewer than 8 bytes.
bool Read(const std::string& path, ReadFrame* out) {
  DBCB cb{};
  if (ODB_OPEN_forREAD(&cb, path.c_str()) != 0) return false;
  OGET_PSIZE(&cb, &out->paper[0], &out->paper[1], &out->paper[2], &out->paper[3]);
  OGET_PFRAME(&cb, &out->frame[0], &out->frame[1], &out->frame[2], &out->frame[3]);
  std::vector<uint8_t> r(65535);
  int32_t length = 0;
  for (ODB_HEAD(&cb); ODB_RTN(&cb, nullptr) == 0; ODB_SKP(&cb)) {
    ODB_REST_RECORD(&cb, &length);
    if (ODB_GET(&cb, r.data(), length) != length || length < 8) continue;
    int16_t kind;
    std::memcpy(&kind, r.data(), 2);
    out->kinds.push_back(kind);
    // Points of lines (2), polylines (6, after the face attribute) and the
    // texts' base start (7).
    const size_t first = kind == 6 ? 10 : 8;
    // Points are x,y pairs of 16 bytes. For kind 7 only the pair at 8 is read, since end is 24.
    // For a kind 2 record of 40 bytes, pairs are read at 8 and 24.
    const size_t end = kind == 7 ? 24 : static_cast<size_t>(length);
    for (size_t at = first; at + 16 <= end; at += 16) {
      double x, y;
      std::memcpy(&x, r.data() + at, 8);
      std::memcpy(&y, r.data() + at + 8, 8);
      out->min_x = std::min(out->min_x, x), out->max_x = std::max(out->max_x, x);
      out->min_y = std::min(out->min_y, y), out->max_y = std::max(out->max_y, y);
    }
    // A text's length is the int16 at byte 48, and its characters start at byte 50.
    if (kind == 7) {
      int16_t n;
      std::memcpy(&n, r.data() + 48, 2);
      out->texts.emplace_back(reinterpret_cast<const char*>(r.data() + 50), static_cast<size_t>(n));
    }
  }
  ODB_CLOSE(&cb);
  return true;
}

// Exact comparison; a text only containing the wanted one does not count.
bool Has(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

// Each machine's cut and roll frames must have paper and frame equal to (0, 0, width, height).
// They must open with a polyline and have all their points span exactly that paper. Their texts
// must include the machine's name and the paper's label.
TEST_F(FrameDrawingTest, EveryMachineHasBothFramesOnItsPaper) {
  for (const DataGenMachine& m : DataGen_MachineTable()) {
    for (const auto& [name, paper] : {std::pair{m.cut_frame, "カット紙の枠"}, std::pair{m.roll_frame, "ロール紙の枠"}}) {
      SCOPED_TRACE(std::to_string(m.mid) + " " + name);
      const std::string path = dir_ + "/sheets/" + name;
      ReadFrame f;
      ASSERT_TRUE(Read(path, &f));
      const double expected[4] = {0, 0, m.width_mm, m.height_mm};
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.paper[i], expected[i]) << i;
        EXPECT_EQ(f.frame[i], expected[i]) << i;
      }
      // The paper's outline first, then the drawing frame and the title block.
      ASSERT_GE(f.kinds.size(), 3u);
      EXPECT_EQ(f.kinds[0], 6);
      EXPECT_EQ(f.min_x, 0);
      EXPECT_EQ(f.min_y, 0);
      EXPECT_EQ(f.max_x, m.width_mm);
      EXPECT_EQ(f.max_y, m.height_mm);
      EXPECT_TRUE(Has(f.texts, m.name));
      EXPECT_TRUE(Has(f.texts, paper));
      // Whole by the writer's own deeper checks as well.
      DrawDbDrawing d;
      std::string error;
      ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
      EXPECT_EQ(DrawDb_CheckConsistency(d), "");
      // Head item 'A' must begin with the machine's short name.
      EXPECT_EQ(DrawDb_HeadItem(d, 'A').substr(0, std::strlen(m.short_name)), m.short_name);
    }
  }
}

// With the sheets folder gone, writing fails at once, and the error names the first frame file.
TEST_F(FrameDrawingTest, AFrameThatCannotBeWrittenStopsTheGenerator) {
  fs::remove_all(dir_ + "/sheets");
  std::string error;
  EXPECT_FALSE(DataGen_Frames(dir_ + "/sheets", &error));
  EXPECT_NE(error.find("FC101.TUF"), std::string::npos) << error;
}

}  // namespace

// The division of a placed 1000 x 700 drawing into a grid of parts, against
// the real manager's request handler served in-process: what each part
// holds, its print sheet and the list, the failures that leave nothing
// behind, and a second division replacing the first one's files.
#include "tools/autodiv/divide_auto.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "outside/dbserve/tests/dbsv_connections_host.h"
#include "platform/kernel/config.h"
#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/pdbdb.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/tests/db_test_root.h"
#include "tools/division/div_files.h"

namespace {

namespace fs = std::filesystem;

struct Seg {
  double x1, y1, x2, y2;
};

class DivideAuto : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<DbsvConnectionsHost>();
    ASSERT_TRUE(host_->ok());
    fs::create_directories(root_.dir() + "/data");
    tmp_ = root_.dir() + "/tmp/8651";
    WriteFixture(root_.dir() + "/data/AUTO.DRW");
    std::memset(&record_, 0, sizeof record_);
    VekSheet_SetDrawingPath(&record_, "C:\\data\\AUTO.DRW");
    record_.print.machine_id = 8651;
    sheet_ = record_.print;
    sheet_.extent_x = 1000;
    sheet_.extent_y = 700;
    sheet_.x_scale = sheet_.y_scale = 1;
    sheet_.mirror = 1;
    sheet_.x_offset = 12;  // a placement the parts do not keep
    sheet_.output_code = 1;
  }
  void TearDown() override { host_.reset(); }

  // A line across three columns, a circle, a text across the line x = 400
  // whose point (the middle of its base line) lies in part 4, and a
  // polyline.
  static void WriteFixture(const std::string& path) {
    DBCB db{};
    ASSERT_EQ(DB_OPEN(&db, path.c_str()), 0);
    const std::vector<uint8_t> line = DrawDbRecordBuilder(2, 1, 1, 0).F64(100).F64(150).F64(900).F64(150).Bytes();
    ASSERT_EQ(DB_APPEND(&db), 0);
    ASSERT_EQ(DB_WRITE_ELEMENT(&db, line.data(), static_cast<int>(line.size())), 0);
    ASSERT_EQ(DB_NEXT(&db), 0);
    int32_t n = -1;
    ASSERT_EQ(VekDb_PutCircle(&db, &n, 1, 500, 350, 40), 0);
    ASSERT_EQ(VekDb_PutText(&db, &n, 1, 10, 0, 350, 450, 430, 450, "ABCDEFGH"), 0);
    const double poly[] = {50, 650, 150, 620, 250, 650};
    ASSERT_EQ(VekDb_PutPolyline(&db, &n, 1, 0, 0, 0, poly, sizeof poly), 0);
    const double frame[4] = {0, 0, 1000, 700};
    ASSERT_EQ(DB_PUT_HEADRECT_A(&db, frame), 0);
    ASSERT_EQ(DB_CLOSE(&db), 0);
  }

  int16_t Divide(double x, double y, uint32_t selection, int make_empty) {
    int16_t rc = -1;
    VekDraw_divide_auto(&record_, &sheet_, x, y, selection, make_empty, &rc);
    return rc;
  }
  std::string Tmp(const std::string& name) const { return tmp_ + "/" + name; }
  std::vector<std::string> TmpFiles() const {
    std::vector<std::string> out;
    if (fs::exists(tmp_))
      for (const auto& e : fs::directory_iterator(tmp_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static DrawDbDrawing Load(const std::string& path) {
    DrawDbDrawing d;
    std::string error;
    EXPECT_TRUE(DrawDb_Load(path, &d, &error)) << path << ": " << error;
    return d;
  }
  // The drawing's elements of a kind: kind 2 lines, 7 texts (base line).
  static std::vector<Seg> Segs(const DrawDbDrawing& d, int16_t kind) {
    std::vector<Seg> out;
    for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
      const DrawDbBytes* r = DrawDb_Record(d, n);
      int16_t k = 0;
      Seg s{};
      if (!r || !DrawDb_RecI16(*r, 0, &k) || std::abs(k) != kind) continue;
      DrawDb_RecF64(*r, 8, &s.x1);
      DrawDb_RecF64(*r, 16, &s.y1);
      DrawDb_RecF64(*r, 24, &s.x2);
      DrawDb_RecF64(*r, 32, &s.y2);
      out.push_back(s);
    }
    return out;
  }
  static std::vector<DivEndRecord> List(const std::string& path) {
    std::vector<DivEndRecord> records;
    const std::string why = DivEnd_Read(path, &records);
    EXPECT_EQ(why, "");
    return records;
  }

  DbTestRoot root_;
  std::unique_ptr<DbsvConnectionsHost> host_;
  std::string tmp_;
  VekSheetRecord record_{};
  VekPrintCondition sheet_{};
};

void ExpectSeg(const Seg& s, const Seg& want) {
  EXPECT_NEAR(s.x1, want.x1, 1e-6);
  EXPECT_NEAR(s.y1, want.y1, 1e-6);
  EXPECT_NEAR(s.x2, want.x2, 1e-6);
  EXPECT_NEAR(s.y2, want.y2, 1e-6);
}

}  // namespace

TEST_F(DivideAuto, NinePartsCutAtTheirEdgesMovedToTheOriginWithSheetsAndAList) {
  ASSERT_EQ(Divide(400, 300, 0x1FF, 1), kADivOk);
  std::vector<std::string> want;
  for (int i = 1; i <= 9; ++i)
    for (const char* f : {"AUTO.A0", "AUTO.S0"}) want.push_back(f + std::to_string(i));
  want.push_back("AUTO.ADV");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(TmpFiles(), want);
  EXPECT_EQ(fs::file_size(Tmp("AUTO.ADV")), 9u * 249u);

  // The line through the lower row, in each part from its own origin.
  const Seg lines[] = {{100, 150, 400, 150}, {0, 150, 400, 150}, {0, 150, 100, 150}};
  for (int i = 0; i < 3; ++i) {
    const std::vector<Seg> got = Segs(Load(Tmp("AUTO.A0" + std::to_string(i + 1))), 2);
    ASSERT_EQ(got.size(), 1u) << "A0" << i + 1;
    // Cut pieces may run either way.
    Seg s = got[0];
    if (s.x1 > s.x2) s = {s.x2, s.y2, s.x1, s.y1};
    ExpectSeg(s, lines[i]);
  }
  // The text stays whole in the part of its point, and only there.
  const std::vector<Seg> text = Segs(Load(Tmp("AUTO.A04")), 7);
  ASSERT_EQ(text.size(), 1u);
  ExpectSeg(text[0], {350, 150, 430, 150});
  EXPECT_TRUE(Segs(Load(Tmp("AUTO.A05")), 7).empty());

  const DrawDbDrawing a03 = Load(Tmp("AUTO.A03"));
  const double rect_a[4] = {DrawDb_HeaderF64(a03, 114), DrawDb_HeaderF64(a03, 122), DrawDb_HeaderF64(a03, 130),
                            DrawDb_HeaderF64(a03, 138)};
  EXPECT_EQ(std::vector<double>(rect_a, rect_a + 4), (std::vector<double>{0, 0, 200, 300}));

  VekPrintCondition s03{}, s07{};
  ASSERT_TRUE(VekPrn_QueryPrintingSheet(Tmp("AUTO.S03").c_str(), &s03));
  ASSERT_TRUE(VekPrn_QueryPrintingSheet(Tmp("AUTO.S07").c_str(), &s07));
  EXPECT_EQ(+s03.extent_x, 200);
  EXPECT_EQ(+s03.extent_y, 300);
  EXPECT_EQ(+s07.extent_x, 400);
  EXPECT_EQ(+s07.extent_y, 100);
  EXPECT_EQ(+s03.x_offset, 0);
  EXPECT_EQ(+s03.committed_x_offset, 0);
  EXPECT_EQ(+s03.placement_state, 1);
  EXPECT_EQ(+s03.output_code, 1);  // the rest as given

  const std::vector<DivEndRecord> list = List(Tmp("AUTO.ADV"));
  ASSERT_EQ(list.size(), 9u);
  EXPECT_STREQ(list[2].drawing, "C:\\tmp\\8651\\AUTO.A03");
  EXPECT_STREQ(list[2].print_sheet, "C:\\tmp\\8651\\AUTO.S03");
  EXPECT_EQ(+list[2].width, 200);
  EXPECT_EQ(+list[2].height, 300);
  EXPECT_EQ(+list[6].width, 400);
  EXPECT_EQ(+list[6].height, 100);
}

TEST_F(DivideAuto, WithoutEmptyPartsTheListNamesOnlyThePartsWithFigures) {
  ASSERT_EQ(Divide(400, 300, 0x1FF, 0), kADivOk);
  const std::vector<DivEndRecord> list = List(Tmp("AUTO.ADV"));
  std::vector<std::string> names;
  for (const DivEndRecord& r : list) names.push_back(r.drawing);
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\tmp\\8651\\AUTO.A01", "C:\\tmp\\8651\\AUTO.A02",
                                             "C:\\tmp\\8651\\AUTO.A03", "C:\\tmp\\8651\\AUTO.A04",
                                             "C:\\tmp\\8651\\AUTO.A05", "C:\\tmp\\8651\\AUTO.A07"}));
  for (const char* gone : {"AUTO.A06", "AUTO.S06", "AUTO.A08", "AUTO.A09", "AUTO.S09"})
    EXPECT_FALSE(fs::exists(Tmp(gone))) << gone;
  // Only empty parts selected, left out: nothing is produced.
  EXPECT_EQ(Divide(400, 300, 1u << 5 | 1u << 8, 0), kADivNothing);
}

// A leader is taken by its point list, which the test reads from the
// drawing: the part must still get the leader with its whole list.
TEST_F(DivideAuto, ALeaderTakenByItsPointsKeepsItsPointList) {
  const std::string path = root_.dir() + "/data/AUTO.DRW";
  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, path.c_str()), 0);
  const int16_t arrow = DB_PUT_ATT_ARROW(&db, 1, 2, 0, 0);
  ASSERT_NE(arrow, 0);
  const double points[] = {120, 100, 130, 110, 140, 100};
  DrawDbRecordBuilder leader(10, 1, 1, 0);
  leader.I16(arrow);
  for (double v : points) leader.F64(v);
  const std::vector<uint8_t> record = leader.Bytes();
  ASSERT_EQ(DB_APPEND(&db), 0);
  ASSERT_EQ(DB_WRITE_ELEMENT(&db, record.data(), static_cast<int>(record.size())), 0);
  ASSERT_EQ(DB_NEXT(&db), 0);
  ASSERT_EQ(DB_CLOSE(&db), 0);

  ASSERT_EQ(Divide(400, 300, 0x1, 1), kADivOk);
  const DrawDbDrawing a01 = Load(Tmp("AUTO.A01"));
  int leaders = 0;
  for (int32_t n = 1; n <= DrawDb_ElementCount(a01); ++n) {
    const DrawDbBytes* r = DrawDb_Record(a01, n);
    int16_t k = 0;
    if (!r || !DrawDb_RecI16(*r, 0, &k) || k != 10) continue;
    ++leaders;
    // The part's origin is the drawing's: the points as written.
    ASSERT_EQ(r->size(), record.size());
    EXPECT_TRUE(std::equal(record.begin() + 10, record.end(), r->begin() + 10));
  }
  EXPECT_EQ(leaders, 1);
}

TEST_F(DivideAuto, TheBackFacesColumnsRunFromTheRightEdge) {
  sheet_.mirror = 2;
  ASSERT_EQ(Divide(400, 300, 0x1, 1), kADivOk);
  const std::vector<Seg> got = Segs(Load(Tmp("AUTO.A01")), 2);
  ASSERT_EQ(got.size(), 1u);
  Seg s = got[0];
  if (s.x1 > s.x2) s = {s.x2, s.y2, s.x1, s.y1};
  ExpectSeg(s, {0, 150, 300, 150});
}

TEST_F(DivideAuto, RefusedDivisionsWriteNothing) {
  struct Case {
    double x, y;
    uint32_t selection;
    int16_t result;
  };
  const Case cases[] = {
      {400, 300, 0, kADivNothing},
      {400, 300, 1u << 9, kADivNothing},  // bits past the parts are ignored
      {0, 300, 0x1FF, kADivBadSize},
      {400, std::nan(""), 0x1FF, kADivBadSize},
      {95, 700, 0x7FF, kADivBadCounts},        // 11 columns
      {170, 140, 0x1FFFFFF, kADivBadCounts},   // 6 x 5
      {0.015257, 300, 0xFF, kADivBadCounts},   // 65,544 columns, 8 in 16 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Divide(c.x, c.y, c.selection, 1), c.result) << c.x << " x " << c.y;
    EXPECT_TRUE(TmpFiles().empty()) << c.x << " x " << c.y;
  }
  VekSheet_SetDrawingPath(&record_, "C:\\data\\NONE.DRW");
  EXPECT_EQ(Divide(400, 300, 0x1FF, 1), kADivNoDrawing);
  EXPECT_TRUE(TmpFiles().empty());
}

TEST_F(DivideAuto, ASecondDivisionReplacesTheFirstAndARefusedOneLeavesIt) {
  ASSERT_EQ(Divide(400, 300, 0x1FF, 1), kADivOk);
  // The drawing itself named like a part of its own division: refused
  // before anything is written, and it survives.
  fs::copy_file(root_.dir() + "/data/AUTO.DRW", Tmp("AUTO.A01"), fs::copy_options::overwrite_existing);
  const std::vector<std::string> first = TmpFiles();
  std::ifstream in(Tmp("AUTO.ADV"), std::ios::binary);
  const std::string first_list{std::istreambuf_iterator<char>(in), {}};
  VekSheetRecord own = record_;
  VekSheet_SetDrawingPath(&own, "C:\\tmp\\8651\\AUTO.A01");
  int16_t rc = -1;
  VekDraw_divide_auto(&own, &sheet_, 400, 300, 0x1FF, 1, &rc);
  EXPECT_EQ(rc, kADivBadPath);
  EXPECT_EQ(TmpFiles(), first);
  std::ifstream again(Tmp("AUTO.ADV"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), first_list);
  EXPECT_EQ(fs::file_size(Tmp("AUTO.A01")), fs::file_size(root_.dir() + "/data/AUTO.DRW"));

  ASSERT_EQ(Divide(500, 350, 0xF, 1), kADivOk);
  EXPECT_EQ(TmpFiles(), (std::vector<std::string>{"AUTO.A01", "AUTO.A02", "AUTO.A03", "AUTO.A04", "AUTO.ADV",
                                                  "AUTO.S01", "AUTO.S02", "AUTO.S03", "AUTO.S04"}));
  EXPECT_EQ(List(Tmp("AUTO.ADV")).size(), 4u);
}

TEST_F(DivideAuto, APartPathLongerThanItsListFieldIsRefused) {
  // A root whose drive C: lies above it: its temporary folder's name is
  // "C:\<128 bytes>\tmp\8651", 140 bytes.
  const std::string deep = root_.dir() + "/" + std::string(128, 'd');
  fs::create_directories(deep);
  std::ofstream(deep + "/vek.conf") << "[drives]\nC = " << root_.dir() << "\n";
  setenv("VEK_ROOT", deep.c_str(), 1);
  Kernel_ConfigReload();
  char folder[MAX_PATH] = "";
  ASSERT_EQ(VekIni_GetTmp100Dir(8651, folder), 1);
  EXPECT_EQ(std::strlen(folder), 140u);
  EXPECT_EQ(Divide(400, 300, 0x1FF, 1), kADivBadPath);
  EXPECT_TRUE(fs::is_empty(deep + "/tmp/8651"));
  setenv("VEK_ROOT", root_.dir().c_str(), 1);
  Kernel_ConfigReload();
}

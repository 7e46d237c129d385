// The division job around the cutting program: the parameter file, every
// way the cutting can fail leaving the record as it was, the part list read
// whole and reversed on demand, and the turn of a portrait sheet given back.
#include "tools/ldiv/divide_job.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "outside/dbserve/tests/dbsv_connections_host.h"
#include "tools/division/div_files.h"
#include "toolframe/pdbdb.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/tests/db_test_root.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A drawing's rectangle A and the centre of its first element (a circle).
struct TurnedDrawing {
  std::vector<double> rect;
  double cx = 0, cy = 0;
};
TurnedDrawing ReadTurned(const char* path) {
  TurnedDrawing out;
  DBCB db{};
  if (DB_OPEN(&db, path) != 0) return out;
  double a[4] = {};
  uint8_t head[kDbHeadSize] = {};
  if (DB_GET_HEADRECT_A(&db, a) == 0) out.rect.assign(a, a + 4);
  if (DB_SEEK(&db, 1) == 0 && DB_HEAD(&db, head, nullptr) == 0) {
    std::memcpy(&out.cx, head + 34, 8);
    std::memcpy(&out.cy, head + 42, 8);
  }
  DB_CLOSE(&db);
  return out;
}

class DivideJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = root_.dir() + "/tmp/102";
    fs::create_directories(tmp_);
    std::memset(&record_, 0, sizeof record_);
    std::strcpy(record_.drawing_path, "C:\\LONG.DRW");
    record_.drawing_width = 1000;
    record_.drawing_height = 250;
    record_.print.machine_id = 102;
    record_.print.mirror = 1;
    record_.print.extent_x = 1000;
    record_.print.extent_y = 250;
    record_.print.x_scale = record_.print.y_scale = 1;
    VekPrintCondition pc = record_.print;
    DivTable_Init(&table_, &pc);
    DivTable_Apply(nullptr, &table_, &pc, true, false, 250, 0);
  }
  // The cutting program's stand-in: copies `from` to `to` (native paths
  // under the root; empty: nothing) and the files of the folder `parts`
  // beside it, marks that it ran, ends with `code`.
  std::string Cutter(const std::string& from, const std::string& to, int code, const std::string& parts = "") {
    setenv("LDIVTEST_RAN", (root_.dir() + "/started").c_str(), 1);
    if (parts.empty())
      unsetenv("LDIVTEST_PARTS");
    else
      setenv("LDIVTEST_PARTS", (root_.dir() + "/" + parts).c_str(), 1);
    if (from.empty()) {
      unsetenv("LDIVTEST_COPY_FROM");
      unsetenv("LDIVTEST_COPY_TO");
    } else {
      setenv("LDIVTEST_COPY_FROM", (root_.dir() + "/" + from).c_str(), 1);
      setenv("LDIVTEST_COPY_TO", (root_.dir() + "/" + to).c_str(), 1);
    }
    setenv("LDIVTEST_EXIT", std::to_string(code).c_str(), 1);
    return "LDIVTEST-CUTTER.EXE";
  }
  int Run(const std::string& cutter, int descending = 0) {
    DivJobOptions options;
    options.cutter = cutter.c_str();
    return DivideSheet_Cut(options, descending, &record_, &table_, nullptr, &problem_);
  }
  void PutEnd(const void* data, size_t n) {
    std::ofstream(root_.dir() + "/prepared.END", std::ios::binary).write(static_cast<const char*>(data), n);
  }
  static DivEndRecord Part(const char* name, double w) {
    DivEndRecord r{};
    std::snprintf(r.drawing, sizeof r.drawing, "C:\\tmp\\102\\%s.001", name);
    r.width = w;
    r.height = 250;
    std::snprintf(r.print_sheet, sizeof r.print_sheet, "C:\\tmp\\102\\%s.PS", name);
    return r;
  }

  DbTestRoot root_;
  std::string tmp_;
  VekSheetRecord record_{};
  DivTable table_{};
  std::string problem_;
};

}  // namespace

TEST_F(DivideJobTest, TheParameterFileCarriesThePathsAndTheTableAndAFailedCutChangesNothing) {
  const std::string cutter = Cutter("tmp/102/VEKLSEAT.INF", "seen.inf", 1);
  EXPECT_EQ(Run(cutter), 0);
  const std::vector<uint8_t> inf = Bytes(root_.dir() + "/seen.inf");
  ASSERT_EQ(inf.size(), 2870u);
  EXPECT_STREQ(reinterpret_cast<const char*>(inf.data()), "C:\\LONG.DRW");
  EXPECT_STREQ(reinterpret_cast<const char*>(inf.data() + 100), "C:\\tmp\\102\\LONG.PS");
  EXPECT_STREQ(reinterpret_cast<const char*>(inf.data() + 2770), "C:\\tmp\\102\\LDIVWORK\\LONG.END");
  EXPECT_EQ(std::memcmp(inf.data() + 200, &table_, sizeof table_), 0);
  EXPECT_EQ(+record_.print.sheet_sub_kind, 0);
  EXPECT_FALSE(fs::exists(tmp_ + "/LONG.PS"));
  EXPECT_FALSE(fs::exists(tmp_ + "/VEKLSEAT.INF"));
  EXPECT_FALSE(fs::exists(tmp_ + "/LDIVWORK"));
  EXPECT_NE(problem_.find("ended with 1"), std::string::npos) << problem_;
}

TEST_F(DivideJobTest, AMissingCutterLeavesItsFilesAndAnUnwritableParameterFileStartsNone) {
  EXPECT_EQ(Run("NO-SUCH-CUTTER.EXE"), 0);
  EXPECT_TRUE(fs::exists(tmp_ + "/LONG.PS"));
  EXPECT_EQ(Bytes(tmp_ + "/VEKLSEAT.INF").size(), 2870u);
  fs::remove(tmp_ + "/LONG.PS");
  fs::remove(tmp_ + "/VEKLSEAT.INF");

  // A parameter file that cannot be written starts no cutting.
  const std::string cutter = Cutter("", "", 0);
  fs::create_directory(tmp_ + "/VEKLSEAT.INF");  // a folder in the file's place
  EXPECT_EQ(Run(cutter), 0);
  EXPECT_FALSE(fs::exists(root_.dir() + "/started"));
  EXPECT_FALSE(fs::exists(tmp_ + "/LONG.PS"));
  EXPECT_EQ(+record_.print.sheet_sub_kind, 0);
}

TEST_F(DivideJobTest, APartListIsUsedOnlyWholeAndReversedOnDemand) {
  const std::vector<DivEndRecord> parts{Part("LONG_P01", 250), Part("LONG_P02", 250), Part("LONG_P03", 500)};
  const std::string cutter = Cutter("prepared.END", "tmp/102/LDIVWORK/LONG.END", 0);
  // An earlier division's list stays while no new one is whole.
  const std::string earlier(249, 'e');
  std::ofstream(tmp_ + "/LONG.END", std::ios::binary) << earlier;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> whole(reinterpret_cast<const uint8_t*>(parts.data()),
                             reinterpret_cast<const uint8_t*>(parts.data()) + 3 * 249);
  std::vector<uint8_t> odd = whole;
  odd.push_back(0);
  std::vector<uint8_t> no_end = whole;
  std::memset(no_end.data() + 249, 'x', 133);
  for (const Case& c : {Case{"3 x 249 + 1 bytes", odd}, Case{"a path without its end", no_end}}) {
    PutEnd(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(Run(cutter), 0) << c.name;
    EXPECT_EQ(+record_.print.sheet_sub_kind, 0) << c.name;
    EXPECT_EQ(Bytes(tmp_ + "/LONG.END"), std::vector<uint8_t>(earlier.begin(), earlier.end())) << c.name;
  }
  PutEnd(whole.data(), whole.size());
  ASSERT_EQ(Run(cutter, 1), 1) << problem_;
  EXPECT_EQ(+record_.print.sheet_sub_kind, kLongSheetKind);
  std::vector<DivEndRecord> back;
  ASSERT_EQ(DivEnd_Read(tmp_ + "/LONG.END", &back), "");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_STREQ(back[0].drawing, parts[2].drawing);
  EXPECT_STREQ(back[2].drawing, parts[0].drawing);
}

// A division ended while its parts moved out: its list was already written
// into the work folder, the earlier list gone, one part moved and one not.
// The next division finishes it before anything else, so the list names the
// new parts only, whole, even when that next division fails.
TEST_F(DivideJobTest, ADivisionEndedWhileItsPartsMovedIsFinishedByTheNext) {
  const std::vector<DivEndRecord> parts{Part("LONG_P01", 500), Part("LONG_P02", 500)};
  for (const char* name : {"LONG_P01.001", "LONG_P01.PS", "LONG_P02.001", "LONG_P02.PS"})
    std::ofstream(tmp_ + "/" + name) << "earlier";
  fs::create_directories(tmp_ + "/LDIVWORK");
  ASSERT_EQ(DivEnd_Write("C:\\tmp\\102\\LDIVWORK\\LONG.END.done", parts), "");
  for (const char* name : {"LONG_P01.001", "LONG_P01.PS"}) std::ofstream(tmp_ + "/" + name) << "new";
  for (const char* name : {"LONG_P02.001", "LONG_P02.PS"}) std::ofstream(tmp_ + "/LDIVWORK/" + name) << "new";
  ASSERT_FALSE(fs::exists(tmp_ + "/LONG.END"));

  EXPECT_EQ(Run(Cutter("", "", 1)), 0);
  std::vector<DivEndRecord> read;
  ASSERT_EQ(DivEnd_Read("C:\\tmp\\102\\LONG.END", &read), "");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_STREQ(read[1].drawing, "C:\\tmp\\102\\LONG_P02.001");
  for (const char* name : {"LONG_P01.001", "LONG_P01.PS", "LONG_P02.001", "LONG_P02.PS"}) {
    const std::vector<uint8_t> bytes = Bytes(tmp_ + "/" + name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new") << name;
  }
  EXPECT_FALSE(fs::exists(tmp_ + "/LDIVWORK"));
}

// A part that cannot be moved out after the list was committed (a folder
// stands in its place): the committed list and the part not moved stay in
// the work folder, no new division starts while they cannot be finished,
// and the next division once the way is free finishes from them.
TEST_F(DivideJobTest, APartThatCannotMoveAfterTheCommitIsFinishedLaterFromTheList) {
  const std::vector<DivEndRecord> parts{Part("LONG_P01", 500), Part("LONG_P02", 500)};
  PutEnd(parts.data(), parts.size() * sizeof parts[0]);
  fs::create_directories(root_.dir() + "/cut");
  for (const char* name : {"LONG_P01.001", "LONG_P01.PS", "LONG_P02.001", "LONG_P02.PS"})
    std::ofstream(root_.dir() + "/cut/" + name) << "new";
  fs::create_directories(tmp_ + "/LONG_P02.001/blocked");

  EXPECT_EQ(Run(Cutter("prepared.END", "tmp/102/LDIVWORK/LONG.END", 0, "cut")), 0);
  EXPECT_NE(problem_.find("LONG_P02.001"), std::string::npos) << problem_;
  EXPECT_EQ(+record_.print.sheet_sub_kind, 0);
  EXPECT_TRUE(fs::exists(tmp_ + "/LDIVWORK/LONG.END.done"));
  EXPECT_TRUE(fs::exists(tmp_ + "/LDIVWORK/LONG_P02.001"));
  EXPECT_TRUE(fs::exists(tmp_ + "/LDIVWORK/LONG_P02.PS"));

  // Still blocked: the next division stops before its cutting.
  fs::remove(root_.dir() + "/started");
  EXPECT_EQ(Run(Cutter("", "", 0)), 0);
  EXPECT_NE(problem_.find("an earlier division cannot be finished"), std::string::npos) << problem_;
  EXPECT_FALSE(fs::exists(root_.dir() + "/started"));
  EXPECT_TRUE(fs::exists(tmp_ + "/LDIVWORK/LONG.END.done"));

  fs::remove_all(tmp_ + "/LONG_P02.001");
  EXPECT_EQ(Run(Cutter("", "", 1)), 0);  // this one's own cutting fails
  std::vector<DivEndRecord> read;
  ASSERT_EQ(DivEnd_Read("C:\\tmp\\102\\LONG.END", &read), "");
  ASSERT_EQ(read.size(), 2u);
  for (const char* name : {"LONG_P01.001", "LONG_P01.PS", "LONG_P02.001", "LONG_P02.PS"}) {
    const std::vector<uint8_t> bytes = Bytes(tmp_ + "/" + name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new") << name;
  }
  EXPECT_FALSE(fs::exists(tmp_ + "/LDIVWORK"));
}

TEST_F(DivideJobTest, APortraitSheetIsTurnedAndGivenBackByteForByte) {
  DbsvConnectionsHost host;
  ASSERT_TRUE(host.ok());
  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, "C:\\TALL.DRW"), 0);
  const double rect[4] = {0, 0, 300, 1200};
  ASSERT_EQ(DB_PUT_HEADRECT_A(&db, rect), 0);
  ASSERT_EQ(DB_PUT_HEADRECT_B(&db, rect), 0);
  int32_t circle = 0;
  ASSERT_EQ(VekDb_PutCircle(&db, &circle, 1, 100, 1000, 20), 0);
  ASSERT_EQ(DB_CLOSE(&db), 0);

  std::strcpy(record_.drawing_path, "C:\\TALL.DRW");
  record_.drawing_width = record_.print.extent_x = 300;
  record_.drawing_height = record_.print.extent_y = 1200;
  const VekSheetRecord given = record_;
  DivTurn turn;
  ASSERT_EQ(DivideSheet_TurnSheet(&record_, &turn), 1);
  EXPECT_EQ(+record_.drawing_width, 1200);
  EXPECT_EQ(+record_.drawing_height, 300);
  EXPECT_EQ(+record_.print.extent_x, 1200);
  EXPECT_EQ(+record_.print.extent_y, 300);
  const std::string turned = record_.drawing_path;
  EXPECT_NE(turned.find("TATEYOKO.CHG"), std::string::npos) << turned;

  const TurnedDrawing sheet = ReadTurned(turned.c_str());
  EXPECT_EQ(sheet.rect, (std::vector<double>{0, 0, 1200, 300}));
  EXPECT_NEAR(+sheet.cx, 1000, 1e-9);  // (x, y) -> (y, W - x)
  EXPECT_NEAR(+sheet.cy, 200, 1e-9);

  DivideSheet_UndoTurn(&record_, &turn);
  EXPECT_EQ(std::memcmp(&record_, &given, sizeof given), 0);
  EXPECT_FALSE(fs::exists(root_.dir() + "/tmp/102/TATEYOKO.CHG"));
  // A landscape sheet is left alone.
  const double width = record_.drawing_width;  // packed fields: by value
  record_.drawing_width = record_.drawing_height;
  record_.drawing_height = width;
  DivTurn none;
  EXPECT_EQ(DivideSheet_TurnSheet(&record_, &none), 0);
  EXPECT_FALSE(none.turned);
}

TEST_F(DivideJobTest, PartsOfATurnedSheetAreTurnedBackOrTheListStaysAsItWas) {
  DbsvConnectionsHost host;
  ASSERT_TRUE(host.ok());
  // Two parts of a 300 x 1200 sheet turned to 1200 x 300, each 400 x 300
  // as the cutting leaves them in the work folder (made in cut/ here).
  fs::create_directories(root_.dir() + "/cut");
  std::vector<DivEndRecord> parts;
  for (int i = 1; i <= 2; ++i) {
    DivEndRecord part{};
    std::snprintf(part.drawing, sizeof part.drawing, "C:\\tmp\\102\\LDIVWORK\\TALL_P%02d.001", i);
    std::snprintf(part.print_sheet, sizeof part.print_sheet, "C:\\tmp\\102\\LDIVWORK\\TALL_P%02d.PS", i);
    part.width = 400;
    part.height = 300;
    char made[64], sheet_made[64];
    std::snprintf(made, sizeof made, "C:\\cut\\TALL_P%02d.001", i);
    std::snprintf(sheet_made, sizeof sheet_made, "C:\\cut\\TALL_P%02d.PS", i);
    DBCB db{};
    ASSERT_EQ(DB_OPEN(&db, made), 0);
    const double rect[4] = {0, 0, 400, 300};
    ASSERT_EQ(DB_PUT_HEADRECT_A(&db, rect), 0);
    int32_t circle = 0;
    ASSERT_EQ(VekDb_PutCircle(&db, &circle, 1, 100, 50, 10), 0);
    ASSERT_EQ(DB_CLOSE(&db), 0);
    VekPrintCondition sheet = record_.print;
    sheet.extent_x = 400;
    sheet.extent_y = 300;
    ASSERT_EQ(VekPrn_MakePrintSheet(sheet_made, &sheet), 1);
    parts.push_back(part);
  }
  std::strcpy(record_.drawing_path, "C:\\TALL.DRW");
  record_.drawing_width = 1200;
  record_.drawing_height = 300;
  DivTurn turn;
  turn.turned = true;
  const std::string cutter = Cutter("prepared.END", "tmp/102/LDIVWORK/TALL.END", 0, "cut");
  DivJobOptions options;
  options.cutter = cutter.c_str();

  // A part that is not there ends the job with the record unmarked and an
  // earlier division's list and parts as they were, nothing of this one
  // left.
  std::ofstream(tmp_ + "/TALL.END", std::ios::binary) << std::string(249, 'e');
  std::ofstream(tmp_ + "/TYC00001.001", std::ios::binary) << "an earlier part";
  const std::vector<uint8_t> earlier_list = Bytes(tmp_ + "/TALL.END"), earlier_part = Bytes(tmp_ + "/TYC00001.001");
  std::vector<DivEndRecord> with_missing = parts;
  std::strcpy(with_missing[1].drawing, "C:\\tmp\\102\\LDIVWORK\\NONE.001");
  PutEnd(with_missing.data(), with_missing.size() * sizeof(DivEndRecord));
  EXPECT_EQ(DivideSheet_Cut(options, 0, &record_, &table_, &turn, &problem_), 0);
  EXPECT_EQ(+record_.print.sheet_sub_kind, 0);
  EXPECT_EQ(Bytes(tmp_ + "/TALL.END"), earlier_list);
  EXPECT_EQ(Bytes(tmp_ + "/TYC00001.001"), earlier_part);
  EXPECT_FALSE(fs::exists(tmp_ + "/LDIVWORK"));

  // Whole parts come back 300 x 400, named TYC00001.001 on.
  PutEnd(parts.data(), parts.size() * sizeof(DivEndRecord));
  ASSERT_EQ(DivideSheet_Cut(options, 0, &record_, &table_, &turn, &problem_), 1) << problem_;
  EXPECT_EQ(+record_.print.sheet_sub_kind, kLongSheetKind);
  std::vector<DivEndRecord> back;
  ASSERT_EQ(DivEnd_Read(tmp_ + "/TALL.END", &back), "");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_STREQ(back[0].drawing, "C:\\tmp\\102\\TYC00001.001");
  EXPECT_STREQ(back[1].drawing, "C:\\tmp\\102\\TYC00002.001");
  EXPECT_EQ(+back[0].width, 300);
  EXPECT_EQ(+back[0].height, 400);
  EXPECT_STREQ(back[0].print_sheet, "C:\\tmp\\102\\TALL_P01.PS");
  EXPECT_FALSE(fs::exists(tmp_ + "/TALL_P01.001"));
  EXPECT_FALSE(fs::exists(tmp_ + "/LDIVWORK"));
  VekPrintCondition sheet{};
  ASSERT_EQ(VekPrn_QueryPrintingSheet(back[0].print_sheet, &sheet), 1);
  EXPECT_EQ(+sheet.extent_x, 300);
  EXPECT_EQ(+sheet.extent_y, 400);
  const TurnedDrawing part = ReadTurned(back[0].drawing);
  EXPECT_EQ(part.rect, (std::vector<double>{0, 0, 300, 400}));
  EXPECT_NEAR(+part.cx, 250, 1e-9);  // (x, y) -> (300 - y, x)
  EXPECT_NEAR(+part.cy, 100, 1e-9);
}

// Each part is mirrored about half its frame's width, wherever the frame
// starts: a frame from x = 100 is mirrored about x = 125 as one from 0 is.
TEST_F(DivideJobTest, PartsOfABackSideAreMirroredAboutTheirOwnWidth) {
  DbsvConnectionsHost host;
  ASSERT_TRUE(host.ok());
  auto make = [](const char* path, double x1, double w, double h, double cx) {
    DBCB db{};
    if (DB_OPEN(&db, path) != 0) return false;
    const double rect[4] = {x1, 0, x1 + w, h};
    int32_t circle = 0;
    const bool ok = DB_PUT_HEADRECT_A(&db, rect) == 0 && DB_PUT_HEADRECT_B(&db, rect) == 0 &&
                    VekDb_PutCircle(&db, &circle, 1, cx, 60, 10) == 0;
    return DB_CLOSE(&db) == 0 && ok;
  };
  ASSERT_TRUE(make("C:\\LONG.DRW", 0, 1000, 250, 50));
  fs::create_directories(root_.dir() + "/cut");
  const struct {
    double x1, cx, mirrored_cx;
  } cases[] = {{0, 50, 200}, {100, 150, 100}};
  std::vector<DivEndRecord> parts;
  for (int i = 0; i < 2; ++i) {
    DivEndRecord part{};
    std::snprintf(part.drawing, sizeof part.drawing, "C:\\tmp\\102\\LDIVWORK\\LONG_P%02d.001", i + 1);
    std::snprintf(part.print_sheet, sizeof part.print_sheet, "C:\\tmp\\102\\LDIVWORK\\LONG_P%02d.PS", i + 1);
    part.width = part.height = 250;
    char made[64], sheet_made[64];
    std::snprintf(made, sizeof made, "C:\\cut\\LONG_P%02d.001", i + 1);
    std::snprintf(sheet_made, sizeof sheet_made, "C:\\cut\\LONG_P%02d.PS", i + 1);
    ASSERT_TRUE(make(made, cases[i].x1, 250, 250, cases[i].cx));
    ASSERT_EQ(VekPrn_MakePrintSheet(sheet_made, &record_.print), 1);
    parts.push_back(part);
  }
  PutEnd(parts.data(), parts.size() * sizeof(DivEndRecord));
  record_.print.mirror = 2;
  const std::string cutter = Cutter("prepared.END", "tmp/102/LDIVWORK/LONG.END", 0, "cut");
  ASSERT_EQ(Run(cutter), 1) << problem_;
  std::vector<DivEndRecord> back;
  ASSERT_EQ(DivEnd_Read(tmp_ + "/LONG.END", &back), "");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_STREQ(back[0].drawing, "C:\\tmp\\102\\URA00001.U01");
  for (int i = 0; i < 2; ++i) {
    const TurnedDrawing drawn = ReadTurned(back[i].drawing);
    EXPECT_NEAR(+drawn.cx, cases[i].mirrored_cx, 1e-9) << "frame from x = " << cases[i].x1;
    EXPECT_NEAR(+drawn.cy, 60, 1e-9);
  }
  EXPECT_FALSE(fs::exists(tmp_ + "/URA00001.001"));
  EXPECT_EQ(+record_.print.sheet_sub_kind, kLongSheetKind);
}

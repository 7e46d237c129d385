// The drawing and file operations cut and pick share: result names, header
// fields, copies into a result drawing, the highlight batch, the pen scan
// and a leader's point list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/files.h"
#include "toolframe/db_display.h"
#include "toolframe/dos_files.h"
#include "tools/dbops/cut_requests.h"
#include "tools/dbops/head_fields.h"
#include "tools/dbops/hilite_batch.h"
#include "tools/dbops/leader_points.h"
#include "tools/dbops/pen_scan.h"
#include "tools/dbops/result_copies.h"
#include "tools/dbops/result_names.h"
#include "tools/dbops/tests/manager_in_process.h"

namespace {

using CutOperations = ManagerInProcessTest;

// An end longer than s gives false before compare is reached.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Drive C is the test root and B a folder. Names move to the temporary folder for an upper-case B,
// for the drawing's own file in either case of the extension, and for a place taken by a folder.
// They stay beside the drawing for a lower-case b and a plain C path.
TEST(CutResultNames, FloppiesOwnFilesAndFoldersGiveATemporaryName) {
  DbTestRoot root;
  std::ofstream(root.dir() + "/vek.conf") << "[drives]\nC = .\nB = floppy\n";
  std::filesystem::create_directories(root.dir() + "/floppy/x");
  // The drive mapping written just above only takes effect after the reload, before any name is
  // made.
  Kernel_ConfigReload();
  char tmp[MAX_PATH];
  ASSERT_TRUE(VekIni_GetTmpDir(0, tmp));
  // The trailing backslash lets rfind(..., 0) == 0 check that a path lies inside the temporary
  // folder, not in a sibling of it.
  const std::string temp_folder = std::string(tmp) + "\\";
  char path[MAX_PATH], again[MAX_PATH];

  CutResultNames upper("B:\\x\\a.DRW");
  ASSERT_EQ(upper.CutDrawing(path), 1);
  EXPECT_EQ(std::string(path).rfind(temp_folder, 0), 0u) << path;
  EXPECT_TRUE(EndsWith(path, ".WF")) << path;
  ASSERT_EQ(upper.CutDrawing(again), 1);
  EXPECT_STREQ(again, path);  // made once per run
  ASSERT_EQ(upper.PickDrawing(again), 1);
  // The pick drawing has its own extension and so its own temporary name.
  EXPECT_STRNE(again, path);

  CutResultNames lower("b:\\x\\a.DRW");
  ASSERT_EQ(lower.CutDrawing(path), 1);
  // Lower case is not read as a floppy, so only the extension changes.
  EXPECT_STREQ(path, "b:\\x\\a.C01");

  // A sheet whose drawing is an earlier cut's result: the cut deletes its
  // result's old file before it writes, and that must not be the drawing.
  std::ofstream(root.dir() + "/S.C01") << "drawing";
  // The sheet's drawing is itself S.C01, which is exactly the name the cut would make.
  CutResultNames own("C:\\S.C01");
  ASSERT_EQ(own.CutDrawing(path), 1);
  EXPECT_EQ(std::string(path).rfind(temp_folder, 0), 0u) << path;
  // The temporary name may already exist as a file; it is removed so the check below is about the
  // drawing alone.
  if (VekDos_FileExistQuiet(path)) DeleteFile(path);
  EXPECT_TRUE(std::filesystem::exists(root.dir() + "/S.C01"));
  CutResultNames own_other_case("C:\\S.c01");
  ASSERT_EQ(own_other_case.CutDrawing(path), 1);
  EXPECT_TRUE(EndsWith(path, ".WF")) << path;

  // A folder already named F.P01 stands where the pick drawing would go.
  std::filesystem::create_directory(root.dir() + "/F.P01");
  CutResultNames folder("C:\\F.DRW");
  ASSERT_EQ(folder.PickDrawing(path), 1);
  EXPECT_TRUE(EndsWith(path, ".WF")) << path;

  VekPrintCondition sheet{};
  sheet.copies = 3;
  CutResultNames plain("C:\\P.DRW");
  ASSERT_EQ(plain.PickPrintSheet(&sheet, path), 1);
  EXPECT_STREQ(path, "C:\\P.PSP");
  // The whole sheet structure is written: with copies set to 3, the file's size equals sizeof
  // sheet.
  EXPECT_EQ(std::filesystem::file_size(root.dir() + "/P.PSP"), sizeof sheet);
}

TEST_F(CutOperations, HeaderFieldsAndTheLineType) {
  struct Case {
    const char* name;
    int16_t kind;
    std::vector<int16_t> stored;  // at 576..591
    std::vector<double> pitches;
  };
  const Case cases[] = {
      {"kind 1", 1, {20, 10, 70, 15, 20, 70, 15, 20}, {0, 0, 0}},
      {"kind 2", 2, {20, 10, 70, 15, 20, 70, 15, 20}, {2, 1, 0}},
      {"kind 3", 3, {20, 10, 70, 15, 20, 70, 15, 20}, {7, 1.5, 2}},
      {"kind 4", 4, {20, 10, 70, 15, 20, 71, 16, 21}, {7.1, 1.6, 2.1}},
  };
  for (const Case& c : cases) {
    const std::string path = Write(std::string(c.name) + ".drw", {}, [&c](DrawDbDrawing* d) {
      DrawDb_SetHeaderI16(d, 560, c.kind);
      for (size_t i = 0; i < c.stored.size(); ++i) DrawDb_SetHeaderI16(d, 576 + 2 * static_cast<int>(i), c.stored[i]);
      // Word 4 is set to 0 so that the word at 512 (3) is read. A byte of 2 at 1184 is expected to
      // read as flag 0, while the 1 at 1185 reads as 1.
      DrawDb_SetHeaderI16(d, 4, 0);
      DrawDb_SetHeaderI16(d, 512, 3);
      DrawDb_SetHeaderI16(d, 544, 9);
      d->header[1185] = 1;
      d->header[1184] = 2;
    });
    DBCB dbcb{};
    ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
    double pitches[3];
    EXPECT_EQ(VekDb_HeadLineType(&dbcb, pitches), c.kind) << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(pitches[i], c.pitches[i]) << c.name << " " << i;
    EXPECT_EQ(VekDb_HeadWord544(&dbcb), 9);
    EXPECT_EQ(VekDb_HeadWord512If4Zero(&dbcb), 3);
    EXPECT_EQ(VekDb_HeadFlag1185(&dbcb), 1);
    EXPECT_EQ(VekDb_HeadFlag1184(&dbcb), 0);
    EXPECT_EQ(DB_CLOSE(&dbcb), 0);
  }
}

// A result that defines layer 1 keeps its own. A result without it takes the source's name and
// values. When both lack it, nothing is defined. Each case returns 0.
TEST_F(CutOperations, LayerOneIsCopiedOnlyIntoAResultWithoutIt) {
  const int32_t values[18] = {7, 8, 9};
  const int32_t other[18] = {1};
  auto defines = [](const char* name, const int32_t* v) {
    return [name, v](DrawDbDrawing* d) { DrawDb_DefineLayer(d, 1, name, v, 18); };
  };
  auto lacks = [](DrawDbDrawing* d) { DrawDb_UndefineLayer(d, 1); };
  struct Case {
    const char* name;
    std::function<void(DrawDbDrawing*)> source, result;
    int16_t state;
    const char* layer_name;
  };
  const Case cases[] = {
      {"result defines it", defines("SOURCE", values), defines("OWN", other), 1, "OWN"},
      {"result lacks it", defines("SOURCE", values), lacks, 1, "SOURCE"},
      {"source lacks it too", lacks, lacks, 0, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string from = Write("from" + std::to_string(n) + ".drw", {}, c.source);
    const std::string to = Write("to" + std::to_string(n++) + ".drw", {}, c.result);
    DBCB source{}, result{};
    ASSERT_EQ(DB_OPEN(&source, from.c_str()), 0);
    ASSERT_EQ(DB_OPEN(&result, to.c_str()), 0);
    EXPECT_EQ(VekDb_CopyLayer1(&source, &result), 0) << c.name;
    DbLayerDef layer;
    ASSERT_EQ(DB_GET_LAYER(&result, 1, &layer), 0);
    EXPECT_EQ(layer.state, c.state) << c.name;
    EXPECT_STREQ(layer.name, c.layer_name) << c.name;
    // values[2] is 9 only when the source's {7, 8, 9} was copied; in every other case it is 0.
    EXPECT_EQ(layer.values[2], c.state == 1 && layer.name == std::string("SOURCE") ? 9 : 0) << c.name;
    EXPECT_EQ(DB_CLOSE(&source), 0);
    EXPECT_EQ(DB_CLOSE(&result), 0);
  }
}

// The source defines systems 2 and 3, the result only 3. System 2 arrives with values[0] 1, while
// system 3 keeps the result's 9.
TEST_F(CutOperations, CoordinateSystemsAreCopiedOnlyWhereTheResultLacksThem) {
  const double a[9] = {1, 2, 1000, 1000, 0, 1, 1, 0, 0}, b[9] = {3, 4, 1000, 1000, 0, 1, 1, 5, 6};
  const double own[9] = {9, 9, 1000, 1000, 0, 1, 1, 0, 0};
  const std::string from = Write("from.drw", {}, [&](DrawDbDrawing* d) {
    DrawDb_PutCoord(d, 2, "TWO", 0, 0, a);
    DrawDb_PutCoord(d, 3, "THREE", 0, 0, b);
  });
  const std::string to = Write("to.drw", {}, [&](DrawDbDrawing* d) { DrawDb_PutCoord(d, 3, "MINE", 0, 0, own); });
  DBCB source{}, result{};
  ASSERT_EQ(DB_OPEN(&source, from.c_str()), 0);
  ASSERT_EQ(DB_OPEN(&result, to.c_str()), 0);
  ASSERT_EQ(VekDb_CopyCoordSystems(&source, &result), 0);
  char name[17];
  int16_t ka, kb;
  double values[9];
  // Starts at 1, so the get must clear it for system 2 to count as defined.
  uint16_t undefined = 1;
  ASSERT_EQ(DB_GET_COORD(&result, 2, name, &ka, &kb, values, &undefined), 0);
  EXPECT_EQ(undefined, 0);
  EXPECT_EQ(values[0], 1);
  ASSERT_EQ(DB_GET_COORD(&result, 3, name, &ka, &kb, values, &undefined), 0);
  EXPECT_EQ(values[0], 9);  // its own stays
  EXPECT_EQ(DB_CLOSE(&source), 0);
  EXPECT_EQ(DB_CLOSE(&result), 0);
}

// Source element 1 carries values that go onto result element 2 through a scale of 2, which
// doubles the length 3.0 to 6.0. Source element 2 has none, so its copy returns 0 and result
// element 1 still has none (the get gives 1).
TEST_F(CutOperations, ExtendedValuesCarryTheirLengthScaled) {
  const std::string from = Write("extfrom.drw", {ManagerTest_Line(0, 0, 1, 1), ManagerTest_Line(0, 0, 2, 2)},
                                 [](DrawDbDrawing* d) { DrawDb_SetExtValue(d, 1, 1.5, 4, 2.5, 3.0); });
  const std::string to = Write("extto.drw", {ManagerTest_Line(0, 0, 1, 1), ManagerTest_Line(0, 0, 2, 2)});
  DBCB source{}, result{};
  ASSERT_EQ(DB_OPEN(&source, from.c_str()), 0);
  ASSERT_EQ(DB_OPEN(&result, to.c_str()), 0);
  Mtx scale;
  Mtx_Scale(&scale, 2, 2, 1);
  ASSERT_EQ(VekDb_CopyExtValues(&source, &result, 1, 2, &scale), 0);
  EXPECT_EQ(VekDb_CopyExtValues(&source, &result, 2, 1, &scale), 0);  // none to copy
  double a = 0, b = 0, c = 0;
  int32_t n = 0;
  ASSERT_EQ(DB_GET_EXTVAL(&result, 2, &a, &n, &b, &c), 0);
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(b, 2.5);
  EXPECT_NEAR(c, 6.0, 1e-12);
  EXPECT_EQ(DB_GET_EXTVAL(&result, 1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(DB_CLOSE(&source), 0);
  EXPECT_EQ(DB_CLOSE(&result), 0);
}

namespace {

// Every colour override the display list receives, in order, as element and colour.
std::vector<std::pair<int32_t, int32_t>> g_colours;
void RecordColour(int32_t element, int32_t colour) { g_colours.push_back({element, colour}); }

}  // namespace

// Mode 1 colours -1 and mode 0 colours 0. 99 adds apply nothing and the 100th applies all 100 at
// once. A context without the monitor flag applies nothing, even past 100.
TEST(CutHiliteBatch, AppliedAtTheHundredthAndOnlyOnTheMonitor) {
  // Only the fourth operation, the colour override, is given; the others stay null.
  const DbDisplayOps ops{nullptr, nullptr, nullptr, RecordColour};
  DbDisplay_SetOps(&ops);
  DBCB monitor{}, other{};
  monitor.monitor_flag = 1;
  g_colours.clear();
  Mon_HiliteBegin(&monitor, 1);
  for (int i = 1; i <= 99; ++i) Mon_HiliteAdd(&monitor, i);
  EXPECT_TRUE(g_colours.empty());
  Mon_HiliteAdd(&monitor, 100);
  ASSERT_EQ(g_colours.size(), 100u);
  EXPECT_EQ(g_colours.front(), (std::pair<int32_t, int32_t>{1, -1}));
  EXPECT_EQ(g_colours.back(), (std::pair<int32_t, int32_t>{100, -1}));
  Mon_HiliteEnd(&monitor);
  // The 100th add emptied the batch, so End finds nothing left.
  EXPECT_EQ(g_colours.size(), 100u);  // nothing more to apply

  MDB_HiliteBatchBegin(&monitor, 0);
  MDB_HiliteBatchAdd(&monitor, 7);
  MDB_HiliteBatchEnd(&monitor);
  EXPECT_EQ(g_colours.back(), (std::pair<int32_t, int32_t>{7, 0}));

  g_colours.clear();
  MDB_HiliteBatchBegin(&other, 1);
  for (int i = 1; i <= 150; ++i) MDB_HiliteBatchAdd(&other, i);
  MDB_HiliteBatchEnd(&other);
  EXPECT_TRUE(g_colours.empty());
  // Clears the operations so later tests do not record into g_colours.
  DbDisplay_SetOps(nullptr);
}

// Each case fills the sheet's two tables and looks up one layer and pen. Entries with 0 match any
// value, a non-empty layer table shuts out the pen table, and counts of 255 are capped at the 50
// entries.
TEST(CutPenScan, PenOfAnElementByTheSheetsTables) {
  struct Entry {
    int16_t a, b, vek;
  };
  struct Case {
    const char* name;
    uint8_t layer_count;
    std::vector<Entry> layer_pens;  // layer, pen, vek
    uint8_t pen_count;
    std::vector<Entry> pens;        // pen, vek (b unused)
    int16_t layer, pen;
    int want;
  };
  const Case cases[] = {
      {"layer and pen", 2, {{3, 4, 7}, {3, 0, 8}}, 0, {}, 3, 4, 7},
      {"any pen of the layer", 2, {{3, 4, 7}, {3, 0, 8}}, 0, {}, 3, 5, 8},
      {"any layer", 1, {{0, 4, 9}}, 0, {}, 12, 4, 9},
      {"no match", 1, {{3, 4, 7}}, 1, {{4, 0, 0}}, 2, 4, 0},
      {"the layer table decides when it has entries", 1, {{5, 5, 1}}, 1, {{4, 6, 0}}, 1, 4, 0},
      {"pen table", 0, {}, 2, {{4, 6, 0}, {0, 2, 0}}, 1, 4, 6},
      {"pen table, any pen", 0, {}, 2, {{4, 6, 0}, {0, 2, 0}}, 1, 5, 2},
      // counts beyond the 50 entries read only the 50 (the rest of the
      // sheet is no table)
      {"layer count 255", 255, {}, 0, {}, 9, 9, 0},
      {"pen count 255", 0, {}, 255, {}, 9, 9, 0},
  };
  for (const Case& c : cases) {
    auto sheet = std::make_unique<VekPrintCondition>();
    std::memset(sheet.get(), 0, sizeof *sheet);
    VekPrnBlockPens& pens = sheet->block.body.pens;
    pens.layer_pen_count = c.layer_count;
    for (size_t i = 0; i < c.layer_pens.size(); ++i)
      pens.layer_pens[i] = VekLayerPenEntry{c.layer_pens[i].a, c.layer_pens[i].b, c.layer_pens[i].vek};
    pens.pen_table_count = c.pen_count;
    for (size_t i = 0; i < c.pens.size(); ++i) pens.pen_table[i] = VekPenTableEntry{c.pens[i].a, c.pens[i].b};
    // Every table field becomes 0x0101 (257), which matches neither layer 9 nor pen 9.
    if (c.layer_count == 255 || c.pen_count == 255) {
      // The tables match nothing; read as entries, the bytes behind them
      // would match anything and give pen 5.
      std::memset(pens.layer_pens, 0x01, sizeof pens.layer_pens);
      std::memset(pens.pen_table, 0x01, sizeof pens.pen_table);
      auto* bytes = reinterpret_cast<uint8_t*>(sheet.get());
      const size_t from = c.layer_count == 255 ? 1629 : 1328, size = c.layer_count == 255 ? 6 : 4;
      // From the given offset to the end, each group of size bytes has 5 in its second-to-last
      // byte and zeros elsewhere: for size 6 from 1629, bytes 1633, 1639 and so on hold 5. A want
      // of 0 shows none of them is read.
      for (size_t at = from; at < sizeof *sheet; ++at) bytes[at] = (at - from) % size == size - 2 ? 5 : 0;
    }
    EXPECT_EQ(VekPrn_PenOfElement(c.layer, c.pen, sheet.get()), c.want) << c.name;
  }
}

// A missing path gives 0 and creates no file. Pens 1, 2 and 5 map through the pen table to VEK 1,
// 3 and 12. Pens 1 and 3 become used, 12 lies outside 1..10, and pen 4's state 0 is left alone.
TEST_F(CutOperations, PenScanMarksUsedPensAndLeavesAMissingPathAlone) {
  auto sheet = std::make_unique<VekPrintCondition>();
  std::memset(sheet.get(), 0, sizeof *sheet);
  sheet->block.body.pens.pen_table_count = 3;
  sheet->block.body.pens.pen_table[0] = VekPenTableEntry{1, 1};
  sheet->block.body.pens.pen_table[1] = VekPenTableEntry{2, 3};
  sheet->block.body.pens.pen_table[2] = VekPenTableEntry{5, 12};
  uint8_t states[10] = {2, 2, 2, 0, 2, 2, 2, 2, 2, 2};
  DBCB dbcb{};
  const std::string missing = Path("missing.drw");
  EXPECT_EQ(VekDb_MarkUsedPens(&dbcb, missing.c_str(), sheet.get(), states), 0);
  EXPECT_FALSE(std::filesystem::exists(missing));

  // pens are the line attributes' first value: the records name attributes
  const std::string path = Write("pens.drw", {}, [](DrawDbDrawing* d) {
    for (int16_t pen : {1, 2, 5}) {
      uint8_t data24[24] = {};
      const int16_t attr = DrawDb_RegisterAttr(d, kAttrLine, pen, 1, data24);
      DrawDb_Append(d, DrawDbRecordBuilder(2, 1, 1, attr).F64(0).F64(0).F64(1).F64(pen).Bytes());
    }
  });
  ASSERT_EQ(VekDb_MarkUsedPens(&dbcb, path.c_str(), sheet.get(), states), 1);
  // Only indexes 0 and 2 (pens 1 and 3) change from 2 to 1.
  EXPECT_EQ(std::vector<uint8_t>(states, states + 10), (std::vector<uint8_t>{1, 2, 1, 0, 2, 2, 2, 2, 2, 2}));
  uint16_t mask;
  std::memcpy(&mask, sheet->pen_use_bits, 2);
  EXPECT_EQ(mask, (1u << 1) | (1u << 3));
}

// Four leaders with modes 1, 2, 3 and 7 carry the same three points; mode 7 gives none. After each
// call the context must still stand on that element with its data unread.
TEST_F(CutOperations, LeaderPointsByModeLeaveThePositionAlone) {
  // The point mode is the arrow attribute's second value (header 36).
  const std::string path = Write("leaders.drw", {}, [](DrawDbDrawing* d) {
    for (int16_t mode : {1, 2, 3, 7}) {
      uint8_t data24[24] = {};
      const int16_t arrow = DrawDb_RegisterAttr(d, kAttrArrow, 1, mode, data24);
      DrawDb_Append(d, DrawDbRecordBuilder(10, 1, 1, 0).I16(arrow).F64(1).F64(2).F64(3).F64(4).F64(5).F64(6).Bytes());
    }
  });
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  const std::vector<std::vector<MathPt>> want = {
      {{1, 2}}, {{1, 2}, {3, 4}, {5, 6}}, {{1, 2}, {1, 2}, {3, 4}, {5, 6}}, {}};
  for (int element = 1; element <= 4; ++element) {
    ASSERT_EQ(DB_SEEK(&dbcb, element), 0);
    uint8_t head[kDbHeadSize];
    ASSERT_EQ(DB_HEAD(&dbcb, head, nullptr), 0);
    std::vector<MathPt> points;
    ASSERT_EQ(VekDb_LeaderPoints(&dbcb, head, &points), 0) << element;
    ASSERT_EQ(points.size(), want[element - 1].size()) << element;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].x, want[element - 1][i].x) << element;
      EXPECT_EQ(points[i].y, want[element - 1][i].y) << element;
    }
    int32_t at = 0;
    DB_EOF(&dbcb, &at);
    EXPECT_EQ(at, element);
    double first[2];
    ASSERT_EQ(VekDb_ReadXY(&dbcb, first), 0);  // the caller's data is still unread
    EXPECT_EQ(first[0], 1);
    // Reading one 16-byte pair from the 48 bytes of three points leaves 32.
    EXPECT_EQ(DB_DATALEN(&dbcb), 32);
  }
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
  // The tolerance is strict: 0.00009 apart counts as equal, 0.00011 does not.
  EXPECT_EQ(VekDb_PointsEqual(1, 2, 1.00009, 2), 1);
  EXPECT_EQ(VekDb_PointsEqual(1, 2, 1.00011, 2), 0);
}

/*
 * Tests the draft emitter by driving DraftRast calls into a scratch script and comparing the
 * written lines. The Emitter helper owns a temporary folder, a sheet and a setup whose transform
 * starts as the identity. Setup fields must be set before Start, which creates the script and
 * initialises the rast. The sheet is reached through setup.sheet, so PenSteps can still change it
 * after Start. Lines() closes the script and reads it back. The PaintEmitter fixture also points
 * the configuration at a scratch root holding a pattern file, so paint records can look up
 * patterns.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawlib/dib_ops.h"
#include "drawlib/paint.h"
#include "driver/plot/draft_emitter.h"
#include "platform/kernel/config.h"

namespace {

namespace fs = std::filesystem;

// An emitter writing into a scratch script; Lines() closes it and gives
// its lines without their CR LF.
class Emitter {
 public:
  Emitter() {
    char tmpl[] = "/tmp/vek-emitter-XXXXXX";
    // mkdtemp replaces the X's in tmpl in place, and dir_ keeps the resulting path.
    dir_ = mkdtemp(tmpl);
    Mtx_Identity(&setup.transform);
    setup.sheet = &sheet;
  }
  // Closes the script only when Lines() was never called. The error_code overload keeps a failed
  // removal from throwing inside the destructor.
  ~Emitter() {
    if (script_) VekPmp_Close(script_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  DraftRast* Start() {
    script_ = VekPmp_Create((dir_ + "/e.pmp").c_str());
    setup.script = script_;
    DraftRast_Init(&r, setup);
    return &r;
  }
  std::vector<std::string> Lines() {
    // Setting script_ to null stops the destructor from closing the script a second time.
    VekPmp_Close(script_);
    script_ = nullptr;
    std::ifstream in(dir_ + "/e.pmp", std::ios::binary);
    std::vector<std::string> lines;
    // getline stops at LF, and substr drops the CR left before it.
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
    return lines;
  }
  VekPrintCondition sheet{};
  DraftRastSetup setup;
  DraftRast r;

 private:
  std::string dir_;
  VekPmpScript* script_ = nullptr;
};

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

TEST(DraftEmitter, LongLinesAreSplitIntoPiecesOfAtMost500Millimetres) {
  Emitter e;
  DraftRast* r = e.Start();
  DraftRast_MoveTo(r, 0, 0);
  DraftRast_LineTo(r, 1200, 0);
  DraftRast_MoveTo(r, 0, 0);
  DraftRast_LineTo(r, 500, 0);
  // Coordinates are written in hundredths of a millimetre. The 1200 mm line becomes pieces of 500,
  // 500 and 200, while a line of exactly 500 mm stays in one piece.
  EXPECT_EQ(e.Lines(), (std::vector<std::string>{"2 0 0 50000 0", "2 50000 0 100000 0", "2 100000 0 120000 0",
                                                 "2 0 0 50000 0"}));
}

TEST(DraftEmitter, PlacementAndPrintableAreaMoveThePagePoints) {
  Emitter e;
  Mtx_Compose(&e.setup.transform, 10, 20, 0, 2, 2);
  e.sheet.no_margin = 1;
  e.setup.margin_x = 5;
  e.setup.margin_y = 2.5;
  DraftRast* r = e.Start();
  long x, y;
  // The expected values are (1.25 × 2 + 10 − 5) × 100 = 750 and (−1 × 2 + 20 − 2.5) × 100 = 1550:
  // scaled by 2, moved by (10, 20), less the margins. The length 1.5 × 2 × 100 gives 300.
  DraftRast_ToPage(r, 1.25, -1, &x, &y);
  EXPECT_EQ(x, 750);
  EXPECT_EQ(y, 1550);
  EXPECT_EQ(DraftRast_ToPageLength(r, 1.5), 300);
}

TEST(DraftEmitter, RipJointsOnlyWhereAThickPolylineTurns) {
  struct Case {
    int mid_rip;
    long width;
    std::vector<MathPt> points;
    size_t patches;
  };
  const Case cases[] = {
      {1, 100, {{0, 0}, {100, 0}, {100, 100}}, 1},   // right angle, 1 mm
      {1, 100, {{0, 0}, {100, 0}, {200, 0}}, 0},     // straight
      {1, 99, {{0, 0}, {100, 0}, {100, 100}}, 0},    // thinner than 1 mm
      {0, 100, {{0, 0}, {100, 0}, {100, 100}}, 0},   // not a RIP machine
      {1, 100, {{0, 0}, {100, 0}, {100, -100}, {0, -100}}, 2},
  };
  for (const Case& c : cases) {
    Emitter e;
    e.setup.rip = c.mid_rip;
    e.setup.mid = c.mid_rip ? 8651 : 103;
    DraftRast* r = e.Start();
    r->width = c.width;
    DraftRast_Polyline(r, c.points.data(), static_cast<int>(c.points.size()));
    const std::vector<std::string> lines = e.Lines();
    // Each patch adds two "16 " records and two segments to the n − 1 of the polyline. The right
    // angle, for example, expects 2 + 2 = 4 "2 " lines.
    EXPECT_EQ(Starting(lines, "16 ").size(), 2 * c.patches);
    EXPECT_EQ(Starting(lines, "2 ").size(), c.points.size() - 1 + 2 * c.patches);
    if (c.patches == 0) {
      EXPECT_TRUE(Starting(lines, "GO_PAINT").empty());
      continue;
    }
    // The patch: a paint section inside the draft, then the pen again.
    EXPECT_EQ(Starting(lines, "GO_PAINT").size(), 1u);
    EXPECT_EQ(Starting(lines, "-3 0 0 0 1 100 0 0 0").size(), c.patches);
    // After the paint section the pen is selected again with the case's width, and that is the
    // script's last line.
    EXPECT_EQ(lines.back(), "0 0 0 0 " + std::to_string(c.width));
    EXPECT_EQ(Starting(lines, "16 10000 0 50 ST").size(), 1u);
  }
}

TEST(DraftEmitter, LineKindsAndTheirRecords) {
  struct Case {
    int kind;
    double lengths[3];
    const char* record;
  };
  // Lengths are written in hundredths. Kinds -1 and 7 fall back to the solid record, and kind 1
  // writes 50 50 whatever lengths it is given.
  const Case cases[] = {
      {0, {2, 1, 0}, "-2 0 0 0 0"},
      {1, {9, 9, 9}, "-2 1 50 50 0"},
      {2, {2, 1, 0}, "-2 2 200 100 0"},
      {4, {3, 1, 0.5}, "-2 4 300 100 50"},
      {-1, {2, 1, 0}, "-2 0 0 0 0"},
      {7, {2, 1, 0}, "-2 0 0 0 0"},
  };
  for (const Case& c : cases) {
    Emitter e;
    DraftRast* r = e.Start();
    DraftRastAttr attr;
    attr.line_kind = c.kind;
    std::memcpy(attr.lengths, c.lengths, sizeof attr.lengths);
    DraftRast_SetLineAttr(r, 1, attr);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{c.record}) << c.kind;
  }
}

TEST(DraftEmitter, DashedLineIsWrittenSolidInCentredPieces) {
  Emitter e;
  DraftRast* r = e.Start();
  DraftRastAttr attr;
  attr.line_kind = 2;
  attr.lengths[0] = 2;
  attr.lengths[1] = 1;
  DraftRast_SetLineAttr(r, 1, attr);
  DraftRast_MoveTo(r, 0, 0);
  DraftRast_LineTo(r, 10, 0);
  // The dash record comes first, then a solid record for the pieces. With a 200 dash and a 100 gap
  // over 1000, the pattern is shifted so that both ends get equal partial pieces of 150.
  EXPECT_EQ(e.Lines(), (std::vector<std::string>{"-2 2 200 100 0", "-2 0 0 0 0", "2 0 0 150 0", "2 250 0 450 0",
                                                 "2 550 0 750 0", "2 850 0 1000 0"}));
}

TEST(DraftEmitter, ArcsByTheirSweep) {
  Emitter e;
  DraftRast* r = e.Start();
  DraftRast_Arc3(r, {10, 0}, {0, 10}, {-10, 0});          // half a turn: "3"
  DraftRast_Arc3(r, {10, 0}, {-10, 0}, {0, -10});         // three quarters, ccw: "33 ... 1"
  DraftRast_Arc3(r, {0, -10}, {-10, 0}, {10, 0});         // three quarters, cw: "33 ... 2"
  DraftRast_Arc3(r, {10, 0}, {-10, 0}, {10, 0});          // start meets end: a circle
  DraftRast_Arc3(r, {1, 1}, {1, 1}, {1, 1});              // all one point
  DraftRast_Arc3(r, {10, 0}, {7.0710678, 7.0710678}, {0, 10});  // a quarter: "3"
  DraftRast_Arc3(r, {0, 0}, {5, 0}, {10, 0});             // in a line, middle between: "3"
  DraftRast_Arc3(r, {0, 0}, {20, 0}, {10, 0});            // in a line, middle beyond the end: "3"
  DraftRast_Arc3(r, {0.01, 0}, {-0.01, 0}, {0, -0.01});   // three quarters, tiny: "33"
  // A sweep of half a turn or less writes "3" with all three points. A longer sweep writes "33"
  // with the centre and its direction, 1 or 2. Meeting ends give a "4" circle, and a single point
  // gives a "1" record.
  EXPECT_EQ(e.Lines(), (std::vector<std::string>{"3 1000 0 0 1000 -1000 0", "33 1000 0 0 0 0 -1000 1",
                                                 "33 0 -1000 0 0 1000 0 2", "4 0 0 1000", "1 100 100",
                                                 "3 1000 0 707 707 0 1000", "3 0 0 500 0 1000 0",
                                                 "3 0 0 2000 0 1000 0", "33 1 0 0 0 0 -1 1"}));
}

// The sweep runs from start to end through the middle, whichever way round;
// collinear points have none.
TEST(DraftEmitter, ArcSweepFollowsTheMiddlePoint) {
  struct Case {
    MathPt s, m, e;
    double sweep;
  };
  const Case cases[] = {{{10, 0}, {0, 10}, {-10, 0}, M_PI},
                        {{10, 0}, {-10, 0}, {0, -10}, 1.5 * M_PI},
                        {{0, -10}, {-10, 0}, {10, 0}, 1.5 * M_PI},
                        {{10, 0}, {7.0710678, 7.0710678}, {0, 10}, 0.5 * M_PI},
                        {{0, 10}, {7.0710678, 7.0710678}, {10, 0}, 0.5 * M_PI},
                        {{0, 0}, {5, 0}, {10, 0}, 0}};
  for (const Case& c : cases) {
    // The centre is preset to (−1, −1), so a zero distance for a nonzero sweep proves the call
    // wrote the centre.
    MathPt centre{-1, -1};
    EXPECT_NEAR(DraftRast_ArcSweep(c.s, c.m, c.e, &centre), c.sweep, 1e-6) << c.m.x << "," << c.m.y;
    if (c.sweep > 0) { EXPECT_NEAR(std::hypot(centre.x, centre.y), 0, 1e-6); }
  }
}

// Pens: the override file, the sheet's pens 1..10, and the machine's pen
// table for higher ranks.
TEST(DraftEmitter, PenSteps) {
  Emitter e;
  e.sheet.block.tail.pen_groups = 1;
  e.sheet.pen_colours_from_sheet = 1;
  // Pen 3 of the sheet. Rank 23 has no sheet colour (the sheet holds ten):
  // it must not take pen 3's nor bytes past the colours.
  e.sheet.pen_colours[8] = 11, e.sheet.pen_colours[9] = 22, e.sheet.pen_colours[10] = 33;
  VekPenAttrRow& row3 = e.sheet.block.body.pens.rows[2];
  row3.holder_kind = 20;
  row3.thickness = 4;   // ISO 0.35 mm
  row3.group_colour_2 = 5;
  row3.group_thickness_2 = 10;  // ISO 1.0 mm
  e.sheet.block.body.pens.rows[0].holder_kind = 20;
  e.setup.pallet[4][0] = 1, e.setup.pallet[4][1] = 2, e.setup.pallet[4][2] = 3;
  const uint8_t overrides[16] = {0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 0, 77, 0, 0, 0};
  e.setup.overrides = overrides;
  e.setup.override_count = 2;
  DraftRast* r = e.Start();
  // Entry 1 is bytes 0..7 of the override table and entry 2 is bytes 8..15. Only two entries
  // count, because override_count is 2.
  DraftRast_SelectPen(r, 1, 1, 3);   // override entry 1 is width 0: 1 at least
  DraftRast_SelectPen(r, 2, 1, 3);   // override entry 2
  DraftRast_SelectPen(r, 3, 1, 3);   // sheet pen 3
  DraftRast_SelectPen(r, 3, 1, 23);  // rank 23: the machine's pen table
  r->white_edges = 1;
  e.sheet.white_edge_width = 2;
  DraftRast_SelectPen(r, 3, 1, 3);
  // The third line takes colours 11, 22 and 33 and width 35 from sheet pen 3's 0.35 mm. With white
  // edges on, the same pen becomes white and wider, 55.
  EXPECT_EQ(e.Lines(), (std::vector<std::string>{"0 0 0 0 1", "0 9 8 7 77", "0 11 22 33 35", "0 1 2 3 100",
                                                 "0 255 255 255 55"}));
}

class PaintEmitter : public ::testing::Test {
 protected:
  // The configuration maps drive C to the scratch root. VEK_ROOT is set before the reload, so both
  // the configuration and PPattern_Load read the files written here.
  void SetUp() override {
    char tmpl[] = "/tmp/vek-emitter-root-XXXXXX";
    root_ = mkdtemp(tmpl);
    std::ofstream(root_ + "/vek.conf") << "[drives]\nC = .\n";
    fs::create_directories(root_ + "/patterns");
    // Pattern 1: solid at 50 %; pattern 2: hatching; pattern 3: kind 9.
    PPatternRecord records[3] = {};
    records[0].kind = 1;
    records[0].density = 50;
    records[1].kind = 2;
    records[1].angle = 0.5;
    records[1].pitch = 2.5;
    records[1].width = 0.125;
    records[2].kind = 9;
    std::ofstream(root_ + "/patterns/PPATTERN.FIL", std::ios::binary)
        .write(reinterpret_cast<const char*>(records), sizeof records);
    setenv("VEK_ROOT", root_.c_str(), 1);
    Kernel_ConfigReload();
    ASSERT_EQ(PPattern_Load(), 1);
  }
  // Frees the patterns and reloads without VEK_ROOT, so later tests see the normal configuration
  // again.
  void TearDown() override {
    PPattern_Free();
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static DraftRastAttr Face(int pattern, int32_t colour) {
    DraftRastAttr a;
    // Kind 3 marks the attribute as a face; any attribute of another kind is refused by SetPaint.
    a.kind = 3;
    a.pattern = pattern;
    a.face_colour = colour;
    return a;
  }
  std::string root_;
};

TEST_F(PaintEmitter, PaintAttributesByMachine) {
  const int red = 0x0000FF;
  int lr = 255, lg = 0, lb = 0;
  // Lightening red by 50 raises green and blue to 128. The LIPS-class cases expect the darkness of
  // that lightened colour.
  VekDrv_LightenColor(&lr, &lg, &lb, 50);
  EXPECT_EQ(lg, 128);
  const int dark = Dib_Darkness(lr, lg, lb);
  struct Case {
    int output_class, rip, merge, rip_output, mid;
    int pattern;
    std::string want;
  };
  const Case cases[] = {
      // A LIPS-class machine prints the lightened colour's darkness in black.
      {4, 0, 0, 0, 301, 1, "-3 0 0 0 1 " + std::to_string(dark) + " 0.000000 0 0"},
      {2, 0, 0, 0, 301, 1, "-3 0 0 0 1 " + std::to_string(dark) + " 0.000000 0 0"},
      {3, 0, 0, 0, 103, 1, "-3 255 128 128 1 100 0.000000 0 0"},
      {3, 0, 0, 0, 103, 0, "-3 255 0 0 1 100 0.000000 0 0"},  // pattern 0: solid at 100
      {0, 1, 1, 1, 8655, 1, "-3 255 0 0 1 50 0.000000 0 0"},  // RIP merging vectors
      {0, 1, 0, 1, 8655, 1, "-3 255 0 0 1 57 0.000000 0 0"},  // RIP engine: 50 x 0.85 + 15.01
      {0, 1, 0, 1, 8651, 1, "-3 255 0 0 1 50 0.000000 0 0"},
      {0, 1, 0, 0, 8651, 1, "-3 255 128 128 1 100 0.000000 0 0"},
      {3, 0, 0, 0, 103, 2, "-3 255 0 0 2 0 0.500000 250 13"},
  };
  for (const Case& c : cases) {
    Emitter e;
    e.setup.output_class = c.output_class;
    e.setup.rip = c.rip;
    e.setup.rip_output = c.rip_output;
    e.setup.mid = c.mid;
    e.sheet.rip_vector_merge = static_cast<uint8_t>(c.merge);
    DraftRast* r = e.Start();
    // A return of 0 means exactly one paint record was written, the case's expected line.
    EXPECT_EQ(DraftRast_SetPaint(r, 1, Face(c.pattern, red)), 0);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{c.want}) << c.mid << " pattern " << c.pattern;
  }
  // A kind the table does not know leaves the face unpainted; so does a
  // class that is no face.
  Emitter e;
  DraftRast* r = e.Start();
  // Pattern 3 is kind 9 in the pattern file, a kind the table does not know.
  EXPECT_EQ(DraftRast_SetPaint(r, 1, Face(3, red)), 1);
  DraftRastAttr line;
  EXPECT_EQ(DraftRast_SetPaint(r, 1, line), 1);
  EXPECT_TRUE(e.Lines().empty());
}

}  // namespace

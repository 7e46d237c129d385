// Hostile inputs: each is refused with a message or converted from what is
// there, never a crash, a hang or a large allocation. Unit suites, so the
// sanitizer run covers them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"

namespace {

using dxftest::Convert;


DxfDoc Line(double x1, double y1, double x2, double y2) {
  DxfDoc e;
  e.Entity("LINE").P(10, x1, y1, 0).P(11, x2, y2, 0);
  return e;
}

bool Says(const dxftest::Converted& c, const std::string& what) {
  if (c.report.error.find(what) != std::string::npos) return true;
  for (const std::string& w : c.report.warnings)
    if (w.find(what) != std::string::npos) return true;
  return false;
}

TEST(DxfHostile, MalformedFilesAreRefusedWithTheirPlace) {
  const std::string good = DxfFileText(Line(0, 0, 1, 1));
  const size_t entities = good.find("ENTITIES");
  struct Case {
    std::string bytes;
    int code;
    const char* says;
  } cases[] = {
      {"", kDxfMalformed, "empty"},
      {good.substr(0, good.find(" 10\n", entities)), kDxfMalformed, "ends inside the ENTITIES section"},
      {good.substr(0, good.find(" 10\n", entities) + 4), kDxfMalformed, "is missing"},
      {"  0\nSECTION\n  2\nENTITIES\nABC\nLINE\n", kDxfMalformed, "line 5: group code expected, found \"ABC\""},
      {"  0\nSECTION\n  2\nENTITIES\n99999\nLINE\n", kDxfMalformed, "line 5"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnan\n", kDxfMalformed, "line 8"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1e999\n", kDxfMalformed, "line 8"},
      {"  0\nSECTION\n  2\nENTITIES\n  1\n" + std::string(1 << 20, 'A') + "\n", kDxfMalformed, "longer than 65536"},
      {std::string("AC1027\0\0\0\0\0\0", 12) + std::string(200, '\x01'), kDxfForeign, "DWG"},
  };
  for (const Case& c : cases) {
    dxftest::Converted r = Convert(c.bytes);
    EXPECT_EQ(r.code, c.code) << c.says;
    EXPECT_TRUE(Says(r, c.says)) << c.says << " / " << r.report.error;
  }
}

TEST(DxfHostile, BinaryFileCutInsideADouble) {
  DxfDoc d;
  DxfWriteHead(&d, DxfFileSpec{});
  d.Section("ENTITIES").Append(Line(0, 0, 5, 5)).End().Eof();
  std::string bin = d.Binary(false);
  const size_t cut = bin.rfind(std::string("\x0b\x00", 2));  // group 11, the line's second point
  ASSERT_NE(cut, std::string::npos);
  dxftest::Converted r = Convert(bin.substr(0, cut + 2 + 5));
  EXPECT_EQ(r.code, kDxfMalformed);
  EXPECT_TRUE(Says(r, "offset " + std::to_string(cut + 2)));
  EXPECT_TRUE(Says(r, "double"));
}

TEST(DxfHostile, CountsThatLieAreWarnedAndTheDataPresentIsUsed) {
  DxfDoc e;
  e.Entity("LWPOLYLINE").I(90, 2147483647).I(70, 0).D(10, 0).D(20, 0).D(10, 10).D(20, 0).D(10, 10).D(20, 10);
  e.Entity("HATCH").P(10, 0, 0, 0).S(2, "SOLID").I(70, 1).I(71, 0).I(91, 1000000000);
  e.I(92, 2).I(72, 0).I(73, 1).I(93, 3).D(10, 20).D(20, 0).D(10, 30).D(20, 0).D(10, 30).D(20, 10).I(97, 0);
  e.I(75, 0).I(76, 1).I(98, 0);
  dxftest::Converted r = Convert(DxfFileText(e));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  ASSERT_EQ(r.elements.size(), 2u);
  EXPECT_EQ(r.elements[0], "kind 6 (face polyline) layer 1 coord 1 attr 1: face 0 points (0 0) (10 0) (10 10)");
  EXPECT_NE(r.elements[1].find("kind 16"), std::string::npos);
  EXPECT_TRUE(Says(r, "vertex count disagrees"));
  EXPECT_TRUE(Says(r, "loop count disagrees"));
}

TEST(DxfHostile, DeepAndCircularBlocksAreSkipped) {
  // Ten thousand blocks each inserting the one before.
  DxfDoc blocks;
  blocks.S(0, "BLOCK").S(8, "0").S(2, "B0").I(70, 0).P(10, 0, 0, 0).Append(Line(0, 0, 1, 0)).S(0, "ENDBLK");
  for (int i = 1; i < 10000; ++i) {
    blocks.S(0, "BLOCK").S(8, "0").S(2, "B" + std::to_string(i)).I(70, 0).P(10, 0, 0, 0);
    blocks.S(0, "INSERT").S(8, "0").S(2, "B" + std::to_string(i - 1)).P(10, 0, 0, 0).S(0, "ENDBLK");
  }
  blocks.S(0, "BLOCK").S(8, "0").S(2, "SELF").I(70, 0).P(10, 0, 0, 0).Append(Line(0, 0, 2, 0));
  blocks.S(0, "INSERT").S(8, "0").S(2, "SELF").P(10, 5, 0, 0).S(0, "ENDBLK");
  blocks.S(0, "BLOCK").S(8, "0").S(2, "P").I(70, 0).P(10, 0, 0, 0).Append(Line(0, 0, 3, 0));
  blocks.S(0, "INSERT").S(8, "0").S(2, "Q").P(10, 0, 1, 0).S(0, "ENDBLK");
  blocks.S(0, "BLOCK").S(8, "0").S(2, "Q").I(70, 0).P(10, 0, 0, 0).Append(Line(0, 0, 4, 0));
  blocks.S(0, "INSERT").S(8, "0").S(2, "P").P(10, 0, 1, 0).S(0, "ENDBLK");
  DxfDoc e;
  e.S(0, "INSERT").S(8, "0").S(2, "B9999").P(10, 0, 0, 0);
  e.S(0, "INSERT").S(8, "0").S(2, "B10").P(10, 0, 10, 0);
  e.S(0, "INSERT").S(8, "0").S(2, "SELF").P(10, 0, 20, 0);
  e.S(0, "INSERT").S(8, "0").S(2, "P").P(10, 0, 30, 0);
  dxftest::Converted r = Convert(DxfFileText(e, blocks));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  EXPECT_TRUE(Says(r, "deeper than 64"));
  EXPECT_TRUE(Says(r, "\"SELF\" inserts itself"));
  EXPECT_TRUE(Says(r, "\"P\" inserts itself"));
  // B10's line, SELF's line once, P's and Q's lines once each.
  EXPECT_EQ(r.elements.size(), 4u) << dxftest::Joined(r.elements);
}

TEST(DxfHostile, AHugeMinsertExceedsTheLimitWithoutExpanding) {
  DxfDoc blocks;
  blocks.S(0, "BLOCK").S(8, "0").S(2, "DOT").I(70, 0).P(10, 0, 0, 0).Append(Line(0, 0, 1, 0)).S(0, "ENDBLK");
  DxfDoc e;
  e.S(0, "MINSERT").S(8, "0").S(2, "DOT").P(10, 0, 0, 0).I(70, 32767).I(71, 32767).D(44, 2).D(45, 2);
  dxftest::Converted r = Convert(DxfFileText(e, blocks));
  EXPECT_EQ(r.code, kDxfLimit);
  EXPECT_TRUE(Says(r, "more than 5000000 elements"));
}

// Angles and parameters no drawing holds: the entity is skipped with a
// warning, the rest converts (reducing 1e20 by whole turns never ended).
TEST(DxfHostile, AbsurdAnglesSkipTheirEntity) {
  struct Case {
    const char* what;
    DxfDoc entity;
  } cases[] = {
      {"ARC", DxfDoc()}, {"ARC", DxfDoc()}, {"ELLIPSE", DxfDoc()}, {"ELLIPSE", DxfDoc()}, {"HATCH", DxfDoc()},
  };
  cases[0].entity.Entity("ARC").P(10, 0, 0, 0).D(40, 5).D(50, 1e20).D(51, 90);
  cases[1].entity.Entity("ARC").P(10, 0, 0, 0).D(40, 5).D(50, 0).D(51, -1e300);
  cases[2].entity.Entity("ELLIPSE").P(10, 0, 0, 0).P(11, 5, 0, 0).D(40, 0.5).D(41, 1e20).D(42, 1);
  cases[3].entity.Entity("ELLIPSE").P(10, 0, 0, 0).P(11, 5, 0, 0).D(40, 0.5).D(41, 0).D(42, 7e9);
  DxfDoc& h = cases[4].entity;
  h.Entity("HATCH").P(10, 0, 0, 0).S(2, "SOLID").I(70, 1).I(71, 0).I(91, 1);
  h.I(92, 1).I(93, 2).I(72, 1).P(10, 0, 0).P(11, 5, 0).I(72, 2).P(10, 2.5, 0).D(40, 2.5).D(50, 1e20).D(51, 180);
  h.I(73, 1).I(97, 0).I(75, 0).I(76, 1).I(98, 0);
  for (Case& c : cases) {
    DxfDoc e = Line(0, 0, 10, 10);
    e.Append(c.entity);
    dxftest::Converted r = Convert(DxfFileText(e));
    ASSERT_EQ(r.code, kDxfDone) << c.what << ": " << r.report.error;
    EXPECT_EQ(r.elements.size(), 1u) << c.what << ": " << dxftest::Joined(r.elements);
    EXPECT_TRUE(Says(r, std::string("a ") + c.what + " with a")) << c.what;
    EXPECT_TRUE(Says(r, "more than a million turns")) << c.what;
  }
  // Angles of many turns that a drawing may hold still draw, reduced by remainder.
  DxfDoc e;
  e.Entity("ARC").P(10, 0, 0, 0).D(40, 5).D(50, 360.0 * 1000 + 90).D(51, 180);
  dxftest::Converted r = Convert(DxfFileText(e));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  ASSERT_EQ(r.elements.size(), 1u);
  EXPECT_EQ(r.elements[0].rfind("kind 3", 0), 0u) << r.elements[0];
}

// Ten inserts of the next block at each of eight levels: 10^8 lines. The
// tree is counted before anything expands and refused at once (expanding to
// the cap took half a minute and a gigabyte).
TEST(DxfHostile, AnInsertTreePastTheCapIsRefusedBeforeExpanding) {
  DxfDoc blocks;
  blocks.S(0, "BLOCK").S(8, "0").S(2, "L8").I(70, 0).P(10, 0, 0, 0).Append(Line(0, 0, 1, 0)).S(0, "ENDBLK");
  for (int level = 7; level >= 1; --level) {
    blocks.S(0, "BLOCK").S(8, "0").S(2, "L" + std::to_string(level)).I(70, 0).P(10, 0, 0, 0);
    for (int i = 0; i < 10; ++i)
      blocks.S(0, "INSERT").S(8, "0").S(2, "L" + std::to_string(level + 1)).P(10, i, level, 0);
    blocks.S(0, "ENDBLK");
  }
  DxfDoc e;
  for (int i = 0; i < 10; ++i) e.S(0, "INSERT").S(8, "0").S(2, "L1").P(10, 0, i * 100, 0);
  dxftest::Converted r = Convert(DxfFileText(e, blocks));
  EXPECT_EQ(r.code, kDxfLimit);
  EXPECT_TRUE(Says(r, "an insert of block \"L1\" would draw about 10000000 elements")) << r.report.error;
  // Under the cap the same kind of tree converts whole.
  DxfConvertOptions opt;
  opt.max_elements = 100;
  DxfDoc small;
  small.S(0, "INSERT").S(8, "0").S(2, "L7").P(10, 0, 0, 0);
  dxftest::Converted s = Convert(DxfFileText(small, blocks), opt);
  ASSERT_EQ(s.code, kDxfDone) << s.report.error;
  EXPECT_EQ(s.elements.size(), 10u);
}

// The same tree ending in an empty or an undefined block draws nothing, but
// walking its 10^9 inserts took minutes: the walk counts against the cap too.
TEST(DxfHostile, AnInsertTreeOfEmptyBlocksIsRefusedBeforeWalking) {
  for (const char* leaf : {"EMPTY", "UNDEFINED"}) {
    DxfDoc blocks;
    blocks.S(0, "BLOCK").S(8, "0").S(2, "EMPTY").I(70, 0).P(10, 0, 0, 0).S(0, "ENDBLK");
    for (int level = 8; level >= 1; --level) {
      blocks.S(0, "BLOCK").S(8, "0").S(2, "L" + std::to_string(level)).I(70, 0).P(10, 0, 0, 0);
      const std::string inner = level == 8 ? std::string(leaf) : "L" + std::to_string(level + 1);
      for (int i = 0; i < 10; ++i) blocks.S(0, "INSERT").S(8, "0").S(2, inner).P(10, i, level, 0);
      blocks.S(0, "ENDBLK");
    }
    DxfDoc e = Line(0, 0, 10, 10);
    for (int i = 0; i < 10; ++i) e.S(0, "INSERT").S(8, "0").S(2, "L1").P(10, 0, i * 100, 0);
    dxftest::Converted r = Convert(DxfFileText(e, blocks));
    EXPECT_EQ(r.code, kDxfLimit) << leaf;
    EXPECT_TRUE(Says(r, "would walk about")) << leaf << ": " << r.report.error;
    // A small tree of the kind converts, drawing what the drawing itself holds.
    DxfDoc small = Line(0, 0, 10, 10);
    small.S(0, "INSERT").S(8, "0").S(2, "L6").P(10, 0, 0, 0).I(70, 1000).I(71, 1000);
    dxftest::Converted s = Convert(DxfFileText(small, blocks));
    ASSERT_EQ(s.code, kDxfDone) << leaf << ": " << s.report.error;
    EXPECT_EQ(s.elements.size(), 1u) << leaf;
  }
}

// A leaf block of entities that draw nothing (kinds the converter skips,
// viewports, lines on a layer that is off) inserted a hundred times in each
// of a hundred inserts: walking them took a minute at full size (2,000 in
// the leaf, 1,000 x 1,000 inserts) though nothing was drawn. Every entity
// walked counts against the cap, so the file is refused in words; a tree
// of the kind within the cap converts.
TEST(DxfHostile, AnInsertTreeOfEntitiesThatDrawNothingIsRefusedBeforeWalking) {
  struct Case {
    const char* what;
    const char* kinds[2];
    const char* layer;
  } cases[] = {
      {"skipped kinds", {"NO_SUCH_KIND", "VIEWPORT"}, "0"},
      {"lines on a layer that is off", {"LINE", "LINE"}, "OFF"},
  };
  DxfFileSpec spec;
  DxfLayerDef off;
  off.name = "OFF";
  off.color = -7;
  spec.layers = {off};
  DxfConvertOptions opt;
  opt.max_elements = 100000;
  for (const Case& c : cases) {
    DxfDoc blocks;
    blocks.S(0, "BLOCK").S(8, "0").S(2, "LEAF").I(70, 0).P(10, 0, 0, 0);
    for (int i = 0; i < 200; ++i)
      blocks.Entity(c.kinds[i % 2], c.layer).P(10, i, 0, 0).P(11, i, 1, 0);
    blocks.S(0, "ENDBLK");
    blocks.S(0, "BLOCK").S(8, "0").S(2, "MID").I(70, 0).P(10, 0, 0, 0);
    for (int i = 0; i < 100; ++i) blocks.S(0, "INSERT").S(8, "0").S(2, "LEAF").P(10, i, 0, 0);
    blocks.S(0, "ENDBLK");
    DxfDoc e = Line(0, 0, 10, 10);
    for (int i = 0; i < 100; ++i) e.S(0, "INSERT").S(8, "0").S(2, "MID").P(10, 0, i, 0);
    dxftest::Converted r = Convert(DxfFileText(e, blocks, spec), opt);
    EXPECT_EQ(r.code, kDxfLimit) << c.what << ": " << r.report.error;
    EXPECT_TRUE(Says(r, "more than 100000 elements; nothing is written")) << c.what << ": " << r.report.error;
    EXPECT_TRUE(Says(r, "the inserts of block \"MID\" would walk about")) << c.what;
    // Ten inserts of the middle block walk 200,000 entities: under a cap
    // that large the drawing converts, with its one line.
    DxfDoc few = Line(0, 0, 10, 10);
    for (int i = 0; i < 10; ++i) few.S(0, "INSERT").S(8, "0").S(2, "MID").P(10, 0, i, 0);
    DxfConvertOptions wide;
    wide.max_elements = 250000;
    dxftest::Converted s = Convert(DxfFileText(few, blocks, spec), wide);
    ASSERT_EQ(s.code, kDxfDone) << c.what << ": " << s.report.error;
    EXPECT_EQ(s.elements.size(), 1u) << c.what;
  }
}

// A polyline writes its vertices: a block of one polyline of a thousand
// vertices inserted as a 20 x 20 array writes 400,000 points in 400
// elements. Counted as one element each, such trees passed the cap (a
// 70 KB file of 6,000 vertices in a 2236 x 2236 array took minutes and
// gigabytes); counted by their vertices they are refused before anything
// expands, directly, through a nested block, and for the older POLYLINE
// whose vertices follow it as entities. The same trees within the cap convert.
TEST(DxfHostile, PolylineTreesCountByTheirVertices) {
  auto light = [] {
    DxfDoc d;
    d.Entity("LWPOLYLINE").I(90, 1000).I(70, 0);
    for (int i = 0; i < 1000; ++i) d.D(10, i).D(20, i % 2);
    return d;
  };
  auto heavy = [] {
    DxfDoc d;
    d.Entity("POLYLINE").I(66, 1).P(10, 0, 0, 0).I(70, 0);
    for (int i = 0; i < 1000; ++i) d.Entity("VERTEX").P(10, i, i % 2, 0);
    d.Entity("SEQEND");
    return d;
  };
  auto block = [](const std::string& name, const DxfDoc& body) {
    DxfDoc b;
    b.S(0, "BLOCK").S(8, "0").S(2, name).I(70, 0).P(10, 0, 0, 0).Append(body).S(0, "ENDBLK");
    return b;
  };
  auto array = [](const std::string& name, int n) {
    DxfDoc d;
    d.S(0, "INSERT").S(8, "0").S(2, name).P(10, 0, 0, 0).I(70, n).I(71, n).D(44, 2000).D(45, 5);
    return d;
  };
  struct Case {
    const char* what;
    DxfDoc blocks;
    const char* named;  // the block the refusal names
  } cases[] = {
      {"a light polyline", block("P", light()), "P"},
      {"an old polyline", block("P", heavy()), "P"},
      {"a nested block", block("P", light()).Append(block("OUTER", array("P", 1))), "OUTER"},
  };
  DxfConvertOptions opt;
  opt.max_elements = 100000;
  for (const Case& c : cases) {
    dxftest::Converted r = Convert(DxfFileText(array(c.named, 20), c.blocks), opt);
    EXPECT_EQ(r.code, kDxfLimit) << c.what << ": " << r.report.error;
    EXPECT_TRUE(Says(r, "more than 100000 elements; nothing is written")) << c.what << ": " << r.report.error;
    EXPECT_TRUE(Says(r, std::string("an insert of block \"") + c.named + "\" would draw about 400000 elements"))
        << c.what;
    // A 10 x 10 array writes 100,000 points: within the cap, a polyline a copy.
    dxftest::Converted s = Convert(DxfFileText(array(c.named, 10), c.blocks), opt);
    ASSERT_EQ(s.code, kDxfDone) << c.what << ": " << s.report.error;
    EXPECT_EQ(s.elements.size(), 100u) << c.what;
  }
}

// Seeded mutations of small fixtures: every outcome is a code and a message.
TEST(DxfHostile, MutationRounds) {
  DxfDoc blocks;
  blocks.S(0, "BLOCK").S(8, "0").S(2, "B").I(70, 0).P(10, 0, 0, 0).Append(Line(0, 0, 1, 0)).S(0, "ENDBLK");
  DxfDoc e = Line(0, 0, 10, 10);
  e.S(0, "INSERT").S(8, "0").S(2, "B").P(10, 5, 5, 0).D(41, 2).D(50, 30);
  e.Entity("LWPOLYLINE").I(90, 3).I(70, 1).D(10, 0).D(20, 0).D(42, 0.5).D(10, 10).D(20, 0).D(10, 10).D(20, 10);
  e.Entity("TEXT").P(10, 1, 1, 0).D(40, 2.5).S(1, "AB%%c\\U+8868");
  e.Entity("MTEXT").P(10, 1, 5, 0).D(40, 2.5).D(41, 20).S(1, "{\\H2x;A}\\PB \\S1/2;");
  e.Entity("CIRCLE").P(10, 3, 3, 0).D(40, 2);
  e.Entity("HATCH").P(10, 0, 0, 0).S(2, "SOLID").I(70, 1).I(71, 0).I(91, 1);
  e.I(92, 1).I(93, 2).I(72, 1).P(10, 0, 0).P(11, 5, 0).I(72, 2).P(10, 2.5, 0).D(40, 2.5).D(50, 0).D(51, 180).I(73, 1);
  e.I(97, 0).I(75, 0).I(76, 1).I(98, 0);
  e.Entity("SPLINE").I(70, 8).I(71, 3).I(72, 8).I(73, 4).D(40, 0).D(40, 0).D(40, 0).D(40, 0).D(40, 1).D(40, 1).D(40, 1).D(40, 1);
  e.P(10, 0, 0, 0).P(10, 1, 2, 0).P(10, 3, 2, 0).P(10, 4, 0, 0);
  const std::string ascii = DxfFileText(e, blocks);
  DxfDoc whole;
  DxfWriteHead(&whole, DxfFileSpec{});
  whole.Section("BLOCKS").Append(blocks).End().Section("ENTITIES").Append(e).End().Eof();
  const std::string fixtures[] = {ascii, whole.Binary(true), whole.Binary(false)};
  ASSERT_EQ(Convert(ascii).code, kDxfDone) << Convert(ascii).report.error;
  std::mt19937 rng(20240613);
  int converted = 0, refused = 0;
  for (const std::string& base : fixtures) {
    for (int round = 0; round < 150; ++round) {
      std::string m = base;
      const int edits = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < edits && !m.empty(); ++k) {
        size_t at = rng() % m.size();
        switch (rng() % 5) {
          case 0: m[at] = static_cast<char>(rng()); break;                          // a byte changed
          case 1: m.erase(at, 1 + rng() % 16); break;                               // bytes lost
          case 2: m.insert(at, m.substr(rng() % m.size(), 1 + rng() % 32)); break;  // bytes repeated
          case 3: m.resize(at); break;                                              // cut short
          case 4: m.insert(at, rng() % 2 ? "-1e300" : rng() % 2 ? "2147483647" : "1e20"); break;  // extreme numbers
        }
      }
      dxftest::Converted r = Convert(m);
      if (r.code == kDxfDone) {
        ++converted;
      } else {
        ++refused;
        EXPECT_FALSE(r.report.error.empty()) << "code " << r.code;
      }
    }
  }
  EXPECT_GT(converted, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace

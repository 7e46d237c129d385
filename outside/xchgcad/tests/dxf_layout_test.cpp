// Layouts: their paper-space entities on their own paper, and the model seen
// through each viewport but the overall one, clipped to it.
#include <gtest/gtest.h>

#include <string>

#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"

namespace {

// A layout "Sheet" (limits 0,0 to 420,297) with the overall viewport and one
// of centre (210, 148.5), 200 x 100, showing the model around (50, 0) at 2:1
// with layer "HID" frozen; `model` is the model space.
std::string LayoutFile(const DxfDoc& model, bool with_model_lines = true) {
  // LayoutFile writes a whole DXF file: the paper-space block record 1B points at layout object
  // 1E, the layout points back at 1B, and the two viewports and the paper line are owned by 1B
  // through group 330 and marked as paper space with 67 = 1.
  DxfDoc d;
  d.Section("HEADER").S(9, "$ACADVER").S(1, "AC1015").S(9, "$INSUNITS").I(70, 4).End();
  d.Section("TABLES");
  d.S(0, "TABLE").S(2, "LAYER").I(70, 2);
  d.S(0, "LAYER").S(5, "2A").S(2, "0").I(70, 0).I(62, 7).S(6, "CONTINUOUS");
  d.S(0, "LAYER").S(5, "2B").S(2, "HID").I(70, 0).I(62, 1).S(6, "CONTINUOUS");
  d.S(0, "ENDTAB");
  d.S(0, "TABLE").S(2, "BLOCK_RECORD").I(70, 2);
  d.S(0, "BLOCK_RECORD").S(5, "1F").S(2, "*Model_Space").S(340, "22");
  d.S(0, "BLOCK_RECORD").S(5, "1B").S(2, "*Paper_Space").S(340, "1E");
  d.S(0, "ENDTAB").End();
  d.Section("BLOCKS");
  d.S(0, "BLOCK").S(5, "20").S(330, "1F").S(8, "0").S(2, "*Model_Space").I(70, 0).P(10, 0, 0, 0).S(0, "ENDBLK");
  d.S(0, "BLOCK").S(5, "1C").S(330, "1B").S(8, "0").S(2, "*Paper_Space").I(70, 0).P(10, 0, 0, 0).S(0, "ENDBLK");
  d.End();
  d.Section("ENTITIES");
  // Viewport 40 has id 1 and covers the whole 420 x 297 sheet; it is the overall viewport, so no
  // model is drawn through it.
  d.S(0, "VIEWPORT").S(5, "40").S(330, "1B").S(8, "0").I(67, 1).P(10, 210, 148.5, 0).D(40, 420).D(41, 297);
  d.I(68, 1).I(69, 1).P(12, 210, 148.5).D(45, 297);
  // Viewport 41 is 200 x 100 on paper with a view height of 50 in the model, which gives a scale
  // of 100 / 50 = 2 around the model point (50, 0). Group 341 names layer handle 2B, so "HID" is
  // frozen in this viewport only.
  d.S(0, "VIEWPORT").S(5, "41").S(330, "1B").S(8, "0").I(67, 1).P(10, 210, 148.5, 0).D(40, 200).D(41, 100);
  d.I(68, 2).I(69, 2).P(12, 50, 0).D(45, 50).D(51, 0).S(341, "2B");
  // This paper-space line is expected in the output at its own coordinates, from 0 0 to 10 0.
  d.S(0, "LINE").S(5, "42").S(330, "1B").S(8, "0").I(67, 1).P(10, 0, 0, 0).P(11, 10, 0, 0);
  // Model entities carry no 67 group, so they land in model space even though they sit in the same
  // ENTITIES section.
  if (with_model_lines) d.Append(model);
  d.End();
  d.Section("OBJECTS");
  d.S(0, "DICTIONARY").S(5, "C").S(330, "0").S(100, "AcDbDictionary").S(3, "ACAD_LAYOUT").S(350, "1A");
  d.S(0, "DICTIONARY").S(5, "1A").S(330, "C").S(100, "AcDbDictionary").S(3, "Sheet").S(350, "1E");
  // The layout object ties the name "Sheet" to block record 1B, and its limits 0,0 to 420,297
  // become the frame checked in the test.
  d.S(0, "LAYOUT").S(5, "1E").S(330, "1A").S(100, "AcDbPlotSettings").S(1, "").D(44, 297).D(45, 210).I(72, 1).I(73, 1);
  d.S(100, "AcDbLayout").S(1, "Sheet").I(70, 1).I(71, 1).P(10, 0, 0).P(11, 420, 297).S(330, "1B");
  d.End().Eof();
  return d.Ascii();
}

DxfDoc Model() {
  DxfDoc m;
  // Through viewport 41, paper x = 210 + (x - 50) * 2 and paper y = 148.5 + y * 2, so this line
  // maps to 110..310 at y 148.5.
  m.S(0, "LINE").S(5, "50").S(8, "0").P(10, 0, 0, 0).P(11, 100, 0, 0);
  // This line maps to x 70..350 at y 168.5 and is clipped to the viewport's x range 110..310.
  m.S(0, "LINE").S(5, "51").S(8, "0").P(10, -20, 10, 0).P(11, 120, 10, 0);
  // The circle lies inside the viewport but is on the frozen layer "HID", so it yields no element.
  m.S(0, "CIRCLE").S(5, "52").S(8, "HID").P(10, 50, 0, 0).D(40, 5);
  // (500, 500) maps to x 1110, far outside the viewport, so the text is clipped away.
  m.S(0, "TEXT").S(5, "53").S(8, "0").P(10, 500, 500, 0).D(40, 5).S(1, "FAR");
  return m;
}

TEST(DxfLayout, ViewportsShowTheModelClipped) {
  DxfConvertOptions o;
  o.layout = "Sheet";
  dxftest::Converted r = dxftest::Convert(LayoutFile(Model()), o);
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  EXPECT_EQ(dxftest::Joined(r.elements),
            "kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 10 0\n"
            "kind 2 (line) layer 1 coord 1 attr 1: from 110 148.5 to 310 148.5\n"
            "kind 2 (line) layer 1 coord 1 attr 1: from 110 168.5 to 310 168.5\n");
  // Only one frame is expected, taken from the layout limits and not from either viewport.
  EXPECT_EQ(dxftest::LinesStarting(r.dump, "frame "), std::vector<std::string>{"frame 0 0 420 297"});
  // Unknown layouts are a command-line error.
  o.layout = "Nope";
  // A layout name that is not in the file fails with the usage code rather than converting
  // anything.
  EXPECT_EQ(dxftest::Convert(LayoutFile(Model()), o).code, kDxfUsage);
}

TEST(DxfLayout, AnEmptyModelFallsBackToTheFirstLayout) {
  // With no model entities and no layout option, conversion uses the only layout, so just its
  // paper line remains, and a warning names that layout.
  dxftest::Converted r = dxftest::Convert(LayoutFile(DxfDoc(), false));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  EXPECT_EQ(dxftest::Joined(r.elements), "kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 10 0\n");
  bool warned = false;
  for (const std::string& w : r.report.warnings) warned = warned || w.find("layout \"Sheet\" is converted") != std::string::npos;
  EXPECT_TRUE(warned);
}

}  // namespace

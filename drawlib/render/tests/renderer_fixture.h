// A suite root for the renderer tests: a KANJI. stroke-font set of box
// glyphs, a pattern file and a font table; drawings written beside it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/font_table.h"
#include "drawlib/paint_writer.h"
#include "drawlib/render/renderer.h"
#include "drawlib/str_font_writer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "toolframe/dbcal.h"
#include "toolframe/db_display.h"
#include "toolframe/tests/temp_root.h"

namespace rendertest {

// Gives each test a fresh temporary root holding a fonts and a patterns directory, a stroke font,
// a pattern file and a font table, and saves drawings beside them.
class RendererRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    DbServe_SetStartWait(-1, 0);  // no manager: holds are refused
    // Drops any font table left loaded by an earlier test before this root's files are written.
    FontTbl_Free();
    char fonts[MAX_PATH] = "", patterns[MAX_PATH] = "";
    // The stroke font goes to the directory the settings report, while the pattern file and font
    // table are written under root_.dir() directly.
    VekIni_GetFontDir(fonts);
    VekIni_GetPPatternDir(patterns);
    std::filesystem::create_directories(root_.dir() + "/fonts");
    std::filesystem::create_directories(root_.dir() + "/patterns");
    if (with_fonts_) {
      // 400 copies of one box glyph record.
      ASSERT_TRUE(StrFontWrite_Kanji(fonts, std::vector<StrFontKanjiRecord>(400, StrFontEncode_KanjiBox())));
    }
    if (with_patterns_) {
      // Three patterns in order: density 50, a 30-degree hatch, density 100.
      ASSERT_TRUE(PPatternWrite_File((root_.dir() + "/patterns/PPATTERN.FIL").c_str(),
                                     {PPatternWrite_Density(50), PPatternWrite_Hatch(2, M_PI / 6, 2, 0.1),
                                      PPatternWrite_Density(100)}));
    }
    // Written in binary so the CRLF ending stays exactly as given.
    std::ofstream(root_.dir() + "/fonts/QUZFONTN.TXT", std::ios::binary)
        << "100 0 KANJI              ＭＳ ゴシック\r\n";
  }
  void TearDown() override {
    // Ends again until MonDraw_End returns false, so nothing a test left initialised carries over.
    while (MonDraw_End()) {
    }
    FontTbl_Free();
  }
  // A failed save is a non-fatal expectation carrying the error text; the path is returned either
  // way.
  std::string Save(const DrawDbDrawing& d, const std::string& name) {
    std::string path = root_.dir() + "/" + name;
    std::string error;
    EXPECT_TRUE(DrawDb_Save(path, d, &error)) << error;
    return path;
  }

  // Read in SetUp: a derived fixture that clears one beforehand gets no file of that kind.
  bool with_fonts_ = true;
  bool with_patterns_ = true;
  TempRoot root_;
};

// A new drawing with a frame of 100 x 100 and one attribute of each class.
struct SmallDrawing {
  DrawDbDrawing d;
  int16_t point, line, face, text, mark, arrow;
  SmallDrawing() {
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 100, 100);
    // Pen 1 red, pen 2 green.
    DrawDb_SetPen(&d, false, 1, 255, 0, 0, 0.25, 1, 1);
    DrawDb_SetPen(&d, false, 2, 0, 255, 0, 0.25, 2, 2);
    point = DrawDb_RegisterAttr(&d, kAttrPoint, 1, 0, nullptr);
    double pitches[3] = {0, 0, 0};
    line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
    face = DrawDb_RegisterAttr(&d, kAttrFace, 2, 3, nullptr);
    double h[3] = {5, 0, 0};
    text = DrawDb_RegisterAttr(&d, kAttrText, 2, 7, reinterpret_cast<uint8_t*>(h));
    mark = DrawDb_RegisterAttr(&d, kAttrMark, 1, 6, reinterpret_cast<uint8_t*>(h));
    double as[3] = {4, 0, 0};
    arrow = DrawDb_RegisterAttr(&d, kAttrArrow, 4, 3, reinterpret_cast<uint8_t*>(as));
  }
  int32_t Line(int16_t layer, double x1, double y1, double x2, double y2) {
    // Kind-2 record on coordinate system 1 using the registered line attribute.
    return DrawDb_Append(&d, DrawDbRecordBuilder(2, layer, 1, line).F64(x1).F64(y1).F64(x2).F64(y2).Bytes());
  }
};

}  // namespace rendertest

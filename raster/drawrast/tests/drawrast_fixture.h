// A suite root for DRAWRAST's tests in the process: box-glyph stroke fonts,
// a font table with one TrueType face, the pallet of machine 8651, a print
// sheet whose pens 1..15 print, a target bitmap header at 10,000 pixels a
// metre (1 mm is 1000 hundredths of a pixel) over 500 x 500 mm, which holds
// the test drawings whole (the stage leaves out what misses its target),
// and the parameter file.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drawlib/font_table.h"
#include "drawlib/str_font_writer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "raster/drawrast/drawrast.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/tests/scratch_root.h"

namespace drawrasttest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The records of a primitive file (after its four head lines), CR LF cut.
inline std::vector<std::string> Records(const std::string& text, std::vector<std::string>* head = nullptr) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "the file does not end with CR LF";
  if (lines.size() < 4) return {};
  if (head) head->assign(lines.begin(), lines.begin() + 4);
  return {lines.begin() + 4, lines.end()};
}

// The BMP file header and info header of a bottom-up image without pixels.
inline std::string BmpHeader(int width, int height, int bits, int32_t ppm) {
  std::string h(54, '\0');
  auto put16 = [&](int at, uint16_t v) { std::memcpy(&h[at], &v, 2); };
  auto put32 = [&](int at, int32_t v) { std::memcpy(&h[at], &v, 4); };
  h[0] = 'B';
  h[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  put16(26, 1);
  put16(28, uint16_t(bits));
  put32(38, ppm);
  put32(42, ppm);
  return h;
}

class DrawRastRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    FontTbl_Free();
    for (const char* sub : {"fonts", "sheets", "symbols", "work"}) std::filesystem::create_directories(Path(sub));
    char fonts[MAX_PATH] = "";
    VekIni_GetFontDir(fonts);
    ASSERT_TRUE(StrFontWrite_Kanji(fonts, std::vector<StrFontKanjiRecord>(400, StrFontEncode_KanjiBox())));
    WriteFile(Path("fonts/QUZFONTN.TXT"), "100 0 KANJI              ＭＳ ゴシック\r\n");
    std::string pallet;
    for (int i = 1; i <= 15; ++i)
      pallet += " " + std::to_string(i) + " " + std::to_string(i * 10) + " " + std::to_string(i * 10 + 1) + " " +
                std::to_string(i * 10 + 2) + "\r\n";
    WriteFile(Path("sheets/8651.RGB"), pallet);
    sheet_->machine_id = 8651;
    sheet_->pen_use_bits[0] = sheet_->pen_use_bits[1] = 0xFF;
    WriteFile(Path("work/target.bmp"), BmpHeader(5000, 5000, 24, 10000));
    param_.drawing = Path("work/d.drw");
    param_.sheet = Path("work/d.ps");
    param_.target = Path("work/target.bmp");
    param_.primitive = Path("work/d.prm");
  }
  void TearDown() override { FontTbl_Free(); }

  // Stroke fonts in which every character is a plus: none lacks its glyph,
  // so a text is all strokes (a character whose glyph is the box is set in
  // the TrueType fallback's face instead, in plain mode).
  void PlusFonts() {
    char fonts[MAX_PATH] = "";
    VekIni_GetFontDir(fonts);
    StrFontKanjiRecord plus;
    ASSERT_TRUE(StrFontEncode_Kanji({{{0.5, 0}, {0.5, 1}}, {{0, 0.5}, {1, 0.5}}}, &plus));
    ASSERT_TRUE(StrFontWrite_Kanji(fonts, std::vector<StrFontKanjiRecord>(9600, plus)));
  }

  std::string Path(const std::string& relative) const { return root_.dir() + "/" + relative; }

  // The parameter file's lines; `lines` cuts it short.
  struct Param {
    std::string drawing, sheet, pen_file, target;
    std::string number = "1", offset = "0.0000000000 0.0000000000", rect = "0 0 100 100", machine = "8651";
    std::string primitive, plain = "1";
  } param_;
  size_t param_lines_ = 10;
  std::string param_path_;  // another parameter file than the one written
  bool no_sheet_ = false;   // write no print sheet
  std::string WriteParam() {
    const size_t lines = param_lines_;
    const std::string all[] = {param_.drawing, param_.sheet,   param_.pen_file, param_.target, param_.number,
                               param_.offset,  param_.rect,    param_.machine,  param_.primitive, param_.plain};
    std::string text;
    for (size_t i = 0; i < lines && i < std::size(all); ++i) text += all[i] + "\r\n";
    WriteFile(Path("work/d.prn"), text);
    return param_path_.empty() ? Path("work/d.prn") : param_path_;
  }
  void SaveSheet() {
    WriteFile(param_.sheet, std::string(reinterpret_cast<const char*>(sheet_.get()), sizeof *sheet_));
  }
  void SaveDrawing(const DrawDbDrawing& d) {
    std::string error;
    ASSERT_TRUE(DrawDb_Save(param_.drawing, d, &error)) << error;
  }
  // Runs the program's main in the process: its exit code; its standard
  // output into *out.
  int Run(std::string* out = nullptr, bool with_param = true) {
    if (!no_sheet_) SaveSheet();
    const std::string prm = WriteParam();
    std::string program = "drawrast";
    std::vector<char*> argv = {program.data()};
    std::string arg = prm;
    if (with_param) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = int(argv.size()) - 1;
    char** args = argv.data();
    testing::internal::CaptureStdout();
    const int rc = DrawRast_Run(argc, args);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return rc;
  }
  std::vector<std::string> Output(std::vector<std::string>* head = nullptr) {
    return Records(ReadFile(param_.primitive), head);
  }

  tftest::ScratchRoot root_{"vek-drawrast-test"};
  std::unique_ptr<VekPrintCondition> sheet_ = std::make_unique<VekPrintCondition>();
};

// A drawing with a frame of 100 x 100 and pens 1..3 registered.
struct Drawing {
  DrawDbDrawing d;
  Drawing() {
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 100, 100);
  }
  int16_t Line(int16_t pen, int16_t type, double p1 = 0, double p2 = 0, double p3 = 0) {
    double pitches[3] = {p1, p2, p3};
    return DrawDb_RegisterAttr(&d, kAttrLine, pen, type, reinterpret_cast<uint8_t*>(pitches));
  }
  int16_t Text(int16_t pen, int16_t font, double size) {
    double h[3] = {size, 0, 0};
    return DrawDb_RegisterAttr(&d, kAttrText, pen, font, reinterpret_cast<uint8_t*>(h));
  }
  int16_t Attr(DrawDbAttrClass cls, int16_t v1, int16_t v2, double size = 0) {
    double h[3] = {size, 0, 0};
    return DrawDb_RegisterAttr(&d, cls, v1, v2, reinterpret_cast<uint8_t*>(h));
  }
  void Add(const DrawDbRecordBuilder& r) { DrawDb_Append(&d, r.Bytes()); }
};

}  // namespace drawrasttest

/*
 * Pins the stage parameter files byte for byte. Each writer's output is compared with golden CR LF
 * text and, where a reader exists, read back into an equal struct. Further tests cover the
 * material line's comma splitting and its limits, and the writers' refusal of a comma in a text
 * field or a bad rotation code, with no file left behind. They also check the controller reader's
 * defaults for missing or non-positive lines and the paste reader's refusal of files whose lines
 * do not fit their fields. Each test works under the fixture's scratch directory.
 */
#include "raster/params/stage_params.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/scratch_root.h"

namespace {

class StageParams : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return root_.dir() + "/" + name; }
  static std::string Read(const std::string& path) { return progrun::ReadFile(path); }
  // Binary mode keeps the given line ends as they are, so a test can hand a reader LF-only text or
  // a last line with no line end.
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  tftest::ScratchRoot root_{"vek-rastprm-test"};
};

// Fields 2 to 8 differ from their defaults, so a field lost or swapped in a round trip changes the
// struct; field 1 is the caller's, as its meaning depends on the file.
RastPrmMaterial Material(long lead) {
  RastPrmMaterial m;
  m.lead = lead;
  m.name = "8651-400-3";
  m.numbered = 1;
  m.scanProfile = "SCANA";
  m.flag1601 = 1;
  m.code1602 = 2;
  m.code1603 = 3;
  m.materialIni = "C:\\TMP\\V12.MI1";
  return m;
}
// Fields 2 to 9 as the writers spell them, ", " between fields; each golden text puts its own
// field 1 in front.
constexpr const char* kMaterialLine = "8651-400-3, 1, SCANA, 1, 2, 3, C:\\TMP\\V12.MI1, 0\r\n";

// Writes the struct, compares the bytes with the golden text and reads it
// back into an equal struct.
template <class S>
void RoundTrip(const std::string& path, const S& value, const std::string& golden,
               bool (*write)(const char*, const S&, std::string*), bool (*read)(const char*, S*, std::string*)) {
  std::string why;
  ASSERT_TRUE(write(path.c_str(), value, &why)) << why;
  EXPECT_EQ(progrun::ReadFile(path), golden);
  S back;
  ASSERT_TRUE(read(path.c_str(), &back, &why)) << why;
  EXPECT_TRUE(back == value);
}

TEST_F(StageParams, EveryFileWritesItsGoldenLinesAndReadsBackEqual) {
  // Four lines in this order: record path, sheet path, pass, thread.
  RastPrmControl control{"C:\\TMP\\8651.REC", "C:\\SHEETS\\A.PSF", 3, 2};
  RoundTrip(Path("ctl.prm"), control, "C:\\TMP\\8651.REC\r\nC:\\SHEETS\\A.PSF\r\n3\r\n2\r\n",
            &RastPrm_WriteControl, &RastPrm_ReadControl);

  // The pen property line stays empty when the sheet has none. DRAWRAST
  // reads this file with its own reader (its tests run it on these lines).
  RastPrmDrawRast draw{"C:\\DRW\\A.DRW", "C:\\SHEETS\\A.PSF", "", "C:\\TMP\\Target.BM1", 200,
                       -1.25, 0.5, 10, 20, 300, 400, 8651, "C:\\TMP\\P2.PRM", 1};
  std::string why;
  // Checked by bytes alone: the offsets share one line with ten decimals, and the four image
  // numbers share another.
  ASSERT_TRUE(RastPrm_WriteDrawRast(Path("draw.prm").c_str(), draw, &why)) << why;
  EXPECT_EQ(Read(Path("draw.prm")),
            "C:\\DRW\\A.DRW\r\nC:\\SHEETS\\A.PSF\r\n\r\nC:\\TMP\\Target.BM1\r\n200\r\n"
            "-1.2500000000 0.5000000000\r\n10 20 300 400\r\n8651\r\nC:\\TMP\\P2.PRM\r\n1\r\n");

  RastPrmPasteImg paste;
  paste.targetPath = "C:\\TMP\\Target.BM1";
  paste.positionX = 12;
  paste.positionY = -3;
  paste.imagePath = "C:\\IMG\\PHOTO.BMP";
  paste.clipStartX = 1;
  paste.clipStartY = 2;
  paste.clipEndX = 99;
  paste.clipEndY = 49;
  paste.scaleX = 0.5;
  paste.scaleY = 1.0 / 3;
  paste.inkRed = 10;
  paste.inkGreen = 20;
  paste.inkBlue = 30;
  paste.machineId = 8651;
  paste.gamma = 2;
  paste.hue = -30;
  paste.saturation = 20;
  paste.brightness = 5;
  paste.channels = 7;
  paste.material = Material(1);
  // The struct compared is the rounded one: scales go out with ten decimals, so 1/3 comes back as
  // 0.3333333333 and would not equal the original. Gamma goes out with six decimals (2.000000).
  RastPrmPasteImg pasteRounded = paste;
  pasteRounded.scaleY = 0.3333333333;  // what "%.10lf" keeps
  // Thirteen lines; the eighth is the metafile flag 0 and the ninth the default transparent white
  // 255 255 255.
  RoundTrip(Path("paste.prm"), pasteRounded,
            "C:\\TMP\\Target.BM1\r\n12 -3\r\nC:\\IMG\\PHOTO.BMP\r\n1 2\r\n99 49\r\n"
            "0.5000000000 0.3333333333\r\n10 20 30\r\n0\r\n255 255 255\r\n8651\r\n2.000000\r\n"
            "-30 20 5 7\r\n1, " + std::string(kMaterialLine),
            &RastPrm_WritePasteImg, &RastPrm_ReadPasteImg);

  RastPrmFontDib font{"C:\\TMP\\Target.BM1", 100, 200, Material(0)};
  font.material.scanProfile = "DUMMY";
  // As in the paste file, the material line carries its field 1 (here 0) in front of fields 2 to
  // 9.
  RoundTrip(Path("font.prm"), font,
            "C:\\TMP\\Target.BM1\r\n100 200\r\n0, 8651-400-3, 1, DUMMY, 1, 2, 3, C:\\TMP\\V12.MI1, 0\r\n",
            &RastPrm_WriteFontDib, &RastPrm_ReadFontDib);

  RastPrmDib2Rtl rtl;
  rtl.targetPath = "C:\\TMP\\Target.BM1";
  rtl.rtlPath = "C:\\TMP\\Target.RT1";
  rtl.positionX = 110;
  rtl.positionY = 220;
  rtl.rotation = 2;
  rtl.scaleX = 1.5;
  rtl.scaleY = 0.25;
  rtl.machineId = 8651;
  rtl.colourMode = 2;
  // Field 1 here is the device resolution, 15748 pixels per metre.
  rtl.material = Material(15748);
  rtl.areaLeft = 10;
  rtl.areaBottom = 10;
  rtl.areaRight = 89;
  rtl.areaTop = 39;
  rtl.cmyk = 1;
  rtl.firstPass = 1;
  RoundTrip(Path("rtl.prm"), rtl,
            "C:\\TMP\\Target.BM1\r\nC:\\TMP\\Target.RT1\r\n110 220\r\n2\r\n1.500000 0.250000\r\n0 0 0\r\n0\r\n"
            "8651\r\n2\r\n15748, " + std::string(kMaterialLine) + "1 10 10 89 39\r\n1\r\n1 0\r\n",
            &RastPrm_WriteDib2Rtl, &RastPrm_ReadDib2Rtl);

  RastPrmDib2Cmyk cmyk;
  cmyk.sourcePath = "C:\\TMP\\V1.SRC";
  cmyk.endX = 639;
  cmyk.endY = 479;
  cmyk.outputPath = "C:\\TMP\\V2.CMY";
  cmyk.outputResolution = 15748;
  cmyk.material = Material(0);
  // Field 1 of the material is dropped, and the other fields go one per line, except that the
  // numbered flag and the profile share the line "1 SCANA"; start 0 0 comes from the defaults.
  RoundTrip(Path("cmyk.prm"), cmyk,
            "C:\\TMP\\V1.SRC\r\n0 0\r\n639 479\r\nC:\\TMP\\V2.CMY\r\n15748\r\n1\r\n8651-400-3\r\n1 SCANA\r\n"
            "1\r\n2\r\n3\r\nC:\\TMP\\V12.MI1\r\n0\r\n",
            &RastPrm_WriteDib2Cmyk, &RastPrm_ReadDib2Cmyk);
}

TEST_F(StageParams, MaterialLineIsReadByItsCommasWhateverTheBlanks) {
  RastPrmMaterial m;
  std::string why;
  // Spaces and tabs round any field, and none after a comma, still give the same material as the
  // written form.
  ASSERT_TRUE(RastPrm_ParseMaterial(" 1 ,8651-400-3,  1,\tSCANA ,1,2 ,3,  C:\\TMP\\V12.MI1,0 ", &m, &why)) << why;
  EXPECT_TRUE(m == Material(1));

  const char* bad[] = {
      "1, 8651-400-3, 1, SCANA, 1, 2, 3, C:\\TMP\\V12.MI1",        // eight fields
      "1, 8651-400-3, 1, SCANA, 1, 2, 3, C:\\A,B\\V12.MI1, 0",     // ten: a comma in the path
      "1, 8651-400-3, x, SCANA, 1, 2, 3, C:\\TMP\\V12.MI1, 0",     // a text where a number goes
      "1, 8651-400-3, , SCANA, 1, 2, 3, C:\\TMP\\V12.MI1, 0",      // an empty number
  };
  for (const char* line : bad) EXPECT_FALSE(RastPrm_ParseMaterial(line, &m, nullptr)) << line;
  // 21 bytes of other fields, the 1000-byte path and ", 0" make 1024 bytes, over the 1000-byte
  // limit.
  EXPECT_FALSE(RastPrm_ParseMaterial("1, a, 1, b, 1, 2, 3, " + std::string(1000, 'p') + ", 0", &m, nullptr));
}

TEST_F(StageParams, CommaInATextFieldIsRefusedByNameAndNoFileIsWritten) {
  const struct {
    std::function<void(RastPrmMaterial&)> spoil;
    const char* field;
  } cases[] = {
      {[](RastPrmMaterial& m) { m.name = "86,51"; }, "field 2"},
      {[](RastPrmMaterial& m) { m.scanProfile = "S,1"; }, "field 4"},
      {[](RastPrmMaterial& m) { m.materialIni = "C:\\A,B\\V.MI1"; }, "field 8"},
  };
  // Each case spoils one text field. The reason must name that field's number, and no file may
  // exist, so the check comes before the file is opened.
  for (const auto& c : cases) {
    RastPrmPasteImg paste;
    paste.material = Material(0);
    c.spoil(paste.material);
    std::string why;
    EXPECT_FALSE(RastPrm_WritePasteImg(Path("p.prm").c_str(), paste, &why));
    EXPECT_NE(why.find(c.field), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(Path("p.prm")));
  }
}

TEST_F(StageParams, RtlPositionFollowsTheRotationWithMargins) {
  RastPrmRtlPlacement p;
  p.resolutionX = 15748;  // 400 dpi
  p.resolutionY = 11811;  // 300 dpi
  p.placeX = 10;          // g = trunc(157.48 + 0.5) = 157
  p.placeY = 20;          // h = trunc(236.22 + 0.5) = 236
  p.originX = 100;
  p.originY = 50;
  p.width = 300;
  p.height = 200;
  p.marginX = 10;
  p.marginY = 4;
  p.scaleX = 1.5;
  p.scaleY = 0.5;
  const struct {
    long rotation, x, y;
  } cases[] = {
      // x = trunc(sx mx + x0), y = trunc(my sy + trunc(y0))
      {1, 15 + 307, 2 + 261},  // x0 = trunc(150 + 157), y0 = 25 + 236
      {2, 15 + 32, 2 + 386},   // x0 = trunc(157 - 125), y0 = 150 + 236
      {3, 15 - 443, 2 + 111},  // x0 = trunc(157 - 600), y0 = 236 - 125
      {4, 15 + 182, 2 - 364},  // x0 = trunc(25 + 157), y0 = 236 - 600
  };
  for (const auto& c : cases) {
    long x = 0, y = 0;
    ASSERT_TRUE(RastPrm_RtlPosition(c.rotation, p, &x, &y));
    EXPECT_EQ(x, c.x) << c.rotation;
    EXPECT_EQ(y, c.y) << c.rotation;
  }
  // Codes 0 and 5 lie just outside the accepted 1 to 4.
  long x, y;
  EXPECT_FALSE(RastPrm_RtlPosition(5, p, &x, &y));
  EXPECT_FALSE(RastPrm_RtlPosition(0, p, &x, &y));

  RastPrmDib2Rtl rtl;
  rtl.rotation = 5;
  std::string why;
  // The writer applies the same rotation rule, names it in its reason and leaves no file.
  EXPECT_FALSE(RastPrm_WriteDib2Rtl(Path("r.prm").c_str(), rtl, &why));
  EXPECT_NE(why.find("rotation"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Path("r.prm")));
}

TEST_F(StageParams, ControllerFileKeepsItsDefaultsForMissingLines) {
  const struct {
    const char* text;
    RastPrmControl want;
  } cases[] = {
      {"C:\\R.REC\nC:\\S.PSF\n", {"C:\\R.REC", "C:\\S.PSF", 999999, 1}},
      {"C:\\R.REC\r\n\r\n5\r\n", {"C:\\R.REC", "", 5, 1}},  // empty sheet: the clean-up run
      {"C:\\R.REC\nC:\\S.PSF\n-1\n0\n", {"C:\\R.REC", "C:\\S.PSF", -1, 1}},
      {"C:\\R.REC\nC:\\S.PSF\n2\n-3", {"C:\\R.REC", "C:\\S.PSF", 2, 1}},
      {"C:\\R.REC\nC:\\S.PSF\n4\n3", {"C:\\R.REC", "C:\\S.PSF", 4, 3}},  // no last line end
  };
  // The cases cover LF-only text, a missing third or fourth line, and threads of 0 and -3 turned
  // into 1 while a pass of -1 is kept. They also cover a last line with no line end.
  for (const auto& c : cases) {
    Write(Path("c.prm"), c.text);
    RastPrmControl got;
    ASSERT_TRUE(RastPrm_ReadControl(Path("c.prm").c_str(), &got, nullptr)) << c.text;
    EXPECT_TRUE(got == c.want) << c.text << " -> " << got.pass << " " << got.thread;
  }
  RastPrmControl got;
  std::string why;
  // A file that cannot be opened fails, and the reason names its path.
  EXPECT_FALSE(RastPrm_ReadControl(Path("missing.prm").c_str(), &got, &why));
  EXPECT_NE(why.find("missing.prm"), std::string::npos);
}

TEST_F(StageParams, PasteFileThatDoesNotFitItsFieldsIsUnreadable) {
  RastPrmPasteImg paste;
  paste.targetPath = "T.BMP";
  paste.imagePath = "I.BMP";
  paste.material = Material(0);
  // A file from the writer itself; every case below spoils one line of it, so each failure comes
  // from that line alone.
  ASSERT_TRUE(RastPrm_WritePasteImg(Path("good.prm").c_str(), paste, nullptr));
  const std::string good = Read(Path("good.prm"));
  // Skips index line ends and replaces the text up to the next '\r'; this works only because the
  // writer's output has CR LF ends.
  auto replaceLine = [&](int index, const std::string& line) {
    std::string text = good;
    size_t start = 0;
    for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    size_t end = text.find('\r', start);
    return text.replace(start, end - start, line);
  };
  const struct {
    std::string text;
    const char* what;
  } cases[] = {
      {replaceLine(0, std::string(260, 'T')), "a 260-byte target path"},
      {replaceLine(2, std::string(300, 'I')), "a 300-byte image path"},
      {replaceLine(12, "0, 8651-400-3, 1, DUMMY, 0, 0, 0, C:\\M.MI1"), "eight material fields"},
      {replaceLine(12, "0, a, 1, b, 0, 0, 0, " + std::string(990, 'm') + ", 0"), "a 1000-byte material line"},
      {replaceLine(5, "0.5"), "one scale"},
      {replaceLine(1, "1 2 3"), "three numbers for two"},
      {good.substr(0, good.rfind("0, 8651")), "no line 13"},
  };
  for (const auto& c : cases) {
    Write(Path("bad.prm"), c.text);
    RastPrmPasteImg got;
    std::string why;
    EXPECT_FALSE(RastPrm_ReadPasteImg(Path("bad.prm").c_str(), &got, &why)) << c.what;
    // Every read failure names the file in its reason.
    EXPECT_NE(why.find("bad.prm"), std::string::npos) << why;
  }
  // The longest path that fits, with LF line ends, is read.
  std::string fits = replaceLine(0, std::string(259, 'T'));
  std::string lf;
  for (char ch : fits)
    if (ch != '\r') lf += ch;
  Write(Path("lf.prm"), lf);
  RastPrmPasteImg got;
  std::string why;
  ASSERT_TRUE(RastPrm_ReadPasteImg(Path("lf.prm").c_str(), &got, &why)) << why;
  EXPECT_EQ(got.targetPath.size(), 259u);
}

}  // namespace

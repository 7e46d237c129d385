// pasteimg run as the image stage runs it: a parameter file in a fresh root,
// the target changed in place, the exit code and box read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/text.h"
#include "raster/params/stage_params.h"
#include "raster/rastimg/tests/rast_image_fixture.h"
#include "spooler/state/vek_state.h"

// Passed to each run, so the child program sees this process's environment.
extern char** environ;

namespace {

using namespace rastimgtest;
namespace fs = std::filesystem;

// A string that cannot be converted becomes "?", which makes the find checks fail.
std::string Utf8(const char* cp932) { return Kernel_Cp932ToUtf8(cp932).value_or("?"); }

class PasteImgIntegration : public RastImgFiles {
 protected:
  // Makes the directory for machine 8651, the id that Params gives every run.
  PasteImgIntegration() { fs::create_directories(Path("tmp/8651")); }
  // After every test, any file under tmp with one of these extensions fails the test.
  ~PasteImgIntegration() override {
    // No run leaves a temporary file of its own behind.
    for (const auto& e : fs::recursive_directory_iterator(Path("tmp"))) {
      const std::string ext = e.path().extension().string();
      EXPECT_TRUE(ext != ".IMG" && ext != ".SRC" && ext != ".CMY" && ext != ".PRM") << e.path();
    }
  }
  // Keeps every other field at its default, so each test sets only the clip, position, scale and
  // flags it needs.
  RastPrmPasteImg Params(const std::string& target, const std::string& image) {
    RastPrmPasteImg p;
    p.targetPath = target;
    p.imagePath = image;
    p.machineId = 8651;
    p.material.name = "8651-400-1";
    p.material.materialIni = Path("MI1");
    return p;
  }
  // Writes the parameters to p.prm and runs the program on that one argument from the fixture's
  // root.
  progrun::Outcome Run(const RastPrmPasteImg& p) {
    EXPECT_TRUE(RastPrm_WritePasteImg(Path("p.prm").c_str(), p, nullptr));
    return progrun::Run("pasteimg", {Path("p.prm")}, root_.dir(), environ);
  }
  // Used for argument-handling cases that need no parameter file, or a hand-edited one.
  progrun::Outcome Run(const std::vector<std::string>& args) {
    return progrun::Run("pasteimg", args, root_.dir(), environ);
  }
};

std::vector<std::vector<uint32_t>> Filled(int w, int h, uint32_t v) {
  return std::vector<std::vector<uint32_t>>(h, std::vector<uint32_t>(w, v));
}

TEST_F(PasteImgIntegration, OneToOnePutsTheClipAtThePosition) {
  WriteBmp(Path("t.bmp"), 24, {}, Filled(5, 4, kBlue));
  WriteBmp(Path("i.bmp"), 8, {kRed, kGrey, kWhite}, {{0, 1, 2}, {2, 1, 0}});
  RastPrmPasteImg p = Params(Path("t.bmp"), Path("i.bmp"));
  p.positionX = 2;
  p.positionY = 1;
  p.clipStartX = 1;
  p.clipEndX = 2;
  // The clip is x 1 to 2 and y 0 to 1. Image row 0 gives grey and white at target (2,1) and (3,1),
  // and row 1 gives grey and red on the next row.
  p.clipEndY = 1;
  const auto run = Run(p);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadBmp(Path("t.bmp")), (std::vector<std::vector<uint32_t>>{{kBlue, kBlue, kBlue, kBlue, kBlue},
                                                                        {kBlue, kBlue, kGrey, kWhite, kBlue},
                                                                        {kBlue, kBlue, kGrey, kRed, kBlue},
                                                                        {kBlue, kBlue, kBlue, kBlue, kBlue}}));
}

// Three tiles of 2000 source columns side by side, at scales that round.
TEST_F(PasteImgIntegration, ScaledTilesLeaveNoGapInTheImageRectangle) {
  std::vector<std::vector<uint32_t>> image(7, std::vector<uint32_t>(4100));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 4100; ++x) image[y][x] = (x + y) % 2 ? kRed : kBlack;
  WriteBmp(Path("i.bmp"), 24, {}, image);
  for (double scale : {0.5, 0.3002}) {
    SCOPED_TRACE(scale);
    // Scale 0.5 gives 2050 by 4, and scale 0.3002 gives 1231 by 2 (1230.82 and 2.10 rounded).
    const int w = static_cast<int>(4100 * scale + 0.5), h = static_cast<int>(7 * scale + 0.5);
    // The target leaves a white margin around the pasted rectangle, so both gaps and spills can be
    // seen.
    WriteBmp(Path("t.bmp"), 24, {}, Filled(w + 10, h + 10, kWhite));
    RastPrmPasteImg p = Params(Path("t.bmp"), Path("i.bmp"));
    p.positionX = 3;
    p.positionY = 4;
    p.clipEndX = 4099;
    p.clipEndY = 6;
    p.scaleX = p.scaleY = scale;
    const auto run = Run(p);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto rows = ReadBmp(Path("t.bmp"));
    int gaps = 0, spills = 0;
    for (int y = 0; y < h + 10; ++y)
      for (int x = 0; x < w + 10; ++x) {
        // The source holds only red and black, so any white inside the rectangle is a gap and
        // anything else outside it is a spill.
        const bool inside = x >= 3 && x < 3 + w && y >= 4 && y < 4 + h;
        if (inside) gaps += rows[y][x] == kWhite;
        else spills += rows[y][x] != kWhite;
      }
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(spills, 0);
  }
}

TEST_F(PasteImgIntegration, ConvertedMetafileKeepsTheTargetUnderItsWhite) {
  WriteBmp(Path("t.bmp"), 24, {}, Filled(4, 2, kBlue));
  WriteBmp(Path("i.bmp"), 24, {}, {{kWhite, kBlack, kWhite, kRed}, {kBlack, kWhite, kWhite, kWhite}});
  RastPrmPasteImg p = Params(Path("t.bmp"), Path("i.bmp"));
  p.clipEndX = 3;
  p.clipEndY = 1;
  p.metafile = 1;
  for (double scale : {1.0, 2.0}) {
    // The target is sized to the scaled image, so its last pixel maps to image pixel (3,1), which
    // is white.
    WriteBmp(Path("t.bmp"), 24, {}, Filled(4 * static_cast<int>(scale), 2 * static_cast<int>(scale), kBlue));
    p.scaleX = p.scaleY = scale;
    const auto run = Run(p);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto rows = ReadBmp(Path("t.bmp"));
    EXPECT_EQ(rows[0][0], kBlue) << scale;
    // Column scale is the first target column of image pixel (1,0), which is black, while the
    // white pixel (0,0) leaves blue.
    EXPECT_EQ(rows[0][static_cast<int>(scale)], kBlack) << scale;
    EXPECT_EQ(rows.back().back(), kBlue) << scale;
  }
}

// A one-bit image whose table holds one entry (colours used 1): that entry
// takes the ink when it is not white, and the pixels of the other index,
// which has no colour, leave the target as it was; nothing is read or
// written past the table, 1:1 and scaled alike.
TEST_F(PasteImgIntegration, OneBitImageWithAOneEntryTableInksOnlyThatEntry) {
  const struct {
    uint32_t entry, shows;
  } tables[] = {{kWhite, kWhite}, {kBlack, kRed}};
  for (const auto& t : tables) {
    for (int scale : {1, 2}) {
      SCOPED_TRACE(std::to_string(t.entry) + " at " + std::to_string(scale));
      // Index 0 uses the single table entry, and index 1 has no entry.
      WriteBmp(Path("i.bmp"), 1, {t.entry}, {{0, 1}});
      WriteBmp(Path("t.bmp"), 24, {}, Filled(2 * scale, scale, kBlue));
      RastPrmPasteImg p = Params(Path("t.bmp"), Path("i.bmp"));
      p.clipEndX = 1;
      p.scaleX = p.scaleY = scale;
      p.inkRed = 255;
      const auto run = Run(p);
      ASSERT_EQ(run.code, 0) << run.err;
      const auto rows = ReadBmp(Path("t.bmp"));
      // Pixel 0 covers columns 0 to scale - 1 and pixel 1 starts at column scale, which must stay
      // blue.
      EXPECT_EQ(rows[0][0], t.shows);
      EXPECT_EQ(rows[0][scale - 1], t.shows);
      EXPECT_EQ(rows[0][scale], kBlue);
      EXPECT_EQ(rows.back().back(), kBlue);
    }
  }
}

TEST_F(PasteImgIntegration, StoppedMachineLeavesTheTargetAsItWas) {
  WriteBmp(Path("t.bmp"), 24, {}, Filled(4, 4, kBlue));
  WriteBmp(Path("i.bmp"), 24, {}, Filled(2, 2, kRed));
  RastPrmPasteImg p = Params(Path("t.bmp"), Path("i.bmp"));
  p.clipEndX = p.clipEndY = 1;
  // The copy is made before the stop is checked, so the destructor's check also proves that a
  // stopped run removes it.
  p.gamma = 2;  // a copy is made and must go again
  const std::string before = Bytes(Path("t.bmp"));
  ASSERT_EQ(VekState_StopGetInit(), 1);
  // The stop flag can be set only after the test claims a slot for machine 8651.
  ASSERT_LT(VekState_ClaimSlot(8651), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_StopSet(8651, 1), 1);
  for (double scale : {1.0, 0.5}) {
    p.scaleX = p.scaleY = scale;
    const auto run = Run(p);
    // A stopped run exits 0 on both the 1:1 path and the scaled path, with the target's bytes
    // unchanged.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Bytes(Path("t.bmp")), before);
  }
  // Clears the flag, so later runs in the same root are not stopped.
  VekState_StopSet(8651, 0);
  VekState_StopGetTerm();
}

TEST_F(PasteImgIntegration, FailuresExitWithTheirCodeAndBox) {
  WriteBmp(Path("t.bmp"), 24, {}, Filled(4, 4, kBlue));
  WriteBmp(Path("i.bmp"), 24, {}, Filled(2, 2, kRed));
  const RastPrmPasteImg good = Params(Path("t.bmp"), Path("i.bmp"));
  const std::string banner = Utf8("ＰＡＳＴＥＩＭＧ");
  {
    const auto run = Run(std::vector<std::string>{});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(Utf8("パラメータの指定がありません")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(banner), std::string::npos) << run.err;
  }
  {
    const auto run = Run(std::vector<std::string>{Path("missing.prm")});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(Utf8("パラメータファイルが読み取れません")), std::string::npos) << run.err;
    // The reason on stderr names the unreadable file.
    EXPECT_NE(run.err.find(Path("missing.prm")), std::string::npos) << run.err;
  }
  {
    // A path longer than its field makes the file unreadable, not cut.
    RastPrmPasteImg p = good;
    EXPECT_TRUE(RastPrm_WritePasteImg(Path("p.prm").c_str(), p, nullptr));
    std::string text = Bytes(Path("p.prm"));
    // Replaces the first line, up to its carriage return, with 300 characters.
    text.replace(0, text.find('\r'), std::string(300, 'T'));
    std::ofstream(Path("p.prm"), std::ios::binary) << text;
    const auto run = Run(std::vector<std::string>{Path("p.prm")});
    EXPECT_EQ(run.code, 2) << run.err;
  }
  const struct {
    std::function<void(RastPrmPasteImg&)> spoil;
    int code;
    const char* line;
  } cases[] = {
      {[&](RastPrmPasteImg& p) { p.imagePath = Path("none.bmp"); }, 101, "貼り込み元ＢＭＰヘッダの解析失敗"},
      {[&](RastPrmPasteImg& p) { p.targetPath = Path("none.bmp"); }, 103, "貼り込み先ＢＭＰヘッダの解析失敗"},
      {[](RastPrmPasteImg& p) { p.scaleX = p.scaleY = 3000; }, 105, "指定されたＧＤＩ空間の大きさが小さすぎます"},
      {[](RastPrmPasteImg& p) { p.scaleX = p.scaleY = 0; }, 104, "倍率が０です"},
  };
  for (const auto& c : cases) {
    RastPrmPasteImg p = good;
    // Each case spoils one field of an otherwise good paste with a 2 by 2 clip, and expects its
    // exit code, its line and the banner.
    p.clipEndX = p.clipEndY = 1;
    c.spoil(p);
    const auto run = Run(p);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(Utf8(c.line)), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(banner), std::string::npos) << run.err;
  }
}

TEST_F(PasteImgIntegration, PlainModeGoesThroughTheConverter) {
  WriteBmp(Path("t.bmp"), 8, {kWhite, kBlack, kRed, kGrey}, Filled(4, 3, 0));
  WriteBmp(Path("i.bmp"), 8, {kRed, kGrey}, {{0, 1, 1}, {1, 0, 0}}, 11811);
  RastPrmPasteImg p = Params(Path("t.bmp"), Path("i.bmp"));
  p.positionX = 1;
  p.positionY = 1;
  p.clipEndX = 1;
  p.clipEndY = 1;
  // Lead 1 sends even a 1:1 paste through the scaled path.
  p.material.lead = 1;
  const auto run = Run(p);
  ASSERT_EQ(run.code, 0) << run.err;
  // Red and grey land on the target's own palette indices 2 and 3, at position (1,1).
  EXPECT_EQ(ReadBmp(Path("t.bmp")), (std::vector<std::vector<uint32_t>>{{0, 0, 0, 0}, {0, 2, 3, 0}, {0, 3, 2, 0}}));
}

TEST_F(PasteImgIntegration, PlainModeConverterFailureExitsMinusTwo) {
  WriteBmp(Path("t.bmp"), 8, {kWhite, kBlack}, Filled(4, 4, 0));
  // Four-bit images are nothing the converter takes.
  WriteBmp(Path("i.bmp"), 4, {kRed, kGrey}, Filled(2, 2, 1), 11811);
  RastPrmPasteImg p = Params(Path("t.bmp"), Path("i.bmp"));
  p.clipEndX = p.clipEndY = 1;
  p.material.lead = 1;
  const std::string before = Bytes(Path("t.bmp"));
  const auto run = Run(p);
  // The converter's failure ends as 254, the low byte of -2, and the target is left as it was.
  EXPECT_EQ(run.code, 254) << run.err;
  EXPECT_EQ(Bytes(Path("t.bmp")), before);
}

TEST_F(PasteImgIntegration, HelpAndUnknownOption) {
  const auto help = Run(std::vector<std::string>{"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: pasteimg"), std::string::npos);
  const auto bad = Run(std::vector<std::string>{"--no-such-option"});
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.err.find("--no-such-option"), std::string::npos);
}

}  // namespace

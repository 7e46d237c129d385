// Hostile and damaged feature-comment files: the reader refuses them in
// words or reads something it can draw; it never crashes, hangs or draws
// outside the sheet. Runs under the sanitizers with the unit tests;
// VEK_FUZZ_ROUNDS sets the number of rounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "maker/stepfile/q3stpprt.h"
#include "maker/stepfile/sfc_drawing.h"
#include "maker/stepfile/sfc_render.h"
#include "maker/stepfile/sfc_writer.h"
#include "maker/stepfile/tests/stepfile_test_util.h"

namespace {

std::string GoodFile() {
  SfcWriter w;
  w.Layer("A").Layer("B", false).UserColour(1, 2, 3).Width(0.4).TextFont("ＭＳ ゴシック")
      .Line(1, 2, 1, 1, 1, 80, 40)
      .Polyline(1, 17, 10, {1, 20, 40, 60}, {1, 30, 5, 45})
      .Circle(1, 3, 5, 50, 25, 20)
      .Arc(2, 4, 2, 30, 20, 10, true, 10, 300)
      .Text(1, 1, 1, "表題ソ", 10, 10, 5, 30, 15, 5)
      .Text(1, 6, 1, "縦書き", 90, 45, 4, 0, 0, 7, true)
      .Feature("point_marker_feature", {"1", "1", "1", "5", "5", "0", "1"})
      .Sheet(9, 0, 100, 50);
  return w.Bytes();
}

// Values that make a field lie: not numbers, out of every range, unclosed.
const char* const kHostile[] = {
    "nan", "inf", "-inf", "1e400", "-1e400", "1e308", "-0", "0", "-1", "2147483648", "99999999999",
    "4294967295", "1.5", "", "'", "\\'", "(", ")", "((1))", "(1,2", "0x10", "１", "\x81", "\x95\\",
    "(1,2,3,4,5,6,7,8,9,10,11,12)", "1e-320",
};

std::string Mutate(const std::string& good, std::mt19937& rng) {
  std::string t = good;
  switch (rng() % 5) {
    case 0:  // bit flips past the framing line
      for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n; ++i)
        t[15 + rng() % (t.size() - 15)] ^= static_cast<char>(1u << (rng() % 8));
      break;
    case 1:  // cut anywhere
      t.resize(rng() % t.size());
      break;
    case 2:  // one to three quoted values replaced by hostile ones
      for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i) {
        const size_t open = t.find('\'', 200 + rng() % (t.size() - 200));
        if (open == std::string::npos) break;
        const size_t close = t.find('\'', open + 1);
        if (close == std::string::npos) break;
        t.replace(open + 1, close - open - 1, kHostile[rng() % (sizeof kHostile / sizeof kHostile[0])]);
      }
      break;
    case 3: {  // a piece repeated or dropped
      const size_t at = rng() % t.size(), len = rng() % 200;
      if (rng() % 2)
        t.insert(at, t.substr(at, len));
      else
        t.erase(at, len);
      break;
    }
    default:  // a 10 000-byte value
      t.insert(t.find('\'', 300) + 1, std::string(10000, static_cast<char>(rng() % 2 ? '9' : '\x81')));
      break;
  }
  return t;
}

TEST(SfcMutation, DamagedFilesAreRefusedOrDrawnWithinTheSheet) {
  int rounds = 2000;
  if (const char* more = std::getenv("VEK_FUZZ_ROUNDS")) rounds = std::atoi(more);
  std::mt19937 rng(20240611);
  const std::string good = GoodFile();
  int refused = 0, drawn = 0;
  StepPage page(160, 100);
  const RECT sheet{20, 20, 120, 70};  // 100 × 50 mm at 1 unit a mm, corner (20, 70)
  for (int round = 0; round < rounds; ++round) {
    const std::string bad = Mutate(good, rng);
    SfcDrawing d;
    std::string error;
    if (!Sfc_Read(bad, &d, &error)) {
      EXPECT_FALSE(error.empty()) << round;
      EXPECT_TRUE(d.figures.empty()) << round;
      ++refused;
      continue;
    }
    double w = 0, h = 0;
    EXPECT_TRUE(Sfc_ReadPaper(bad, &w, &h, &error)) << round << ": " << error;
    EXPECT_EQ(w, d.paperWidth) << round;
    // A flipped size: the page holds a sheet of at most 135 × 65 mm.
    if (d.paperWidth > 135 || d.paperHeight > 65) continue;
    const RECT all{0, 0, 160, 100};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(page.dc(), &all, white);
    DeleteObject(white);
    SfcPlacement p;
    p.cornerX = 20;
    p.cornerY = 70;
    ASSERT_TRUE(Sfc_Draw(page.dc(), d, p, &error)) << round << ": " << error;
    const int outside = page.CountNot(RGB(255, 255, 255)) -
                        page.CountNot(RGB(255, 255, 255), sheet.left - 1, 70 - static_cast<int>(d.paperHeight) - 1,
                                      20 + static_cast<int>(d.paperWidth) + 2, sheet.bottom + 2);
    EXPECT_EQ(outside, 0) << round;
    ++drawn;
  }
  EXPECT_GT(refused, rounds / 10);
  EXPECT_GT(drawn, rounds / 20);
}

TEST(SfcMutation, HostileFilesThroughTheLibraryLeaveNoHandle) {
  StepScratch scratch;
  const std::string path = scratch.Path("hostile.p21");
  std::mt19937 rng(7);
  const std::string good = GoodFile();
  for (int round = 0; round < 50; ++round) {
    SfcWriter w;
    const std::string bad = Mutate(good, rng);
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bad.data(), 1, bad.size(), f);
      std::fclose(f);
    }
    const STPHANDLE h = stp_Load(path.c_str());
    double pw = 0, ph = 0;
    if (h == 0) {
      EXPECT_FALSE(VekStp_LastError().empty());
      EXPECT_EQ(stp_GetPaperSize(h, &pw, &ph), -1);
      continue;
    }
    EXPECT_EQ(stp_GetPaperSize(h, &pw, &ph), 0);
    EXPECT_GT(pw, 0);
    EXPECT_EQ(stp_Free(h), 0);
  }
}

}  // namespace

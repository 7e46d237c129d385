// The print-sheet pen library stand-in: round trips through the file, the
// defaults, and unusable files refused and left alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "maker/pshpen/q2aprnsh.h"

namespace {

// Each test works on A.PSH in a fresh temporary folder, which is removed afterwards.
class Psh : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-psh-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/A.PSH";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes the bytes exactly as given, so CRLF, bare LF and empty text reach the parser unchanged.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_, path_;
};

}  // namespace

// There is no file at first: the pen setter creates it with mode 1, and the queries then accept
// it.
TEST_F(Psh, SettersCreateTheFileAndGettersReadItBack) {
  uint8_t r, g, b;
  double w;
  EXPECT_EQ(Q2PrnSht_QueryPshFormat(path_.c_str()), 0);
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_pen(path_.c_str(), 3, 10, 20, 30, 0.35), 1);
  EXPECT_EQ(Q2PrnSht_QueryPshFormat(path_.c_str()), 1);
  EXPECT_EQ(Q2PrnSht_GetPshPenMode(path_.c_str()), 1);
  // The layer name holds a blank and a comma and stays whole, because the name is the rest of its
  // line.
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_layer(path_.c_str(), "外形 線,2", 1, 2, 3, 0.5), 1);
  ASSERT_EQ(Q2PrnSht_SetPshPenMode(path_.c_str(), 2), 1);
  EXPECT_EQ(Q2PrnSht_GetPshPenMode(path_.c_str()), 2);

  EXPECT_EQ(Q2PrnSht_GetPshDWGPen_pen(path_.c_str(), 3, &r, &g, &b, &w), 1);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(w, 0.35);
  EXPECT_EQ(Q2PrnSht_GetPshDWGPen_layer(path_.c_str(), "外形 線,2", &r, &g, &b, &w), 1);
  // 0.5 * 10 is exactly 5, so the cast compares the width without any rounding doubt.
  EXPECT_EQ((std::vector<int>{r, g, b, static_cast<int>(w * 10)}), (std::vector<int>{1, 2, 3, 5}));
  // No entry: 0 with the defaults (layers those of number 0).
  EXPECT_EQ(Q2PrnSht_GetPshDWGPen_pen(path_.c_str(), 1, &r, &g, &b, &w), 0);
  // Pen 1 has no entry, so its defaults apply: DXF colour 1, pure red.
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(w, 0.25);
  EXPECT_EQ(Q2PrnSht_GetPshDWGPen_layer(path_.c_str(), "none", &r, &g, &b, &w), 0);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 0}));

  const std::string text = Read();
  // Only the start is checked, up to pen 3's colour; its width text follows.
  EXPECT_EQ(text.rfind("VEKPSH 1\r\nMODE 2\r\nPEN 3 10 20 30 ", 0), 0u) << text;
  EXPECT_NE(text.find("0.5 外形 線,2\r\n"), std::string::npos);
  // The temporary was renamed onto the path, so no temporary is left.
  EXPECT_FALSE(std::filesystem::exists(path_ + ".$$$"));
}

TEST_F(Psh, DefaultsAreTheDxfColours) {
  uint8_t r, g, b;
  double w;
  struct Case {
    int n, r, g, b;
  } cases[] = {{0, 0, 0, 0}, {1, 255, 0, 0}, {5, 0, 0, 255}, {7, 0, 0, 0}, {8, 128, 128, 128},
               {10, 255, 0, 0}, {11, 255, 128, 128}, {250, 51, 51, 51}, {256, 0, 0, 0}, {-4, 0, 0, 0}};
  // For colour 11, hue 0 and shade 1 give value 1.0 at half saturation. Then c = 0.5 and m = 0.5,
  // and green and blue round 127.5 up to 128. Colour 250 is the first grey, 51.
  for (const Case& c : cases) {
    Q2PrnSht_GetDefoult_ColorThick(static_cast<int16_t>(c.n), &r, &g, &b, &w);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.r, c.g, c.b})) << c.n;
    EXPECT_EQ(w, 0.25);
  }
}

TEST_F(Psh, MalformedFilesAreRefusedAndLeftAlone) {
  // In order, the cases are a wrong version, no header, pen numbers 0 and 257, a blue of 300, a
  // nan width, a missing width, a trailing token, an empty layer name, an unknown keyword and an
  // empty file.
  const char* bad[] = {
      "VEKPSH 2\r\nMODE 1\r\n",           "MODE 1\r\n",
      "VEKPSH 1\r\nPEN 0 1 2 3 0.1\r\n", "VEKPSH 1\r\nPEN 257 1 2 3 0.1\r\n",
      "VEKPSH 1\r\nPEN 1 1 2 300 0.1\r\n", "VEKPSH 1\r\nPEN 1 1 2 3 nan\r\n",
      "VEKPSH 1\r\nPEN 1 1 2 3\r\n",     "VEKPSH 1\r\nPEN 1 1 2 3 0.1 x\r\n",
      "VEKPSH 1\r\nLAYER 1 2 3 0.1 \r\n", "VEKPSH 1\r\nCOLOUR 1\r\n",
      "",
  };
  for (const char* text : bad) {
    Write(text);
    uint8_t r, g, b;
    double w;
    EXPECT_EQ(Q2PrnSht_QueryPshFormat(path_.c_str()), 0) << text;
    EXPECT_EQ(Q2PrnSht_GetPshPenMode(path_.c_str()), 0) << text;
    EXPECT_EQ(Q2PrnSht_GetPshDWGPen_pen(path_.c_str(), 1, &r, &g, &b, &w), 0) << text;
    EXPECT_EQ(Q2PrnSht_SetPshDWGPen_pen(path_.c_str(), 1, 0, 0, 0, 0.1), 0) << text;
    // The refused setter leaves the bytes exactly as written.
    EXPECT_EQ(Read(), text);
  }
  // 256 bytes is one more than the layer name limit.
  std::string long_name(256, 'n');
  EXPECT_EQ(Q2PrnSht_SetPshDWGPen_layer(path_.c_str(), long_name.c_str(), 0, 0, 0, 0.1), 0);
  EXPECT_EQ(Q2PrnSht_SetPshDWGPen_pen(path_.c_str(), 0, 0, 0, 0, 0.1), 0);
  EXPECT_EQ(Q2PrnSht_SetPshPenMode(path_.c_str(), 3), 0);
  // LF alone and empty lines are read.
  Write("VEKPSH 1\nMODE 1\n\nPEN 2 1 1 1 1\nLAYER 1 1 1 1 a b\n");
  // The last line names the layer "a b", with the blank kept inside the name.
  EXPECT_EQ(Q2PrnSht_QueryPshFormat(path_.c_str()), 1);
}

// A rewrite keeps the width of every entry nobody changed as the file
// spelled it; a changed one is written as the shortest decimal that reads
// back as it.
TEST_F(Psh, ARewriteKeepsTheSpellingOfUnchangedWidths) {
  Write("VEKPSH 1\r\nMODE 1\r\nPEN 1 255 0 0 0.35\r\nPEN 2 0 0 0 0.250\r\nPEN 4 0 0 0 1\r\nLAYER 0 128 255 0.5 外形線\r\n");
  ASSERT_EQ(Q2PrnSht_SetPshPenMode(path_.c_str(), 2), 1);
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_pen(path_.c_str(), 2, 9, 9, 9, 0.25), 1);   // the same width, new colour
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_pen(path_.c_str(), 4, 0, 0, 0, 0.7), 1);    // a new width
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_pen(path_.c_str(), 3, 0, 0, 0, 0.35), 1);   // a new entry
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_layer(path_.c_str(), "外形線", 0, 128, 255, 1000), 1);
  // PEN 2 keeps "0.250" because 0.25 reads back the same, and PEN 4 becomes "0.7". The new PEN 3
  // is formatted as "0.35" and sorted before 4. The layer's 1000 replaces "0.5", and PEN 1 is
  // untouched.
  EXPECT_EQ(Read(),
            "VEKPSH 1\r\nMODE 2\r\nPEN 1 255 0 0 0.35\r\nPEN 2 9 9 9 0.250\r\nPEN 3 0 0 0 0.35\r\nPEN 4 0 0 0 0.7\r\n"
            "LAYER 0 128 255 1000 外形線\r\n");
}

// Lines longer than any fixed buffer: a 255-byte layer name and widths
// spelled with hundreds of digits survive a rewrite and read back.
TEST_F(Psh, LongLinesAreWrittenWhole) {
  // Six hundred trailing zeros still read as 0.35, so the spelling matches the value and is kept.
  const std::string name(255, 'L'), long_width = "0.35" + std::string(600, '0');
  Write("VEKPSH 1\r\nMODE 1\r\nPEN 7 1 2 3 " + long_width + "\r\nLAYER 4 5 6 " + long_width + " " + name + "\r\n");
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_layer(path_.c_str(), name.c_str(), 7, 8, 9, 0.35), 1);  // the width kept as spelled
  ASSERT_EQ(Q2PrnSht_SetPshPenMode(path_.c_str(), 2), 1);
  EXPECT_EQ(Read(), "VEKPSH 1\r\nMODE 2\r\nPEN 7 1 2 3 " + long_width + "\r\nLAYER 7 8 9 " + long_width + " " + name + "\r\n");
  uint8_t r, g, b;
  double w;
  // The long spelling reads back as exactly 0.35.
  ASSERT_EQ(Q2PrnSht_GetPshDWGPen_pen(path_.c_str(), 7, &r, &g, &b, &w), 1);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(w, 0.35);
  ASSERT_EQ(Q2PrnSht_GetPshDWGPen_layer(path_.c_str(), name.c_str(), &r, &g, &b, &w), 1);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(w, 0.35);
}

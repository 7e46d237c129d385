#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/plot/drv_text.h"
#include "driver/plot/plot_sink.h"

namespace {

namespace fs = std::filesystem;

// A kind-7 record: base line (0, 0) to (30, 0), angle 0, the text.
std::vector<uint8_t> TextRecord(const std::string& text) {
  std::vector<uint8_t> rec(50 + text.size(), 0);
  const int16_t kind = 7, layer = 1, attr = 1, count = int16_t(text.size());
  std::memcpy(&rec[0], &kind, 2);
  std::memcpy(&rec[2], &layer, 2);
  std::memcpy(&rec[6], &attr, 2);
  const double end_x = 30;
  std::memcpy(&rec[24], &end_x, 8);
  std::memcpy(&rec[48], &count, 2);
  std::memcpy(&rec[50], text.data(), text.size());
  return rec;
}

// Texts written through the driver's text writer into a scratch script.
class TextWriter {
 public:
  TextWriter() {
    char tmpl[] = "/tmp/vek-text-XXXXXX";
    dir_ = mkdtemp(tmpl);
    VekPrn_SetTextPrintMode(&job_.sheet, 0, 2, 1);
    attr_.kind = kRenderAttrText;
    attr_.pen = 1;
    attr_.value = 0;
    attr_.size = 5;
  }
  ~TextWriter() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::vector<std::string> Write(const std::vector<std::string>& texts) {
    const std::string path = dir_ + "/t.pmp";
    VekPmpScript* script = VekPmp_Create(path.c_str());
    DraftRastSetup setup;
    setup.script = script;
    setup.sheet = &job_.sheet;
    Mtx_Identity(&setup.transform);
    DraftRast r;
    DraftRast_Init(&r, setup);
    PlotSink sink(&r, PlotPass::kVector, SinkDetail{});
    DraftText writer(&r, &job_, &sink);
    for (const std::string& text : texts) {
      std::vector<uint8_t> rec = TextRecord(text);
      ElementView view;
      view.number = 1;
      view.kind = 7;
      view.layer = 1;
      view.record = rec.data();
      view.length = int(rec.size());
      view.attr = &attr_;
      writer.Draw(view, 0);
    }
    VekPmp_Close(script);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
    return lines;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  VekDrvJob job_;
  RenderAttr attr_;

 private:
  std::string dir_;
};

TEST(DrvText, ByteKindsAndTheTwoHalvesOfAText) {
  const std::string text = "A\x95\x5C" "B";  // "A表B": 0x5C is a trail byte here
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 0), 100);
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 1), 101);
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 2), 102);
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 3), 100);
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 4), 1);
  EXPECT_EQ(Sjis_ByteKind("\xF0\x40", 2, 0), 101);
  std::string single_part, double_part;
  DraftRast_SplitHalfFull(text, &single_part, &double_part);
  EXPECT_EQ(single_part, "A\x81\x40" "B");
  EXPECT_EQ(double_part, " \x95\x5C ");
  EXPECT_FALSE(DraftRast_HasInk("  \x81\x40 "));
  EXPECT_TRUE(DraftRast_HasInk(" \x95\x5C"));
}

TEST(DrvText, BlanksWriteNothingAndDigitsInModeTwoGiveOneTextRecord) {
  TextWriter w;
  EXPECT_TRUE(w.Write({"   \x81\x40"}).empty());
  const std::vector<std::string> lines = w.Write({"123", "45"});
  // The double-byte half is blank and skipped; the face is written once.
  EXPECT_EQ(TextWriter::Count(lines, "7 "), 2);
  EXPECT_EQ(TextWriter::Count(lines, "-10 "), 1);
  EXPECT_EQ(lines[0], "0 0 0 0 1") << lines[0];
  bool found = false;
  for (const std::string& l : lines)
    if (l == "7 0 0 3000 0 0.000000 [123]") found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(TextWriter::Count(lines, "-52 0 2"), 2);
  EXPECT_EQ(TextWriter::Count(lines, "-4 500 500"), 2);
}

TEST(DrvText, ALineBreakInATextNeverEndsTheRecord) {
  TextWriter w;
  const std::vector<std::string> lines = w.Write({"1\n-3 0 0 0 1 100 0 0 0"});
  EXPECT_EQ(TextWriter::Count(lines, "-3 "), 0);
  EXPECT_EQ(TextWriter::Count(lines, "7 "), 1);
}

}  // namespace

// The FTF layout: settings read from the commands, text placed on pages,
// margin texts expanded, and the page script the output stage accepts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/pmp/pmp_check_file.h"
#include "outside/engines/ftf/ftf_layout.h"
#include "outside/engines/ftf/ftf_script.h"

namespace {

// Half-width characters 2 mm wide, double-byte ones 4 mm, whatever the face.
double TwoMmPerByte(const std::string& text, const std::string&, double) { return 2.0 * text.size(); }

const FtfDate kDate{2026, 12, 13};

FtfDocument Layout(const std::string& ftf) { return Ftf_Layout(ftf, kDate, &TwoMmPerByte); }

std::vector<std::string> Texts(const FtfPage& page) {
  std::vector<std::string> texts;
  for (const FtfPiece& piece : page) texts.push_back(piece.text);
  return texts;
}

TEST(FtfMarginText, PageNumbersAndDates) {
  struct Case {
    const char* text;
    int page;
    const char* expected;
  } cases[] = {
      {"$3P", 1, "3"},
      {"- $3P -", 4, "- 6 -"},
      {"-$-1P-", 3, "-1-"},
      {"$Y年$M月$D日", 1, "2026年12月13日"},
      {"平成$y年", 1, "平成38年"},
      {"$Q $12 $", 1, "$Q $12 $"},  // not a form: left as it is
      {"表$1P", 2, "表2"},           // a double-byte character before the form
  };
  for (const Case& c : cases) EXPECT_EQ(Ftf_ExpandMarginText(c.text, c.page, kDate), c.expected) << c.text;
}

TEST(FtfSettingsRead, PaperFontAndTexts) {
  struct Case {
    const char* ftf;
    double width, height;
    bool free_size;
  } papers[] = {
      {"", 210, 297, false},
      {"#PAPERSIZE{A3}\n#PAPERDIR{横}\n", 420, 297, false},
      {"#PAPERSIZE{B0}\n", 1030, 1456, false},
      {"#PAPERSIZE{A6}\n", 105, 148, false},
      {"#PAPERSIZE{11ｲﾝﾁ}\n", 279, 366, false},
      {"#UNIT{ｲﾝﾁ}\n#PAPERSIZE{FREE,10,5}\n", 254, 127, true},
      {"#PAPERSIZE{}\n", 210, 297, false},  // no standard sheet fitted: A4
  };
  for (const Case& c : papers) {
    const FtfSettings s = Ftf_ReadSettings(c.ftf);
    EXPECT_DOUBLE_EQ(s.paper_width_mm, c.width) << c.ftf;
    EXPECT_DOUBLE_EQ(s.paper_height_mm, c.height) << c.ftf;
    EXPECT_EQ(s.free_size, c.free_size) << c.ftf;
  }
  const FtfSettings s = Ftf_ReadSettings(
      "#FONTSIZE{12.0}\n#FONTSPACE{0.5}\n#LINESPACE{1.2}\n#FONT{\"ＭＳ ゴシック\"}\n#FONTCOLOR{255,0,0}\n"
      "#TITLE{\"見積書\"}\n#FOOTERMIDDLE{\"$1P\"}\n#HLINE{1,2,3,0.5,JISSEN,TOP}\n");
  EXPECT_DOUBLE_EQ(s.font_size_pt, 12.0);
  EXPECT_DOUBLE_EQ(s.FontSpaceMm(), 0.5);
  EXPECT_DOUBLE_EQ(s.LineSpaceMm(), 1.2);
  EXPECT_EQ(s.face, "ＭＳ ゴシック");
  EXPECT_EQ(s.rgb[0], 255);
  EXPECT_EQ(s.title, "見積書");
  EXPECT_EQ(s.margin_texts[4], "$1P");
}

TEST(FtfLayoutPages, FormFeedsTofAndCommandLines) {
  // Three form feeds part four pages; one that ends the file starts none.
  auto doc = Layout("#PAPERSIZE{A4}\none\n\ftwo\n\fthree\n\ffour\n\f");
  ASSERT_EQ(doc.pages.size(), 4u);
  EXPECT_EQ(Texts(doc.pages[3]), std::vector<std::string>{"four"});
  // A line of commands alone prints nothing; TOF starts a page unless the
  // page is still empty.
  doc = Layout("#TOF{}\n#FONTSIZE{10.5}\nfirst\n#TOF{}\nsecond\n#TOF{}\n");
  ASSERT_EQ(doc.pages.size(), 2u);
  ASSERT_EQ(doc.pages[0].size(), 1u);
  EXPECT_NEAR(doc.pages[0][0].y, kFtfMarginMm + 10.5 * 25.4 / 72, 1e-9);  // on the first line
  doc = Layout("");
  EXPECT_EQ(doc.pages.size(), 1u);
}

TEST(FtfLayoutPages, HashesTabsWrappingAndFullPages) {
  // "##" is one "#"; a tab ends the piece and stops at 8 widths of "0".
  auto doc = Layout("a##b\tc\n");
  ASSERT_EQ(Texts(doc.pages[0]), (std::vector<std::string>{"a#b", "c"}));
  EXPECT_DOUBLE_EQ(doc.pages[0][0].x, kFtfMarginMm);
  EXPECT_DOUBLE_EQ(doc.pages[0][0].width, 6);
  EXPECT_DOUBLE_EQ(doc.pages[0][1].x, kFtfMarginMm + 16);
  // 180 mm of text width: 90 half-width characters, then the next line.
  doc = Layout(std::string(100, 'x') + "\n");
  ASSERT_EQ(doc.pages[0].size(), 2u);
  EXPECT_EQ(doc.pages[0][0].text.size(), 90u);
  EXPECT_GT(doc.pages[0][1].y, doc.pages[0][0].y);
  // A double-byte character is never cut at the wrap.
  doc = Layout(std::string(89, 'x') + "\x8A\xBF" + "\n");
  ASSERT_EQ(doc.pages[0].size(), 2u);
  EXPECT_EQ(doc.pages[0][1].text, "\x8A\xBF");
  // A page holds the lines that fit in 267 mm: 10.5 pt lines 3.70 mm apart.
  std::string many;
  for (int i = 0; i < 100; ++i) many += "line\n";
  doc = Layout(many);
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(doc.pages[0].size(), 72u);
  EXPECT_LE(doc.pages[0].back().y, 297 - kFtfMarginMm);
}

TEST(FtfLayoutPages, MarginTextsInTheMargins) {
  const auto doc = Layout("#HEADERLEFT{\"$Y\"}\n#FOOTERRIGHT{\"$3P\"}\n#FOOTERMIDDLE{\"-$1P-\"}\na\n\fb\n");
  ASSERT_EQ(doc.pages.size(), 2u);
  const FtfPage& second = doc.pages[1];
  ASSERT_EQ(Texts(second), (std::vector<std::string>{"b", "2026", "-2-", "4"}));
  EXPECT_LT(second[1].y, kFtfMarginMm);
  EXPECT_GT(second[2].y, 297 - kFtfMarginMm);
  EXPECT_DOUBLE_EQ(second[2].x, (210 - 6) / 2.0);                      // centred
  EXPECT_DOUBLE_EQ(second[3].x + second[3].width, 210 - kFtfMarginMm);  // right-aligned
}

TEST(FtfScript, FramedPagesTheCheckerAccepts) {
  char tmpl[] = "/tmp/ftf-script-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string path = dir + "/s.pmp";
  VekPrintCondition sheet;
  std::memset(&sheet, 0, sizeof sheet);
  sheet.machine_id = 8651;
  const auto doc = Layout("#TITLE{\"四頁\"}\none\n\ftwo\n\fthree\n\ffour DRVVKPRN_END\n");
  ASSERT_EQ(Ftf_WriteScript(path.c_str(), sheet, "", doc, FtfMargins{5, 5, 5, 5}, nullptr), 1);
  PmpProblem problem;
  DWORD error = 0;
  EXPECT_EQ(Pmp_CheckFile(path.c_str(), false, &problem, &error), kPmpCheckValid);
  std::ifstream in(path, std::ios::binary);
  const std::string script{std::istreambuf_iterator<char>(in), {}};
  size_t changes = 0;
  for (size_t at = 0; (at = script.find("\r\nDRVVKPRN_PAGE_CHANGE\r\n", at)) != std::string::npos; ++at) ++changes;
  EXPECT_EQ(changes, 3u);
  EXPECT_EQ(script.substr(script.size() - 14), "DRVVKPRN_END\r\n");
  EXPECT_NE(script.find("[四頁]"), std::string::npos);
  // Each page: face, character size, pen, then its texts.
  EXPECT_NE(script.find("-10 [ＭＳ 明朝]\r\n-4 370 370\r\n0 0 0 0 0\r\n7 1000 "), std::string::npos) << script;
}

}  // namespace

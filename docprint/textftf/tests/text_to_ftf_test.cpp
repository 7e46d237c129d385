// Texts turned into FTF: the commands a sheet gives, the text lines with
// "#" doubled and nothing lost, and the file written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "docprint/textftf/text_to_ftf.h"

namespace {

// Written after the paper lines for a 10.5 font: the line space is 10.5 × 0.099 = 1.0395, printed
// with one decimal as 1.0.
const std::string kFixed =
    "#UNIT{ﾐﾘ}\n#FONTSIZE{10.5}\n#FONTSPACE{0.0}\n#LINESPACE{1.0}\n#FONT{\"ＭＳ 明朝\"}\n";

// Zero-filled first, so page numbers, date and titles are all off; orientation 1 gives portrait,
// and machine 8651 is not the 12003 that the book case below treats as the PDF maker's.
VekPrintCondition A4Sheet() {
  VekPrintCondition sheet;
  std::memset(&sheet, 0, sizeof sheet);
  sheet.machine_id = 8651;
  sheet.paper.paper_kind = kVekPaperKindA;
  sheet.paper.size.series.orientation = 1;
  sheet.paper.size.series.number = 4;
  sheet.block.body.pages.font_size = 10.5f;
  return sheet;
}

void TextNumbers(VekPrintCondition* s, int vertical, int horizontal, int first, const char* prefix, const char* suffix) {
  VekPrnBlockPages& p = s->block.body.pages;
  p.page_number_on = 1;
  p.page_number_vertical = static_cast<int16_t>(vertical);
  p.page_number_horizontal = static_cast<int16_t>(horizontal);
  p.first_page_number = static_cast<int16_t>(first);
  std::strcpy(p.page_prefix, prefix);
  std::strcpy(p.page_suffix, suffix);
}

// Book fields: page number row 1 (top), column 3 (right), start -1; numbers chooses whether the
// book's own numbering is on.
void BookPage(VekPrintCondition* s, bool numbers) {
  s->book_page_count = 3;
  s->book_page_index = 2;
  s->page_numbering = numbers ? 1 : 0;
  s->page_number_row = 1;
  s->page_number_column = 3;
  s->page_number_start = -1;
}

void Date(VekPrintCondition* s, int form, int vertical, int horizontal) {
  VekPrnBlockPages& p = s->block.body.pages;
  p.date_on = 1;
  p.date_form = static_cast<int16_t>(form);
  p.date_vertical = static_cast<int16_t>(vertical);
  p.date_horizontal = static_cast<int16_t>(horizontal);
}

TEST(FtfHeader, SheetSettingsBecomeCommands) {
  struct Case {
    const char* what;
    std::function<void(VekPrintCondition*)> set;
    // When paper is true, expected replaces the A4 portrait lines instead of following the fixed
    // lines.
    std::string expected;  // the lines after the fixed ones, or the paper lines when they differ
    bool paper = false;
  };
  // Worked places: vertical 2 and horizontal 2 give FOOTERMIDDLE with "P$3P頁"; horizontal 4 has no
  // key, so no line; a 300 × 220 mm free size holds A4 landscape (297 × 210 mm); the book case
  // gives "-$-1P-" at top right; date form 7 falls back to the Western text at the right.
  const Case cases[] = {
      {"A4 portrait", [](VekPrintCondition*) {}, ""},
      {"B5 landscape",
       [](VekPrintCondition* s) {
         s->paper.paper_kind = kVekPaperKindB;
         s->paper.size.series.number = 5;
         s->paper.size.series.orientation = 2;
       },
       "#PAPERSIZE{B5}\n#PAPERDIR{横}\n", true},
      {"fanfold 11 inches",
       [](VekPrintCondition* s) { s->paper.paper_kind = 21; },
       "#PAPERSIZE{11ｲﾝﾁ}\n#PAPERDIR{縦}\n", true},
      {"free size holding A4 landscape",
       [](VekPrintCondition* s) {
         s->paper.paper_kind = kVekPaperKindCustom;
         s->paper.size.custom.width_mm = 300;
         s->paper.size.custom.height_mm = 220;
       },
       "#PAPERSIZE{A4}\n#PAPERDIR{横}\n", true},
      {"free size holding no sheet",
       [](VekPrintCondition* s) {
         s->paper.paper_kind = kVekPaperKindCustom;
         s->paper.size.custom.width_mm = 50;
         s->paper.size.custom.height_mm = 50;
       },
       "#PAPERSIZE{}\n#PAPERDIR{縦}\n", true},
      {"text numbers", [](VekPrintCondition* s) { TextNumbers(s, 2, 2, 3, "P", "頁"); },
       "#FOOTERMIDDLE{\"P$3P頁\"}\n"},
      {"text numbers at no place", [](VekPrintCondition* s) { TextNumbers(s, 1, 4, 1, "", ""); }, ""},
      {"book numbers",
       [](VekPrintCondition* s) {
         TextNumbers(s, 2, 1, 9, "x", "y");
         BookPage(s, true);
       },
       "#HEADERRIGHT{\"-$-1P-\"}\n"},
      {"book without numbers on another machine",
       [](VekPrintCondition* s) {
         TextNumbers(s, 2, 1, 9, "x", "y");
         BookPage(s, false);
       },
       "#FOOTERLEFT{\"x$9Py\"}\n"},
      {"book without numbers on the PDF maker's machine",
       [](VekPrintCondition* s) {
         TextNumbers(s, 2, 1, 9, "x", "y");
         BookPage(s, false);
         s->machine_id = 12003;
       },
       ""},
      {"Western date", [](VekPrintCondition* s) { Date(s, 1, 1, 1); }, "#HEADERLEFT{\"$Y年$M月$D日\"}\n"},
      {"era date", [](VekPrintCondition* s) { Date(s, 2, 2, 3); }, "#FOOTERRIGHT{\"平成$y年$M月$D日\"}\n"},
      {"unknown date form", [](VekPrintCondition* s) { Date(s, 7, 2, 1); }, "#FOOTERRIGHT{\"$Y年$M月$D日\"}\n"},
      {"date at no place", [](VekPrintCondition* s) { Date(s, 1, 1, 0); }, ""},
      {"titles",
       [](VekPrintCondition* s) {
         VekPrnBlockPages& p = s->block.body.pages;
         p.top_title_on = 1, p.top_title_horizontal = 2;
         std::strcpy(p.top_title, "図面一覧");
         p.bottom_title_on = 1, p.bottom_title_horizontal = 3;  // on, but without a text
       },
       "#HEADERMIDDLE{\"図面一覧\"}\n"},
  };
  for (const Case& c : cases) {
    VekPrintCondition sheet = A4Sheet();
    c.set(&sheet);
    // Builds the whole expected header: paper lines, then the fixed lines, then any place lines.
    const std::string paper = c.paper ? c.expected : "#PAPERSIZE{A4}\n#PAPERDIR{縦}\n";
    EXPECT_EQ(MkPdf_FtfHeader(&sheet), paper + kFixed + (c.paper ? "" : c.expected)) << c.what;
  }
  VekPrintCondition sheet = A4Sheet();
  sheet.block.body.pages.font_size = 20;
  // A 20 font checks the rounding: 20 × 0.099 = 1.98 is printed as 2.0.
  EXPECT_NE(MkPdf_FtfHeader(&sheet).find("#FONTSIZE{20.0}\n#FONTSPACE{0.0}\n#LINESPACE{2.0}\n"), std::string::npos);
}

// The pieces read back as the FTF layout reads them ("##" as "#").
std::string Undoubled(const std::vector<std::string>& pieces) {
  // Each '#' is kept once and the byte after it is skipped, whatever that byte is.
  std::string text;
  for (const std::string& piece : pieces)
    for (size_t i = 0; i < piece.size(); ++i) {
      text += piece[i];
      if (piece[i] == '#') ++i;
    }
  return text;
}

// The first two checks pin down single lines: one '#' is doubled, and an empty line still gives
// one empty piece.
TEST(FtfTextLines, HashesDoubledAndNothingLost) {
  EXPECT_EQ(MkPdf_FtfTextLines("a#b"), std::vector<std::string>{"a##b"});
  EXPECT_EQ(MkPdf_FtfTextLines(""), std::vector<std::string>{""});
  // Its first byte is taken as a lead byte, so the two bytes must stay in one piece.
  const std::string kanji = "\x8A\xBF";  // its trail byte is no "#"
  const std::string cases[] = {
      std::string(300, '#'),
      std::string(254, 'x') + "#y",
      std::string(254, 'x') + kanji + "z",
      std::string(127, '#') + "x" + std::string(200, '#'),
      "##" + std::string(126, '#') + kanji + std::string(300, 'x'),
  };
  // Each case sits at a piece border; reading the pieces back must give the line unchanged, with
  // no piece over the limit.
  for (const std::string& line : cases) {
    const auto pieces = MkPdf_FtfTextLines(line);
    EXPECT_EQ(Undoubled(pieces), line) << line.size();
    for (const std::string& piece : pieces) {
      EXPECT_LE(piece.size(), kMkPdfFtfLineMax);
      size_t hashes = 0;
      while (hashes < piece.size() && piece[piece.size() - 1 - hashes] == '#') ++hashes;
      EXPECT_EQ(hashes % 2, 0u) << "a piece ends inside a doubled #";
    }
  }
  // A double-byte character is never cut: 254 bytes, then the character.
  const auto pieces = MkPdf_FtfTextLines(std::string(254, 'x') + kanji);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1], kanji);
  // Each '#' takes 2 bytes, so a piece holds 127 of them (254 bytes, since 256 > 255): 300 hashes
  // make pieces of 127, 127 and 46.
  EXPECT_EQ(MkPdf_FtfTextLines(std::string(300, '#')).size(), 3u);  // 127 + 127 + 46
}

TEST(TextToFtf, WritesHeaderAndLinesAndRefusesWhatItCannotRead) {
  char tmpl[] = "/tmp/textftf-test-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string text = dir + "/t.txt", ftf = dir + "/t.ftf";
  // A CRLF line end, an empty line, a form feed that is not a line end, and a last line without a
  // line feed.
  std::ofstream(text, std::ios::binary) << "first #1\r\n\r\nsecond\fthird";
  const VekPrintCondition sheet = A4Sheet();
  ASSERT_EQ(MkPdf_TextToFtf(text.c_str(), &sheet, ftf.c_str()), 1);
  std::ifstream in(ftf, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  // The CR is dropped, the empty line stays, the form feed stays inside its line, and the last
  // line gets a line feed.
  EXPECT_EQ(written, MkPdf_FtfHeader(&sheet) + "first ##1\n\nsecond\fthird\n");

  const std::string none = dir + "/none.ftf";
  // An unreadable text fails before the output is opened, so no FTF file appears.
  EXPECT_EQ(MkPdf_TextToFtf((dir + "/missing.txt").c_str(), &sheet, none.c_str()), 0);
  EXPECT_FALSE(std::ifstream(none).good());
  // An output path that cannot be opened also gives 0.
  EXPECT_EQ(MkPdf_TextToFtf(text.c_str(), &sheet, (dir + "/no/such/folder.ftf").c_str()), 0);
}

}  // namespace

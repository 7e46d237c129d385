/*
 * Unit tests for the engines' shared pieces, run in-process on a scratch root: the parameter-file
 * readers for txtprn, cshtprn and prnqdml, the print sheet reader, and the text layout that turns
 * text into pages of positioned runs. Each reader is fed files written by WriteFile and judged by
 * its return value (1 or 0) and by whether it leaves a reason in why. The layout tests measure one
 * unit per byte, so every width and x in the expectations is a byte count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "outside/engines/engines.h"
#include "platform/kernel/text.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// The tests read the file written as P.WF back as C:\P.WF, so drive C names root_'s directory
// here.
class Engines : public ::testing::Test {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_.dir() + "/" + name, std::ios::binary) << bytes;
  }
  tftest::ScratchRoot root_{"vek-engines-test"};
};

TEST_F(Engines, TxtPrnParameterFiles) {
  struct Case {
    const char* text;
    bool good;
  };
  // A good file opens with OUTPUT_ID PRINTER, has one SHEETFILE and an optional PROPERTYFILE, and
  // closes with TERMINATE. It may use CR LF or LF, with or without a final line end. A file is
  // refused for keys out of order, a repeated or unknown key, an empty value, anything after
  // TERMINATE, or no content at all. Every refusal fills why; every success leaves it empty.
  for (Case c : {
           Case{"OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\A 1.WF\nTERMINATE\n", true},
           Case{"OUTPUT_ID PRINTER\r\nSHEETFILE C:\\a.WF\r\nPROPERTYFILE C:\\a.PPT\r\nTERMINATE\r\n", true},
           Case{"OUTPUT_ID PRINTER\nSHEETFILE C:\\a.WF\nTERMINATE", true},  // no last line end
           Case{"OUTPUT_ID SCREEN\nSHEETFILE C:\\a.WF\nTERMINATE\n", false},
           Case{"OUTPUT_ID PRINTER\nSHEETFILE C:\\a.WF\n", false},  // not closed
           Case{"SHEETFILE C:\\a.WF\nOUTPUT_ID PRINTER\nTERMINATE\n", false},
           Case{"OUTPUT_ID PRINTER\nSHEETFILE C:\\a.WF\nSHEETFILE C:\\b.WF\nTERMINATE\n", false},
           Case{"OUTPUT_ID PRINTER\nSHEETFILE C:\\a.WF\nCOLOUR 1\nTERMINATE\n", false},
           Case{"OUTPUT_ID PRINTER\nSHEETFILE\nTERMINATE\n", false},
           Case{"OUTPUT_ID PRINTER\nSHEETFILE C:\\a.WF\nTERMINATE\nSHEETFILE C:\\b.WF\n", false},
           Case{"", false},
       }) {
    WriteFile("P.WF", c.text);
    TxtPrnParams params;
    std::string why;
    EXPECT_EQ(Engine_ReadTxtPrnParams("C:\\P.WF", &params, &why), c.good ? 1 : 0) << c.text;
    EXPECT_EQ(why.empty(), c.good) << c.text << why;
  }
  WriteFile("P.WF", "OUTPUT_ID PRINTER\r\nSHEETFILE C:\\tmp\\A 1.WF\r\nPROPERTYFILE C:\\x\\a.PPT\r\nTERMINATE\r\n");
  TxtPrnParams params;
  std::string why;
  ASSERT_EQ(Engine_ReadTxtPrnParams("C:\\P.WF", &params, &why), 1) << why;
  // The value is the rest of the line after the key, so the inner space in "A 1.WF" is kept.
  EXPECT_EQ(params.sheet_file, "C:\\tmp\\A 1.WF");
  EXPECT_EQ(params.property_file, "C:\\x\\a.PPT");
  EXPECT_EQ(Engine_ReadTxtPrnParams("C:\\NONE.WF", &params, &why), 0);
}

// A 259-character value passes and a 260-character one fails. A tab inside a value is refused, and
// so is a file padded with 20000 extra line ends, with "too large" in why.
TEST_F(Engines, ParameterValuesAreBoundedByThePathFields) {
  const std::string longest(259, 'x'), too_long(260, 'x');
  WriteFile("P.WF", "OUTPUT_ID PRINTER\nSHEETFILE " + longest + "\nTERMINATE\n");
  TxtPrnParams params;
  std::string why;
  EXPECT_EQ(Engine_ReadTxtPrnParams("C:\\P.WF", &params, &why), 1) << why;
  WriteFile("P.WF", "OUTPUT_ID PRINTER\nSHEETFILE " + too_long + "\nTERMINATE\n");
  EXPECT_EQ(Engine_ReadTxtPrnParams("C:\\P.WF", &params, &why), 0);
  WriteFile("P.WF", std::string("OUTPUT_ID PRINTER\nSHEETFILE a\tb\nTERMINATE\n"));
  EXPECT_EQ(Engine_ReadTxtPrnParams("C:\\P.WF", &params, &why), 0);
  // A file far beyond a handful of lines is refused before it is parsed.
  WriteFile("P.WF", "OUTPUT_ID PRINTER\nSHEETFILE a\n" + std::string(20000, '\n') + "TERMINATE\n");
  EXPECT_EQ(Engine_ReadTxtPrnParams("C:\\P.WF", &params, &why), 0);
  EXPECT_NE(why.find("too large"), std::string::npos) << why;
}

// For cshtprn, SHEETID 2 goes with K3S and 4 with TEXT. The crossed pairs, sheet 1, a non-numeric
// id, an unknown PRINTFLG and a file without SHEETREC all fail. For prnqdml, PSHEET and QDMLNAME
// are both needed, and a DRVNAME after QDMLNAME is refused.
TEST_F(Engines, CshtPrnAndPrnQdmlParameterFiles) {
  struct Case {
    const char* text;
    bool good;
  };
  for (Case c : {
           Case{"PRINTFLG PRINTER\nSHEETID 2\nK3S C:\\k\\A.K3S\nSHEETREC C:\\a.WF\nEOF\n", true},
           Case{"PRINTFLG VIEW\nSHEETID 4\nTEXT C:\\a.TXT\nSHEETREC C:\\a.WF\nPROPERTYFILE C:\\a.PPT\nEOF\n", true},
           Case{"PRINTFLG PRINTER\nSHEETID 2\nTEXT C:\\a.TXT\nSHEETREC C:\\a.WF\nEOF\n", false},
           Case{"PRINTFLG PRINTER\nSHEETID 4\nK3S C:\\a.K3S\nSHEETREC C:\\a.WF\nEOF\n", false},
           Case{"PRINTFLG PRINTER\nSHEETID 1\nTEXT C:\\a.DRW\nSHEETREC C:\\a.WF\nEOF\n", false},
           Case{"PRINTFLG PRINTER\nSHEETID x\nTEXT C:\\a.TXT\nSHEETREC C:\\a.WF\nEOF\n", false},
           Case{"PRINTFLG PAPER\nSHEETID 2\nK3S C:\\a.K3S\nSHEETREC C:\\a.WF\nEOF\n", false},
           Case{"PRINTFLG PRINTER\nSHEETID 2\nK3S C:\\a.K3S\nEOF\n", false},
       }) {
    WriteFile("P.WF", c.text);
    CshtPrnParams params;
    std::string why;
    EXPECT_EQ(Engine_ReadCshtPrnParams("C:\\P.WF", &params, &why), c.good ? 1 : 0) << c.text;
  }
  for (Case c : {
           Case{"PSHEET C:\\a.WF\nDRVNAME PDFCONV.EXE\nQDMLNAME C:\\d\\A.PDF\n", true},
           Case{"PSHEET C:\\a.WF\nPROPERTY C:\\a.PPT\nQDMLNAME C:\\d\\A.TIF\n", true},
           Case{"PSHEET C:\\a.WF\nQDMLNAME C:\\d\\A.TIF\nDRVNAME PDFCONV.EXE\n", false},
           Case{"DRVNAME PDFCONV.EXE\nQDMLNAME C:\\d\\A.PDF\n", false},
           Case{"PSHEET C:\\a.WF\nDRVNAME PDFCONV.EXE\n", false},
       }) {
    WriteFile("P.WF", c.text);
    PrnQdmlParams params;
    std::string why;
    EXPECT_EQ(Engine_ReadPrnQdmlParams("C:\\P.WF", &params, &why), c.good ? 1 : 0) << c.text;
  }
}

// A sheet file is read only when it is exactly sizeof(VekPrintCondition) bytes; one byte more
// fails, and so does a 2047-byte file. Kind 0 accepts the sheet whatever its kind, while another
// named kind is refused.
TEST_F(Engines, PrintSheetsOfTheEnginesKind) {
  VekPrintCondition sheet{};
  sheet.output_code = kVekSheetText;
  WriteFile("S.WF", std::string(reinterpret_cast<const char*>(&sheet), sizeof sheet));
  VekPrintCondition read;
  std::string why;
  EXPECT_EQ(Engine_ReadSheet("C:\\S.WF", kVekSheetText, &read, &why), 1) << why;
  EXPECT_EQ(Engine_ReadSheet("C:\\S.WF", 0, &read, &why), 1) << why;
  EXPECT_EQ(Engine_ReadSheet("C:\\S.WF", kVekSheetCalc, &read, &why), 0);
  WriteFile("S.WF", std::string(reinterpret_cast<const char*>(&sheet), sizeof sheet) + "x");
  EXPECT_EQ(Engine_ReadSheet("C:\\S.WF", kVekSheetText, &read, &why), 0);
  WriteFile("S.WF", std::string(reinterpret_cast<const char*>(&sheet), 2047));
  EXPECT_EQ(Engine_ReadSheet("C:\\S.WF", kVekSheetText, &read, &why), 0);
}

// A fixed-pitch measure: one unit a byte, so a double-byte character is 2.
std::vector<TextPage> Layout(const std::string& text, int width, int lines) {
  return Engine_LayoutText(text, TextPageSize{width, lines}, [](const char*, size_t len) { return int(len); });
}

// Renders a line as "x:text " pairs, so a whole run list can be compared as one string.
std::string LineText(const TextLine& line) {
  std::string text;
  for (const TextRun& run : line) text += std::to_string(run.x) + ":" + run.text + " ";
  return text;
}

// CR LF, LF and a lone CR each end a line, giving four lines. In the tab case, a is at 0, b at 8
// and c at 16. The next tab stop, 24, is past width 20, so the line wraps there, and the second
// tab then moves d to 8 on the new line.
TEST(EnginesLayout, LinesPagesTabsAndWraps) {
  auto pages = Layout("ab\r\ncd\nef\rgh", 10, 10);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 4u);
  EXPECT_EQ(LineText(pages[0][3]), "0:gh ");

  // Tabs every 8 columns; a tab stop at or past the width wraps.
  pages = Layout("a\tb\tc\t\td", 20, 10);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(LineText(pages[0][0]), "0:a 8:b 16:c ");
  EXPECT_EQ(LineText(pages[0][1]), "8:d ");

  // Wrapping on characters, never inside a double-byte one.
  pages = Layout("abcde日本", 6, 10);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(LineText(pages[0][0]), "0:abcde ");
  EXPECT_EQ(LineText(pages[0][1]), "0:日本 ");

  // Full pages run on; a form feed starts a page; a text ending in line or
  // page ends leaves no blank page.
  pages = Layout("1\n2\n3\n4\n5\n", 10, 2);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(LineText(pages[2][0]), "0:5 ");
  // Pages: "1", then "2", then one empty line between the two adjacent form feeds, then "3". The
  // trailing form feed and line end add no page.
  pages = Layout("1\f2\n\f\f3\f\n", 10, 5);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(pages[2].size() == 1 && pages[2][0].empty());
  EXPECT_EQ(LineText(pages[3][0]), "0:3 ");
  // An empty text still gives one page.
  pages = Layout("", 10, 5);
  ASSERT_EQ(pages.size(), 1u);
}

TEST(EnginesLayout, UndecodableBytesPrintAsADot) {
  // A lone trail-less lead byte before a line end keeps the line end; a
  // pair CP932 does not have and stray bytes become one "・" each.
  auto pages = Layout(std::string("a\x82\nb\x80\x01", 6) + "\xFD" + "\x85\x40", 20, 5);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(LineText(pages[0][0]), "0:a・ ");
  EXPECT_EQ(LineText(pages[0][1]), "0:b・・・・ ");
  // The text ends inside a double-byte character.
  pages = Layout("x\x88", 20, 5);
  EXPECT_EQ(LineText(pages[0][0]), "0:x・ ");
}

}  // namespace

/*
 * Tests Pmp_Check against the writer's golden scripts. The writer's output must match
 * tests/testdata byte for byte and pass with no warnings. A one-line edit of the one-sheet script
 * must either be refused with its line and reason named, or pass with the expected warning. Lines
 * are split on CR LF, changed, inserted or removed, and joined again, so line numbers count from 1
 * as LineOf's do. Other tests cover line endings, cancelled jobs cut short, the framing of page
 * jobs after PAGE_CHANGE and OUTPUT, and text after the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "driver/pmp/pmp_check.h"
#include "driver/pmp/tests/golden_scripts.h"

namespace {

using pmptest::ReadAll;
using pmptest::Written;

// Every line, the last one included, must end in CR LF, as the writer's scripts do. A final CR LF
// gives no empty last line, because pos then equals the size and the loop stops.
std::vector<std::string> SplitLines(const std::string& script) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < script.size()) {
    const size_t end = script.find("\r\n", pos);
    lines.push_back(script.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Adds a CR LF after every line, so joining the split lines of a writer script gives the same
// bytes back.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// 1-based number of the first line equal to text.
size_t LineOf(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == text) return i + 1;
  // The failure is recorded without stopping the test. Returning 0 lets each caller assert on it
  // with its own case name.
  ADD_FAILURE() << "no line " << text;
  return 0;
}

// Pairs a file under PMP_TESTDATA with the writer function that must reproduce it.
struct Golden {
  const char* file;
  void (*write)(VekPmpScript*);
};
const Golden kGolden[] = {
    {"one_sheet.pmp", pmptest::WriteOneSheet},
    {"three_sheets.pmp", pmptest::WriteThreeSheets},
};

TEST(PmpGolden, WriterMakesTheGoldenScriptsAndTheCheckerTakesThem) {
  for (const Golden& g : kGolden) {
    const std::string written = Written(g.write);
    const std::string path = std::string(PMP_TESTDATA) + "/" + g.file;
    // With VEK_UPDATE_GOLDEN set, the file is rewritten from the writer first, so the comparison
    // below passes and the checks on content still run.
    if (std::getenv("VEK_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
    // The equality is tested as a bool, so a failure prints only the file name, not the two whole
    // scripts.
    EXPECT_TRUE(written == ReadAll(path)) << g.file << " differs from what the writer makes";
    std::vector<PmpProblem> warnings;
    // The false argument means the job is not treated as cancelled. A PmpProblem is true when it
    // holds a fault.
    const PmpProblem problem = Pmp_Check(written, false, &warnings);
    EXPECT_FALSE(problem) << g.file << ":" << problem.line << ": " << problem.reason;
    EXPECT_TRUE(warnings.empty()) << g.file << ": " << (warnings.empty() ? "" : warnings.front().reason);
  }
}

// One change to the one-sheet golden script and what the checker says.
struct Mutation {
  // Used in failure messages. In WarnsOnWhatTheStagePassesOver it also selects the two cases that
  // insert a line instead of replacing one.
  const char* name;
  const char* line;        // the line changed (exact text), null: see edit
  const char* replacement; // null: the line is removed
  const char* reason;      // a part of the reason
  int later = 0;           // the fault shows this many lines after the change
};

TEST(PmpCheck, NamesTheLineOfEachFault) {
  const std::string base = Written(pmptest::WriteOneSheet);
  const std::vector<std::string> lines = SplitLines(base);
  // Each line text must appear in the one-sheet script. For example, "1 12345 6789" is the line
  // written by VekPmp_Dot(s, 12345, 6789), and LineOf takes its first occurrence.
  const Mutation cases[] = {
      {"too few fields", "1 12345 6789", "1 12345", "has 1 fields, needs 2"},
      {"a field that is no number", "1 12345 6789", "1 12345 x6789", "field 2 is not a number"},
      {"a real without digits", "7 1000 3000 1000 9000 1.570796 [縦]", "7 1000 3000 1000 9000 inf [縦]",
       "field 5 is not a number"},
      {"outside 32 bits", "1 12345 6789", "1 2147483648 6789", "outside"},
      {"colour over 255", "0 0 0 0 35", "0 0 256 0 35", "field 2 256 is outside 0..255"},
      {"paint colour 300", "-3 255 128 0 1 100 0.000000 0 0", "-3 300 128 0 1 100 0.000000 0 0",
       "field 1 300 is outside 0..255"},
      {"text without brackets", "7 1000 3000 1000 9000 1.570796 [縦]", "7 1000 3000 1000 9000 1.570796 縦",
       "not a bracketed text"},
      {"bracket as a trail byte", "7 1000 3000 1000 9000 1.570796 [縦]", "7 1000 3000 1000 9000 1.570796 [\x82]",
       "not a bracketed text"},
      {"HS outside ST", "1 12345 6789", "16 0 0 0 HS", "16 HS outside a filled outline"},
      {"16 without tag", "1 12345 6789", "16 0 0 0 XX", "needs ST, HS, HE or ED"},
      {"ED missing", "16 0 0 0 ED", nullptr, "record -3 inside a filled outline"},
      {"pen inside an outline", "16 0 0 0 HE", "0 1 1 1 1", "inside a filled outline"},
      {"ST without -3", "-3 255 128 0 1 100 0.000000 0 0", "-4 1 1", "without a paint attribute", 1},
      {"key that is no number", "COPIES = 1", "COPIES = one", "COPIES is not a number"},
      {"key without its =", "MONOCHROME = 0", "MONOCHROME 0", "MONOCHROME without \" = \""},
      {"paper the stage cannot work out", "PAPER_X = 420", "PAPER_X = 2147483647", "PAPER_X 2147483647 is outside"},
      {"copies beyond 16 bits", "COPIES = 1", "COPIES = 70000", "COPIES 70000 is outside"},
      {"kakudo id", "KAKUDO_ID = 1", "KAKUDO_ID = 5", "KAKUDO_ID 5 is outside 0..4"},
      {"image rgb", "RGB_GREEN = 0", "RGB_GREEN = -1", "RGB_GREEN -1 is outside 0..255"},
      {"FINISH missing", "FINISH_PAINT", nullptr, "PAINT_SECTION_END before FINISH_PAINT"},
      {"section word inside a section", "PAINT_SECTION_END", "DRAFT_SECTION_START", "inside PAINT_SECTION_START"},
      {"init section twice", "IMAGE_SECTION_START", "INITIALIZE_SECTION_START", "only follows DRVVKPRN_START"},
      {"start missing", "DRVVKPRN_START", nullptr, "no DRVVKPRN_START"},
      {"end missing", "DRVVKPRN_END", nullptr, "ends without DRVVKPRN_END"},
      {"lone lead byte", "-10 [ＭＳ ゴシック]", "-10 [\x82\x20]", "lead byte without its trail byte at column 6"},
  };
  for (const Mutation& m : cases) {
    std::vector<std::string> changed = lines;
    // The line is found in the unchanged script, so at stays the number of the original line.
    const size_t at = LineOf(lines, m.line);
    ASSERT_NE(at, 0u) << m.name;
    // A null replacement means the line is removed.
    if (m.replacement)
      changed[at - 1] = m.replacement;
    else
      changed.erase(changed.begin() + (at - 1));
    const PmpProblem problem = Pmp_Check(JoinLines(changed), false);
    ASSERT_TRUE(problem) << m.name;
    EXPECT_NE(problem.reason.find(m.reason), std::string::npos) << m.name << ": " << problem.reason;
    // The line named is the changed one, or for a removal where the loss
    // shows: the line now standing there, or the last line at the end.
    const size_t want = std::min(at + m.later, changed.size());
    EXPECT_EQ(problem.line, want) << m.name << ": " << problem.reason;
  }
}

// Changes the printer output stage reads past: no problem, and a warning on
// the line it passes over or reads otherwise than the writer writes it (none
// where it reads the line as written).
TEST(PmpCheck, WarnsOnWhatTheStagePassesOver) {
  const std::string base = Written(pmptest::WriteOneSheet);
  const std::vector<std::string> lines = SplitLines(base);
  // One vector serves every case. The cases that expect no warning rely on Pmp_Check replacing its
  // contents on each call rather than adding to them.
  std::vector<PmpProblem> warnings;
  ASSERT_FALSE(Pmp_Check(base, false, &warnings));
  EXPECT_TRUE(warnings.empty());
  const Mutation cases[] = {
      {"unknown record code", "1 12345 6789", "5 12345 6789", "record code 5 is not drawn"},
      {"ignored record", "1 12345 6789", "-50 1 2 3 4", "record -50 is read and ignored"},
      {"no record number", "1 12345 6789", "", "no record number"},
      {"line kind 7", "-2 0 0 0 0", "-2 7 0 0 0", "line type 7 is read as 0"},
      {"keys out of order", "PAPER_X = 420", "PAPER_Y = 297", "PAPER_Y given again", 1},
      {"key missing", "MONOCHROME = 0", nullptr, "header keys not given, read as 0: MONOCHROME"},
      {"unknown key", "MIRROR = 0", "MIRROR_X = 0", "does not read, not read: \"MIRROR_X = 0\""},
      {"image key missing", "SEETHROUGH_RANGE = 0", nullptr, "image keys not given, read as 0: SEETHROUGH_RANGE"},
      {"text key without brackets", "PROPERTY_FILE = [C:\\VEK\\PRN\\A3.PPT]", "PROPERTY_FILE = xABCx", "first and last characters"},
      {"face without brackets", "-10 [ＭＳ ゴシック]", "-10 ＭＳ ゴシック", "first and last characters"},
      {"face bracket as a trail byte", "-10 [ＭＳ ゴシック]", "-10 [\x82]", "first and last characters"},
      {"CMS keys half", "CMS_GAMMUT = 0", nullptr, nullptr},
      {"two-colour method", "SEETHROUGH_RANGE = 0", "CLR_2_METHOD = 2", "SEETHROUGH_RANGE"},
      {"record before GO", "GO_PAINT", "2 0 0 1 1", "outside GO_PAINT .. FINISH_PAINT, not read"},
      {"stray word", "IMAGE_SECTION_START", "GO_DRAFT", "outside any section, not read"},
      {"start not first", "DRVVKPRN_START", "% a note", "before DRVVKPRN_START"},
      {"paper size in blanks", "DRVVKPRN_START", nullptr, nullptr},
      {"too many fields", "1 12345 6789", "1 12345 6789 1", "more than its 2 fields: the rest is not read"},
      {"a fraction dropped", "1 12345 6789", "1 12345.5 6789", "field 1 12345.5 is read as 12345"},
      {"words after a word", "GO_DRAFT", "GO_DRAFT now", "words after GO_DRAFT are not read"},
      {"words after a value", "COPIES = 1", "COPIES = 1 copy", "words after the value of COPIES"},
      // Read as the stage scans them, with nothing to tell.
      {"tab between fields", "1 12345 6789", "1\t12345 \t6789", nullptr},
      {"blanks around a record", "1 12345 6789", "  1  12345  6789 ", nullptr},
      {"sign and leading zero", "1 12345 6789", "+1 012345 +6789", nullptr},
      {"real where an integer stands", "1 12345 6789", "1 12345.000000 6789", nullptr},
      {"line kind with reals", "-2 0 0 0 0", "-2 0 0.000000 0.000000 0.000000", nullptr},
      {"text angle in other forms", "7 1000 3000 1000 9000 1.570796 [縦]", "7 1000 3000 1000 9000 1.57 [縦]", nullptr},
      {"text angle 0", "7 1000 3000 1000 9000 1.570796 [縦]", "7 1000 3000 1000 9000 0 [縦]", nullptr},
      {"stamp angle spelt otherwise", "77 39000 1000 41000 1500 0.0 [- 1 -]",
       "77 39000 1000 41000 1500 0.000000 [- 1 -]", nullptr},
      {"arc direction 3", "33 10000 0 0 0 0 -10000 1", "33 10000 0 0 0 0 -10000 3", nullptr},
      {"paint kind 4 and density 150", "-3 255 128 0 1 100 0.000000 0 0", "-3 255 128 0 4 150 0.000000 0 0", nullptr},
      {"negative pen width", "0 0 0 0 35", "0 0 0 0 -35", nullptr},
      {"other text bits", "-41 2", "-41 18", nullptr},
      {"word with blanks", "GO_DRAFT", " GO_DRAFT\t ", nullptr},
      {"key with tabs and a leading blank", "MONOCHROME = 0", " MONOCHROME\t=\t1 ", nullptr},
      {"integer key as real", "COPIES = 1", "COPIES = 1.000000", nullptr},
      {"key with sign", "PAPER_Y = 297", "PAPER_Y = +0297", nullptr},
      {"flags not 1", "MONOCHROME = 0", "MONOCHROME = 5", nullptr},
      {"book bits beyond", "BOOK = 0", "BOOK = 8", nullptr},
      {"scale as integer", "SCALE_Y = 1.000000", "SCALE_Y = 1", nullptr},
      {"keys the stage never uses", "MIRROR = 0", "MIRROR = sideways", nullptr},
  };
  for (const Mutation& m : cases) {
    SCOPED_TRACE(m.name);
    std::vector<std::string> changed = lines;
    const size_t at = LineOf(lines, m.line);
    ASSERT_NE(at, 0u);
    // "% a note" is inserted before DRVVKPRN_START, and the start line stays in place.
    if (std::string(m.name) == "start not first") {
      changed.insert(changed.begin() + (at - 1), m.replacement);
    } else if (std::string(m.name) == "paper size in blanks") {
      // The literal is split before "297" because a hex escape takes every hex digit that follows
      // it, so "\x40297" would be one escape. The line is inserted before the last line and must
      // pass with no warning.
      changed.insert(changed.end() - 1, "DRVVKPRN_PAGE_SIZE_CHG = \t420 ,\x81\x40" "297 ");
    } else if (m.replacement) {
      changed[at - 1] = m.replacement;
    } else {
      changed.erase(changed.begin() + (at - 1));
    }
    const PmpProblem problem = Pmp_Check(JoinLines(changed), false, &warnings);
    EXPECT_FALSE(problem) << problem.line << ": " << problem.reason;
    // A null reason means the edit must leave no warning at all.
    if (!m.reason) {
      EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front().reason);
      continue;
    }
    // The warning that tells the change (keys out of order also leave one
    // missing), on the changed line; a missing key is told at the GO_ word
    // that ends its group.
    ASSERT_FALSE(warnings.empty());
    const PmpProblem* told = nullptr;
    for (const PmpProblem& w : warnings)
      if (!told && w.reason.find(m.reason) != std::string::npos) told = &w;
    ASSERT_NE(told, nullptr) << warnings.front().reason;
    // A missing key is reported at the GO word that ends its group, not at the removed line. Those
    // cases, and the two-colour method, are matched only by reason.
    if (std::string(m.reason).find("not given") == std::string::npos && std::string(m.name) != "two-colour method") {
      EXPECT_EQ(told->line, at + m.later);
    }
  }
}

TEST(PmpCheck, LineEndsAndTheCancelledJob) {
  const std::string base = Written(pmptest::WriteOneSheet);
  // LF endings read as CR LF ones, alone or mixed, with nothing to warn of.
  std::string lf = base;
  // Removes the CR of each CR LF, one pair at a time, until none is left.
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  std::vector<PmpProblem> warnings;
  PmpProblem problem = Pmp_Check(lf, false, &warnings);
  EXPECT_FALSE(problem) << problem.line << ": " << problem.reason;
  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(Pmp_Check(lf.substr(0, 40) + base.substr(base.find("\r\n", 40) + 2), false));
  // A CR alone inside a line, and a last line cut short.
  std::string cr = base;
  // The 12 bytes "COPIES = 1\r\n" become "COPIES = 1\r". The lone CR then sits inside a line
  // joined to the next one.
  cr.replace(cr.find("COPIES = 1\r\n"), 12, "COPIES = 1\r");
  EXPECT_NE(Pmp_Check(cr, false).reason.find("CR inside"), std::string::npos);
  // The last line without its line end is a line.
  EXPECT_FALSE(Pmp_Check(base.substr(0, base.size() - 2), false, &warnings));
  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(Pmp_Check(lf.substr(0, lf.size() - 1), false));
  // Dropping only the final LF leaves a trailing CR, and the script is still accepted.
  EXPECT_FALSE(Pmp_Check(base.substr(0, base.size() - 1), false));
  EXPECT_NE(Pmp_Check("", false).reason.find("no DRVVKPRN_START"), std::string::npos);
  // Lines after the end are not read: blank ones, or another script.
  EXPECT_FALSE(Pmp_Check(base + "\r\n\r\n", false, &warnings));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].reason.find("after DRVVKPRN_END"), std::string::npos);

  // A stopped job: no END, ending inside a section, is accepted as cancelled.
  const std::string cut = base.substr(0, base.find("FINISH_DRAFT\r\n"));
  EXPECT_TRUE(Pmp_Check(cut, false));
  EXPECT_NE(Pmp_Check(cut, false).reason.find("ends inside DRAFT_SECTION_START"), std::string::npos);
  EXPECT_FALSE(Pmp_Check(cut, true));
  EXPECT_FALSE(Pmp_Check(base, true));
  // ... but it still began properly, and what it holds is still checked.
  EXPECT_TRUE(Pmp_Check(cut + "2 1\r\n", true));
  // An OUTPUT word inside the open draft section is still a framing fault.
  EXPECT_TRUE(Pmp_Check(cut + "DRVVKPRN_OUTPUT\r\n", true));
}

TEST(PmpCheck, PageJobFraming) {
  const std::string three = Written(pmptest::WriteThreeSheets);
  ASSERT_FALSE(Pmp_Check(three, false));
  const std::vector<std::string> lines = SplitLines(three);
  // An initialise section after PAGE_CHANGE, none after OUTPUT.
  std::string after_change = three;
  const size_t init_start = three.find("INITIALIZE_SECTION_START");
  // Adding 24, the length of "INITIALIZE_SECTION_END\r\n", takes the whole section including its
  // last line end.
  const size_t init_end = three.find("INITIALIZE_SECTION_END\r\n") + 24;
  const std::string init_section = three.substr(init_start, init_end - init_start);
  // Adding 22, the length of "DRVVKPRN_PAGE_CHANGE\r\n", inserts the copy directly after that
  // line.
  after_change.insert(after_change.find("DRVVKPRN_PAGE_CHANGE\r\n") + 22, init_section);
  PmpProblem problem = Pmp_Check(after_change, false);
  // The fault is named at the first inserted line, the line after PAGE_CHANGE.
  EXPECT_EQ(problem.line, LineOf(lines, "DRVVKPRN_PAGE_CHANGE") + 1);
  EXPECT_NE(problem.reason.find("PAGE_CHANGE"), std::string::npos);

  std::vector<std::string> no_init = lines;
  const size_t output = LineOf(lines, "DRVVKPRN_OUTPUT");
  // output is the 1-based number of the OUTPUT line, so as an index it points to the line after
  // it. Erasing 29 lines from there leaves the next remaining line at number output + 1.
  no_init.erase(no_init.begin() + output, no_init.begin() + output + 26 + 3);
  problem = Pmp_Check(JoinLines(no_init), false);
  EXPECT_EQ(problem.line, output + 1);
  EXPECT_NE(problem.reason.find("must follow"), std::string::npos) << problem.reason;

  // A second page job after the end is not read.
  std::vector<PmpProblem> warnings;
  // The doubled script must give exactly one warning, on the first line of the second copy.
  EXPECT_FALSE(Pmp_Check(three + three, false, &warnings));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].line, lines.size() + 1);
}

}  // namespace

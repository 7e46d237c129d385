/*
 * Tests the FTF scanner, the parser and writer, the per-thread enumerator and rewriter, and
 * FtfBaseChange. Files are made and checked through Native paths under a temporary root, while the
 * code under test is given the drive-style Suite path of the same name. The enumerator and
 * rewriter tests also run a second thread meanwhile, showing that each thread keeps its own open
 * file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "spooler/ftf/ftf_file.h"
#include "spooler/ftf/ftf_scan.h"
#include "toolframe/tests/temp_root.h"

namespace {

class FtfTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(root_.dir() + "/spool"); }
  std::string Native(const std::string& name) const { return root_.dir() + "/spool/" + name; }
  static std::string Suite(const std::string& name) { return "C:\\spool\\" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Counts regular files, showing that a finished rewrite leaves no temporary file beside the FTF
  // file.
  size_t FilesInSpool() const {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(root_.dir() + "/spool")) n += e.is_regular_file();
    return n;
  }
  TempRoot root_;
};

// The commands a line holds, as the scanner finds them.
std::vector<std::string> Commands(const std::string& line) {
  std::vector<std::string> found;
  // Each search starts where the previous command ended, as the enumerator and rewriter do.
  size_t pos = 0, start = 0, end = 0;
  while (Ftf_NextCommand(line, pos, &start, &end)) {
    found.push_back(line.substr(start, end - start));
    pos = end;
  }
  return found;
}

TEST(FtfScan, CommandsOfALine) {
  struct Case {
    std::string line;
    std::vector<std::string> commands;
  };
  // "##" is a literal "#", so the OVERF after it is plain text. A "#" with no "}" later on the
  // line starts nothing. In the last case the "}" and "{" bytes are trail bytes of double-byte
  // characters, so only the final "}" closes the command.
  const Case cases[] = {
      {"text ##OVERF{\"a\"} more", {}},
      {"#BMPF{\"a\",1,2,ON,0,0,0}x#BMPF{\"b\",1,2,ON,0,0,0}", {"#BMPF{\"a\",1,2,ON,0,0,0}", "#BMPF{\"b\",1,2,ON,0,0,0}"}},
      {"#TITLE{\"no end\"", {}},
      // 0x83 0x7B and 0x83 0x7D are double-byte characters, never braces.
      {"#TITLE{\"\x83\x7D\x83\x7B\"}", {"#TITLE{\"\x83\x7D\x83\x7B\"}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Commands(c.line), c.commands) << c.line;
}

TEST(FtfParse, WordsArgumentsAndForms) {
  FtfParam p;
  // The word has 21 letters, one more than kFtfWordMax.
  EXPECT_EQ(Ftf_ParseCommand("#ABCDEFGHIJKLMNOPQRSTU{1}", &p), 0);  // 21-byte word
  EXPECT_EQ(Ftf_ParseCommand("#NOSUCH{1}", &p), 0);
  EXPECT_EQ(Ftf_ParseCommand("#TOF}", &p), 0);  // no "{"
  ASSERT_EQ(Ftf_ParseCommand("#TITLE{\"a,b\"}", &p), FTF_TITLE);
  EXPECT_STREQ(p.text, "a,b");  // a quoted comma stays in its argument
  ASSERT_EQ(Ftf_ParseCommand("#ESCF{x\"C:\\e.esc\"y,1.5,2}", &p), FTF_ESCF);
  EXPECT_STREQ(p.text, "C:\\e.esc");
  EXPECT_DOUBLE_EQ(p.number1, 1.5);
  // FONTCOLOR carries three colour values; with two, the arguments are traced but the code is
  // still returned.
  EXPECT_EQ(Ftf_ParseCommand("#FONTCOLOR{1,2}", &p), FTF_FONTCOLOR);  // bad arguments keep the code
  ASSERT_EQ(Ftf_ParseCommand("#HLINE{1,2,3,0.5,HASEN,BOTTOM}", &p), FTF_HLINE);
  EXPECT_EQ(p.line_type, 2);
  EXPECT_EQ(p.position, 102);
  ASSERT_EQ(Ftf_ParseCommand("#PAPERSIZE{FREE,100,200}", &p), FTF_PAPERSIZE);
  EXPECT_EQ(p.value, FTFV_FREE);
  // Value words are compared exactly: the test expects 1202 (FTFV_LANDSCAPE) here, while lowercase
  // "on" matches no word.
  EXPECT_EQ(Ftf_ValueCode("横"), 1202);
  EXPECT_EQ(Ftf_ValueCode("on"), 0);
}

TEST(FtfParse, WrittenForms) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Numbers are written back with six decimals, words and quoted text as read, and TOF writes
  // nothing at all.
  const Case cases[] = {
      {"#BMPF{\"a.bmp\",1,2,OFF,1,2,3}", "#BMPF{\"a.bmp\",1.000000,2.000000,OFF,1,2,3}"},
      {"#FONT{\"ＭＳ 明朝\"}", "#FONT{\"ＭＳ 明朝\"}"},
      {"#PAPERSIZE{A3}", "#PAPERSIZE{A3}"},
      {"#WAKU{0.5,JISSEN,INSIDE}", "#WAKU{0.500000,JISSEN,INSIDE}"},
      {"#TOF{}", ""},
  };
  for (const Case& c : cases) {
    FtfParam p;
    ASSERT_NE(Ftf_ParseCommand(c.in, &p), 0) << c.in;
    std::string text;
    EXPECT_EQ(Ftf_WriteCommand(&text, &p), 1);
    EXPECT_EQ(text, c.out);
  }
}

// Random lines built from braces, quotes, commas, command letters and lead and trail bytes check
// three things. Every command found ends past the search start, the parsed text never exceeds 260
// bytes, and writing any parse result completes. The fixed seed makes failures repeat;
// VEK_FUZZ_ROUNDS changes the round count.
TEST(FtfParse, RandomCommandsStayBounded) {
  std::mt19937 random(16);
  const char alphabet[] = "#{}\",BMPFOVERESCTITLE0123456789.\x83\x7B\x7D \xE0";
  int rounds = std::getenv("VEK_FUZZ_ROUNDS") ? std::atoi(std::getenv("VEK_FUZZ_ROUNDS")) : 3000;
  for (int round = 0; round < rounds; ++round) {
    std::string line(random() % 600, ' ');
    for (char& c : line) c = alphabet[random() % (sizeof alphabet - 1)];
    size_t pos = 0, start = 0, end = 0;
    while (Ftf_NextCommand(line, pos, &start, &end)) {
      ASSERT_GT(end, pos);
      FtfParam p;
      Ftf_ParseCommand(line.substr(start, end - start).c_str(), &p);
      ASSERT_LE(strnlen(p.text, sizeof p.text), 260u);
      std::string text;
      Ftf_WriteCommand(&text, &p);
      pos = end;
    }
  }
}

TEST_F(FtfTest, EnumeratorWalksEveryCommandOfItsCode) {
  // The three BMPF commands span a CRLF line, an LF line and a last line with no line end; two
  // share the first line.
  Write("a.ftf", "#BMPF{\"1\",0,0,ON,0,0,0} #BMPF{\"2\",0,0,ON,0,0,0}\r\n#OVERF{\"o\"}\n#BMPF{\"3\",0,0,ON,0,0,0}");
  FtfParam p;
  ASSERT_EQ(EnumCOM_Start(Suite("a.ftf").c_str(), FTF_BMPF), 1);
  EXPECT_EQ(EnumCOM_Start(Suite("a.ftf").c_str(), FTF_BMPF), 0);  // one per thread
  // Another thread has an enumeration of its own meanwhile.
  std::thread other([&] {
    FtfParam q;
    ASSERT_EQ(EnumCOM_Start(Suite("a.ftf").c_str(), FTF_OVERF), 1);
    EXPECT_EQ(EnumCOM_Next(&q), 1);
    EXPECT_STREQ(q.text, "o");
    EXPECT_EQ(EnumCOM_End(), 1);
  });
  other.join();
  std::vector<std::string> texts;
  while (EnumCOM_Next(&p)) texts.push_back(p.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(EnumCOM_End(), 1);
  // Once ended, the thread has no enumeration, so a second end returns 0.
  EXPECT_EQ(EnumCOM_End(), 0);
  testing::internal::CaptureStdout();
  // A missing file gives 0 and prints the open error with the path as given.
  EXPECT_EQ(Ftf_FindFirst(Suite("missing.ftf").c_str(), FTF_OVERF, &p), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FTFﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ[C:\\spool\\missing.ftf]\n");
}

// The 2000-byte line, the "##" text, the CRLF ends and the last line without a line end all
// survive. So does its closing double-byte character, whose trail byte is a backslash.
TEST_F(FtfTest, RewriteKeepsEveryOtherByte) {
  std::string long_line(2000, 'x');
  long_line += "#OVERF{\"old\"}";
  std::string head = "head ## text\r\n" + long_line;
  std::string tail = "\r\nlast line without end \x95\x5C";
  Write("a.ftf", head + " mid #OVERF{\"second\"}" + tail);
  FtfParam values{};
  std::strcpy(values.text, "C:\\spool\\NEW.E1");
  ASSERT_EQ(COMChange_Start(Suite("a.ftf").c_str(), FTF_OVERF), 1);
  EXPECT_EQ(COMChange_Start(Suite("a.ftf").c_str(), FTF_OVERF), 0);
  // Reception and transfer rewrite on threads of their own: another thread's
  // rewrite goes on meanwhile.
  Write("b.ftf", "#OVERF{\"b\"}\n");
  std::thread other([&] {
    FtfParam b{};
    std::strcpy(b.text, "B2");
    ASSERT_EQ(COMChange_Start(Suite("b.ftf").c_str(), FTF_OVERF), 1);
    EXPECT_EQ(COMChange_Write(&b), 1);
    EXPECT_EQ(COMChange_End(), 1);
  });
  other.join();
  EXPECT_EQ(Read("b.ftf"), "#OVERF{\"B2\"}\n");
  // b.ftf is removed so that the count below sees only a.ftf.
  std::filesystem::remove(Native("b.ftf"));
  // A write without values passes the first OVERF through unchanged; the next write replaces the
  // second.
  EXPECT_EQ(COMChange_Write(nullptr), 1);  // the first unchanged
  EXPECT_EQ(COMChange_Write(&values), 1);
  EXPECT_EQ(COMChange_End(), 1);
  EXPECT_EQ(Read("a.ftf"), head + " mid #OVERF{\"C:\\spool\\NEW.E1\"}" + tail);
  EXPECT_EQ(FilesInSpool(), 1u) << "no temporary file stays";
  Write("empty.ftf", "");
  EXPECT_EQ(COMChange_Start(Suite("empty.ftf").c_str(), FTF_OVERF), 0);
}

// Id 14 names the OVERF command and id 15 the ESCF ones; command_index picks which ESCF. The name
// replaces the ".001" extension with ".E" and the number in hex, so JOB.001 with number 2 becomes
// JOB.E2. The rewritten ESCF commands carry their numbers in the six-decimal written form.
TEST_F(FtfTest, ReceivedCompanionsGetDistinctNames) {
  Write("JOB.001", "#OVERF{\"D:\\form.ovl\"}\n#ESCF{\"D:\\a.esc\",1,2}\n#ESCF{\"D:\\b.esc\",3,4}\n");
  char name[260];
  ASSERT_EQ(FtfBaseChange(Suite("JOB.001").c_str(), 14, 0, 0, name), 1);
  EXPECT_STREQ(name, "C:\\spool\\JOB.E0");
  ASSERT_EQ(FtfBaseChange(Suite("JOB.001").c_str(), 15, 0, 1, name), 1);
  EXPECT_STREQ(name, "C:\\spool\\JOB.E1");
  ASSERT_EQ(FtfBaseChange(Suite("JOB.001").c_str(), 15, 1, 2, name), 1);
  EXPECT_STREQ(name, "C:\\spool\\JOB.E2");
  EXPECT_EQ(Read("JOB.001"),
            "#OVERF{\"C:\\spool\\JOB.E0\"}\n#ESCF{\"C:\\spool\\JOB.E1\",1.000000,2.000000}\n"
            "#ESCF{\"C:\\spool\\JOB.E2\",3.000000,4.000000}\n");
  // No third ESCF: the name is still given, the file stays as it was.
  std::string before = Read("JOB.001");
  // There are only two ESCF commands, so index 2 finds none: the call still fills the name but
  // returns 0 and leaves the file as it was.
  EXPECT_EQ(FtfBaseChange(Suite("JOB.001").c_str(), 15, 2, 3, name), 0);
  EXPECT_STREQ(name, "C:\\spool\\JOB.E3");
  EXPECT_EQ(Read("JOB.001"), before);
  // Id 13 has no command, so the call returns 0.
  EXPECT_EQ(FtfBaseChange(Suite("JOB.001").c_str(), 13, 0, 0, name), 0);
}

}  // namespace

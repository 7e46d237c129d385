// The texts the PDF road builds: Distiller's command forms, the wrapper of
// several parts, the job-option edit of one line and of a file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/printout/pdf/pdf_commands.h"
#include "driver/printout/pdf/pdf_joboptions.h"
#include "driver/printout/pdf/pdf_parts.h"

TEST(PdfCommand, TextFormWithAndWithoutJobOptions) {
  // Without job options no /J appears; empty job options and an empty PDF path drop both /J and
  // /O, leaving /Q and the quoted book.
  EXPECT_EQ(VekPdf_CommandText("C:\\tmp\\Book.PS", nullptr, "D:\\out.pdf"),
            " /Q /O \"D:\\out.pdf\" \"C:\\tmp\\Book.PS\"");
  EXPECT_EQ(VekPdf_CommandText("C:\\tmp\\Book.PS", "C:\\s\\A.joboptions", "D:\\out.pdf"),
            " /Q /O \"D:\\out.pdf\" /J \"C:\\s\\A.joboptions\" \"C:\\tmp\\Book.PS\"");
  EXPECT_EQ(VekPdf_CommandText("C:\\tmp\\Book.PS", "", ""), " /Q \"C:\\tmp\\Book.PS\"");
}

TEST(PdfCommand, OldBlockHoldsQuotedPathsAt4And264) {
  unsigned char block[kPdfCommandBlockSize];
  // The 0xAA fill reveals any byte the builder does not write.
  std::memset(block, 0xAA, sizeof block);
  VekPdf_CommandBlock("C:\\tmp\\Book.PS", "D:\\out.pdf", block);
  // The first four bytes are zero, the book's quoted path starts at 4 and the PDF's at 264.
  EXPECT_EQ(block[0] | block[1] | block[2] | block[3], 0);
  EXPECT_STREQ(reinterpret_cast<char*>(block + 4), "\"C:\\tmp\\Book.PS\"");
  EXPECT_STREQ(reinterpret_cast<char*>(block + 264), "\"D:\\out.pdf\"");
  EXPECT_EQ(block[523], 0);
  VekPdf_CommandBlock("C:\\tmp\\Book.PS", nullptr, block);
  // A null PDF path leaves the field at 264 an empty string.
  EXPECT_EQ(block[264], 0);
  // A path too long for its field is cut, never run past it.
  VekPdf_CommandBlock(std::string(400, 'x').c_str(), nullptr, block);
  // The field from 4 to 263 holds 259 characters and its terminator.
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(block + 4)), 259u);
}

TEST(PdfWrapper, OneLinePerPartWithParenthesesEscaped) {
  // The second path holds parentheses and the third a backslash; each comes out escaped with a
  // backslash.
  std::string text = VekPdf_WrapperText({"/r/tmp/PG1.PS", "/r/a (copy)/PG2.PS", "/r/b\\c/PG3.PS"});
  EXPECT_EQ(text,
            "/prun { /mysave save def dup = flush RunFile clear cleardictstack mysave restore } def\n"
            "\n"
            "(/r/tmp/PG1.PS) prun\n"
            "(/r/a \\(copy\\)/PG2.PS) prun\n"
            "(/r/b\\\\c/PG3.PS) prun\n");
}

// The cases cover a plain value, a lower-case key with the old value twice (both copies change),
// the key alone, a tab kept as the blank, a trailing blank not doubled, and a line without the
// key.
TEST(PdfJobOption, LineEdits) {
  struct Case {
    const char* line;
    const char* want;  // null: the key is not in the line
  } cases[] = {
      {"  /CannotEmbedFontPolicy /Error", "  /CannotEmbedFontPolicy /Warning"},
      {"/cannotembedfontpolicy /OK /OK", "/cannotembedfontpolicy /Warning /Warning"},
      {"  /CannotEmbedFontPolicy", "  /CannotEmbedFontPolicy /Warning"},
      {"/CannotEmbedFontPolicy\t/Error", "/CannotEmbedFontPolicy\t/Warning"},
      {"/CannotEmbedFontPolicy ", "/CannotEmbedFontPolicy /Warning"},
      {"  /EmbedAllFonts true", nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    bool found = VekPdf_SetOptionInLine(c.line, "CannotEmbedFontPolicy", "/Warning", &out);
    // A wrong found flag ends the test; out is checked only for cases that expect an edit.
    ASSERT_EQ(found, c.want != nullptr) << c.line;
    if (c.want) {
      EXPECT_EQ(out, c.want) << c.line;
    }
  }
}

class PdfFiles : public ::testing::Test {
 protected:
  // Each test gets a fresh directory from mkdtemp, which TearDown removes with everything in it.
  void SetUp() override {
    char tmpl[] = "/tmp/printout-pdf-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A Windows text the kernel made, as a native path.
  static std::string Native(std::string path) {
    // Backslashes become slashes, so a name the kernel built can be opened with the standard
    // library here.
    for (char& c : path)
      if (c == '\\') c = '/';
    return path;
  }
  std::string dir_;
};

TEST_F(PdfFiles, JobOptionFileRewrittenInPlace) {
  const std::string path = dir_ + "/A.joboptions";
  // CRLF line ends and the untouched lines must come back byte for byte.
  std::ofstream(path, std::ios::binary) << "<<\r\n  /CannotEmbedFontPolicy /Error\r\n  /X 1\r\n>> setdistillerparams\r\n";
  ASSERT_EQ(VekPdf_SetJobOption(path.c_str(), nullptr, "CannotEmbedFontPolicy", "/Warning"), 0);
  EXPECT_EQ(Read(path), "<<\r\n  /CannotEmbedFontPolicy /Warning\r\n  /X 1\r\n>> setdistillerparams\r\n");
  // Only the edited file is left: the temporary one replaced it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(PdfFiles, JobOptionFailuresLeaveTheFile) {
  const std::string path = dir_ + "/B.joboptions";
  std::ofstream(path, std::ios::binary) << "<< /X 1 >> setdistillerparams\n";
  // This file lacks the key, so the call returns -19089; the file keeps its text and no temporary
  // file is left.
  EXPECT_EQ(VekPdf_SetJobOption(path.c_str(), nullptr, "CannotEmbedFontPolicy", "/Warning"), -19089);
  EXPECT_EQ(Read(path), "<< /X 1 >> setdistillerparams\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  // A source that does not open is a failure, not a success.
  EXPECT_EQ(VekPdf_SetJobOption((dir_ + "/missing").c_str(), nullptr, "K", "V"), -19086);
  // A target in a folder that does not exist cannot be opened.
  EXPECT_EQ(VekPdf_SetJobOption(path.c_str(), (dir_ + "/no/such/T").c_str(), "X", "2"), -19087);
  EXPECT_EQ(VekPdf_SetJobOption(nullptr, nullptr, "K", "V"), -19084);
  EXPECT_EQ(VekPdf_SetJobOption(path.c_str(), nullptr, "", "V"), -19083);
  EXPECT_EQ(VekPdf_SetJobOption(path.c_str(), nullptr, "K", nullptr), -19083);
}

TEST_F(PdfFiles, PartsMergeOneRenamedSeveralWrapped) {
  const std::string book = dir_ + "/Book.PS";
  // An existing book shows that the single part replaces it.
  std::ofstream(book) << "old book";
  VekPdf_PartsBegin(book.c_str());
  char name[260];
  ASSERT_EQ(VekPdf_PartsNewName(name), 0);
  std::ofstream(Native(name)) << "%!PS one";
  ASSERT_EQ(VekPdf_PartsMerge(), 0);
  EXPECT_EQ(Read(book), "%!PS one");
  // The part was moved, not copied.
  EXPECT_FALSE(std::filesystem::exists(Native(name)));
  VekPdf_PartsEnd();

  VekPdf_PartsBegin(book.c_str());
  std::string parts[3];
  for (auto& part : parts) {
    ASSERT_EQ(VekPdf_PartsNewName(name), 0);
    // Each name sits directly in the book's folder, with prefix PG and extension .PS.
    EXPECT_EQ(std::string(name).substr(dir_.size() + 1, 2), "PG");
    EXPECT_EQ(std::string(name).substr(std::strlen(name) - 3), ".PS");
    part = Native(name);
  }
  ASSERT_EQ(VekPdf_PartsMerge(), 0);
  std::string wrapper = Read(book);
  // Only the presence of each line is checked, not their order.
  for (const auto& part : parts) EXPECT_NE(wrapper.find("(" + part + ") prun\n"), std::string::npos) << wrapper;
  VekPdf_PartsEnd();
  for (const auto& part : parts) EXPECT_FALSE(std::filesystem::exists(part));
  // PartsEnd also empties the list.
  EXPECT_TRUE(VekPdf_Parts().empty());
  // Without a book no part can be made.
  EXPECT_EQ(VekPdf_PartsNewName(name), -9702);
}

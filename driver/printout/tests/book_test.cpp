// Page files of a book: only the absolute files a page names (FILENAME,
// PROPERTY_FILE) are copied into the book folder, lines of any length pass
// whole, and deleting a page deletes only files inside the book folder, so
// a text that merely holds ":\" or a line left unrewritten never costs the
// user a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/printout/prn_book.h"
#include "driver/printout/tests/stage_root.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // written in text mode
    out.push_back(line);
  }
  return out;
}

}  // namespace

class BookPages : public StageRoot {
 protected:
  void SetUp() override {
    StageRoot::SetUp();
    book_ = root_ + "/tmp/101/book";
    std::filesystem::create_directories(book_);
    std::filesystem::create_directories(root_ + "/data");
    for (const char* f : {"pic.bmp", "p.PPT", "keep.txt", "rel.bmp"}) std::ofstream(root_ + "/data/" + f) << f;
  }
  std::vector<std::string> BookFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(book_)) out.push_back(e.path().filename().string());
    return out;
  }
  std::string book_;
};

TEST_F(BookPages, OnlyAbsoluteFileValuesAreCopiedAndLinesPassWhole) {
  const std::string longTitle = "TITLE = [C:\\" + std::string(3000, 't') + "]";
  const std::string longDraft = "2 " + std::string(1500, '1') + " 0 0 0";
  struct Case {
    std::string line;
    bool rewritten;  // points at a copy in the book afterwards
  };
  const std::vector<Case> cases = {
      {"TITLE = [C:\\data\\keep.txt]", false},      // a text, though it holds ":\"
      {"FILENAME = [C:\\data\\pic.bmp]", true},
      {"PROPERTY_FILE = [C:\\data\\p.PPT]", true},
      {"FILENAME = [data\\rel.bmp]", false},        // relative: no file of ours to carry
      {"FILENAME = [C:\\data\\missing.bmp]", false},  // the copy fails: left as written
      {"FILENAME_X = [C:\\data\\pic.bmp]", false},  // another key
      {longTitle, false},
      {longDraft, false},
  };
  std::string script = dir_ + "/s.pmp";
  {
    std::ofstream out(script, std::ios::binary);
    for (const Case& c : cases) out << c.line << "\r\n";
  }
  ASSERT_EQ(DrvBook_AppendScript(101, script.c_str()), 1);
  std::string page;
  ASSERT_TRUE(DrvBook_PageName(101, 1, &page));
  std::vector<std::string> got = Lines(ReadAll(book_ + "/00100001.PMP"));
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line.substr(0, 60));
    if (cases[i].rewritten) {
      EXPECT_NE(got[i], cases[i].line);
      EXPECT_EQ(got[i].find("\\tmp\\101\\book\\"), got[i].find('[') + 3) << got[i];
    } else {
      EXPECT_EQ(got[i], cases[i].line);
    }
  }
  // The page file and the two copies; the user's files stay where they were.
  EXPECT_EQ(BookFiles().size(), 3u);
  for (const char* f : {"pic.bmp", "p.PPT", "keep.txt", "rel.bmp"})
    EXPECT_TRUE(std::filesystem::exists(root_ + "/data/" + f)) << f;
}

TEST_F(BookPages, DeletingAPageDeletesOnlyFilesInsideTheBook) {
  std::filesystem::create_directories(book_ + "/sub");
  std::ofstream(book_ + "/copy1") << "x";
  std::ofstream(book_ + "/sub/deeper") << "x";
  std::ofstream(root_ + "/tmp/101/beside") << "x";
  const std::string page = book_ + "/00100001.PMP";
  std::ofstream(page, std::ios::binary)
      << "FILENAME = [C:\\tmp\\101\\book\\copy1]\r\n"         // the book's own copy
      << "FILENAME = [C:\\data\\pic.bmp]\r\n"                 // a line left unrewritten
      << "PROPERTY_FILE = [C:\\data\\p.PPT]\r\n"
      << "TITLE = [C:\\data\\keep.txt]\r\n"
      << "FILENAME = [C:\\tmp\\101\\book\\..\\beside]\r\n"   // out of the book by ".."
      << "FILENAME = [C:\\tmp\\101\\book\\sub\\deeper]\r\n"  // not the book folder itself
      << "FILENAME = [c:/TMP/101/BOOK/missing]\r\n";
  std::string page_name;
  ASSERT_TRUE(DrvBook_PageName(101, 1, &page_name));
  DrvBook_DeletePage(101, page_name.c_str());
  EXPECT_FALSE(std::filesystem::exists(page));
  EXPECT_FALSE(std::filesystem::exists(book_ + "/copy1"));
  for (const std::string& kept : {root_ + "/data/pic.bmp", root_ + "/data/p.PPT", root_ + "/data/keep.txt",
                                  root_ + "/tmp/101/beside", book_ + "/sub/deeper"})
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
}

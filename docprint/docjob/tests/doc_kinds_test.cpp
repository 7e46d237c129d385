// Document kinds, the dialog block per extension and title cuts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "docprint/docjob/doc_kinds.h"
#include "maker/imagefile/sample_files.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Each case pairs a path with the flags DocJob_ChoiceFor must return. The other choice fields are
// expected to be the same for every path, so only the flags depend on the extension. Upper- and
// lower-case extensions are expected to give the same flags.
TEST(DocKinds, TheDialogBlockFollowsTheExtension) {
  struct {
    const char* path;
    int flags;
  } cases[] = {{"C:\\a.DOC", 7}, {"C:\\a.pdf", 7}, {"C:\\a.txt", 3}, {"C:\\a.FTF", 3},
               {"C:\\a.tif", 5}, {"C:\\a.dwg", 1}, {"C:\\a.DXF", 1}, {"C:\\a.b\\c", 1}};
  // The last case's only dot sits in a directory name, and it is expected to get 1.
  for (const auto& c : cases) {
    const PrintChoice choice = DocJob_ChoiceFor(c.path);
    // Streaming the path names the failing case in the test output.
    EXPECT_EQ(choice.flags, c.flags) << c.path;
    EXPECT_EQ(choice.size, 24);
    EXPECT_EQ(choice.scaling, 0);
    EXPECT_EQ(choice.first_page, 1);
    EXPECT_EQ(choice.last_page, 1);
  }
}

TEST(DocKinds, PrintableExtensionsAndConverters) {
  EXPECT_EQ(DocJob_IsPrintable("C:\\x\\plan.Dxf"), 1);
  EXPECT_EQ(DocJob_IsPrintable("C:\\x\\note.emf"), 1);
  EXPECT_EQ(DocJob_IsPrintable("C:\\x\\file.zip"), 0);
  // An empty path is expected to be neither printable nor an error.
  EXPECT_EQ(DocJob_IsPrintable(""), 0);
  EXPECT_STREQ(DocJob_ConverterOf("a.jdf"), "DRVQDML1.EXE");
  EXPECT_STREQ(DocJob_ConverterOf("a.CSF"), "DRVQDML2.EXE");
  EXPECT_STREQ(DocJob_ConverterOf("a.xls"), "OLECONV.EXE");
  EXPECT_STREQ(DocJob_ConverterOf("a.PDF"), "PDFCONV.EXE");
  // A null result means the extension is expected to need no converter.
  EXPECT_EQ(DocJob_ConverterOf("a.tif"), nullptr);
  EXPECT_EQ(DocJob_SheetKind("C:\\a.TXT"), 4);
  EXPECT_EQ(DocJob_SheetKind("C:\\a.ftf"), 9);
  EXPECT_EQ(DocJob_SheetKind("C:\\a.pdf"), 12);
}

TEST(DocKinds, AnyImageTheLibraryReadsIsPrintable) {
  // PNG and GIF are no extension of the lists, yet print as documents.
  tftest::ScratchRoot scratch("vek-dockinds-test");
  const std::string png = "C:\\photo.png", gif = "C:\\anim.gif", zip = "C:\\file.png";
  ASSERT_EQ(ImgSample_Png(png.c_str(), 20, 10, 0), 0);
  ASSERT_EQ(ImgSample_Gif(gif.c_str(), 20, 10), 0);
  std::ofstream(scratch.dir() + "/file.png", std::ios::binary) << "PK\3\4 not an image";
  EXPECT_EQ(DocJob_IsPrintable(png.c_str()), 1);
  EXPECT_EQ(DocJob_IsPrintable(gif.c_str()), 1);
  EXPECT_EQ(DocJob_SheetKind(gif.c_str()), 12);
  EXPECT_EQ(DocJob_IsPrintable(zip.c_str()), 0);
}

TEST(DocKinds, TitlesAreCutOnACharacterBoundary) {
  // Nineteen ASCII bytes and a double-byte character: a 20-byte cut must
  // not keep its lead byte alone.
  const std::string title = std::string(19, 'a') + "図面";
  // Twenty bytes of room plus one for the terminator; wide likewise holds 32 plus one.
  char out[21];
  DocJob_CutText(title.c_str(), 20, out);
  EXPECT_EQ(std::string(out), std::string(19, 'a'));
  // A title shorter than the limit is expected to come back whole.
  DocJob_CutText("平面図", 20, out);
  EXPECT_STREQ(out, "平面図");
  char wide[33];
  // With a 32-byte limit the whole title fits, so nothing is cut.
  DocJob_CutText(title.c_str(), 32, wide);
  EXPECT_EQ(std::string(wide), title);
}

}  // namespace

// The page-count module: each kind of document counted, the kinds it does
// not count refused, and the module found by name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "maker/imagefile/sample_files.h"
#include "maker/pagecount/page_count.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/vector_dc.h"
#include "platform/kernel/modules.h"

namespace {

// One temporary folder, created once for the whole suite, holds every file the tests write.
class PageCount : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/pagecount-test-XXXXXX";
    // mkdtemp replaces XXXXXX with a unique suffix and creates the folder.
    dir_ = mkdtemp(tmpl);
  }
  // Only joins a name to the folder and creates nothing, so it also serves the missing-file cases.
  static std::string P(const char* name) { return dir_ + "/" + name; }
  // Opened in binary so "\r\n" and form feeds are written exactly as given.
  static std::string Write(const char* name, const std::string& bytes) {
    const std::string path = P(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  // A PDF of A4 portrait, then A5 landscape, through the graphics layer.
  static std::string TwoPagePdf(const char* name) {
    // At 72 dpi a point is one device unit.
    gdi::VectorTarget target;
    target.path = P(name);
    target.dpiX = target.dpiY = 72;
    HDC dc = gdi::CreateVectorDC(target);
    DOCINFOA info{sizeof(DOCINFOA), "two", nullptr, nullptr, 0};
    bool ok = dc && StartDocA(dc, &info) > 0 && StartPage(dc) > 0 && EndPage(dc) > 0;
    // The paper changes between the pages, and ResetVectorDC applies it before the second
    // StartPage, so the two pages differ in size.
    target.paperWidthMm = 210, target.paperHeightMm = 148;
    ok = ok && gdi::ResetVectorDC(dc, target) && StartPage(dc) > 0 && EndPage(dc) > 0 && EndDoc(dc) > 0;
    if (dc) DeleteDC(dc);
    // EXPECT, not ASSERT, because this helper returns a value; the path is returned even on
    // failure.
    EXPECT_TRUE(ok);
    return target.path;
  }
  static std::string Lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }
  static std::string dir_;
};
std::string PageCount::dir_;

TEST_F(PageCount, EachKindCountedByItsOwnReader) {
  // ASSERT stops the test if the sample cannot be written, because the table below uses it.
  ASSERT_EQ(ImgSample_BilevelTiff(P("scan.tif").c_str(), 64, 48, 3, 200), 0);
  struct Case {
    std::string path;
    int pages;
  } cases[] = {
      {TwoPagePdf("two.pdf"), 2},
      {TwoPagePdf("upper.PDF"), 2},
      {Write("text.qdf", Lines(130)), 3},  // 60 lines a page
      {Write("form.CSF", "a\fb\fc\f"), 3},  // a closing form feed starts no page
      {Write("empty.jdf", ""), 1},
      {P("scan.tif"), 3},
  };
  for (const Case& c : cases) {
    // The count starts at -1 so a count left untouched cannot pass.
    int32_t count = -1;
    EXPECT_EQ(VP_GetAllPageCount(c.path.c_str(), &count), VP_OK) << c.path;
    EXPECT_EQ(count, c.pages) << c.path;
  }
}

TEST_F(PageCount, UncountedAndUnreadableDocumentsAnswerNonZeroAndLeaveTheCount) {
  // The first three are kinds not counted here. The rest are counted kinds that cannot be read,
  // including the missing files.
  const std::string paths[] = {
      Write("letter.DOC", "not counted here"),
      Write("sheet.xls", "not counted here"),
      Write("noext", "plain"),
      Write("broken.pdf", "%PDF-1.4\nnot a document\n"),
      Write("control.qdf", "a\x01" "b"),  // a control byte is no text
      Write("halfchar.jdf", "\x88"),       // a lead byte without its trail
      P("missing.pdf"),
      P("missing.qdf"),
  };
  for (const std::string& path : paths) {
    // 77 shows that no failure writes the count.
    int32_t count = 77;
    EXPECT_NE(VP_GetAllPageCount(path.c_str(), &count), VP_OK) << path;
    EXPECT_EQ(count, 77) << path;
  }
  int32_t count = 0;
  // A null path, an empty path and a null count are all refused before any file is looked at.
  EXPECT_NE(VP_GetAllPageCount(nullptr, &count), VP_OK);
  EXPECT_NE(VP_GetAllPageCount("", &count), VP_OK);
  EXPECT_NE(VP_GetAllPageCount(Write("t.qdf", "x").c_str(), nullptr), VP_OK);
}

TEST_F(PageCount, FoundByNameUntilRemoved) {
  // Registering first is what lets LoadLibraryA find the module; the test then looks it up by a
  // lower-case name without ".DLL".
  ASSERT_NE(VekPageCount_Register(), 0u);
  HMODULE module = LoadLibraryA("v3adazez");
  ASSERT_NE(module, 0u);
  const auto proc = reinterpret_cast<VpGetAllPageCountProc>(GetProcAddress(module, "VP_GetAllPageCount"));
  ASSERT_NE(proc, nullptr);
  int32_t count = 0;
  // 61 lines fill one page of 60 and put one line on a second, so the count is 2.
  EXPECT_EQ(proc(Write("named.qdf", Lines(61)).c_str(), &count), VP_OK);
  EXPECT_EQ(count, 2);
  FreeLibrary(module);
  // Once removed, the name no longer loads, and registering again makes it loadable once more.
  ASSERT_TRUE(Kernel_RemoveBuiltinModule(kPageCountModuleName));
  EXPECT_EQ(LoadLibraryA(kPageCountModuleName), 0u);
  EXPECT_NE(VekPageCount_Register(), 0u);
  EXPECT_NE(LoadLibraryA(kPageCountModuleName), 0u);
}

}  // namespace

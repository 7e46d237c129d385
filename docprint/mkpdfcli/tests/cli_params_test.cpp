// The client's parameter file, its checks, the paper and the property file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "docprint/mkpdfcli/cli_page_count.h"
#include "docprint/mkpdfcli/cli_params.h"

namespace {

// Keys match without regard to case, values are trimmed, "//" starts a comment on any line,
// unknown keys are dropped, and after FILES each non-blank line is a document path.
TEST(MkPdfCliParams, KeysCommentsAndFiles) {
  const MkPdfCliParams p = MkPdfCli_ParseParams(
      "// a comment line\r\n"
      "\r\n"
      "papersizeid = 2   // keys without case, values trimmed\r\n"
      "PaperSizeNo=\t4\r\n"
      "PAPERDIR=1\r\n"
      "PAPERDIR=2\r\n"  // a later line wins
      "YOHAKU=-5\r\n"
      "PPTFILE=\x81\x40" "C:\\tmp\\job.ppt\x81\x40\r\n"  // full-width spaces trimmed
      "UNKNOWN=7\r\n"
      "FILES\r\n"
      "C:\\data\\two.pdf  // comments here too\r\n"
      "\r\n"
      "PAGENUM=1\r\n"  // a key line after FILES is a document
      "/native/KINDS.DRW");
  EXPECT_EQ(p.paper_size_id, 2);
  EXPECT_EQ(p.paper_size_no, 4);
  EXPECT_EQ(p.paper_dir, 2);
  EXPECT_EQ(p.margin, -5);
  EXPECT_EQ(p.ppt_file, "C:\\tmp\\job.ppt");
  // 0 because the PAGENUM line came after FILES and so became a document.
  EXPECT_EQ(p.page_num, 0);
  EXPECT_EQ(p.files, (std::vector<std::string>{"C:\\data\\two.pdf", "PAGENUM=1", "/native/KINDS.DRW"}));
  EXPECT_FALSE(p.oversized);
  // Defaults for keys the file never gave: centring 1, scale -3, numbering from 1.
  EXPECT_EQ(p.center_id, 1);
  EXPECT_EQ(p.scale_id, -3);
  EXPECT_EQ(p.page_no_start, 1);
}

// Each parameter text is parsed and checked on its own, and the test compares the verdict with the
// expected one.
TEST(MkPdfCliParams, ChecksInTheirOrder) {
  const std::string valid = "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\n";
  struct Case {
    std::string text;
    bool accepted;
  } cases[] = {
      {valid, true},
      {"PAPERSIZEID=2\nPAPERSIZENO=7\nPAPERDIR=1\n", false},
      {"PAPERSIZEID=3\nPAPERSIZENO=0\nPAPERDIR=2\n", true},
      {"PAPERSIZEID=4\nPAPERSIZENO=0\nPAPERDIR=1\n", false},
      {"PAPERSIZEID=2\nPAPERSIZENO=4\n", false},  // no orientation
      {valid + "CENTERID=3\n", false},
      {"PAPERSIZEID=1\nPAPERDIR=1\nPAPERWIDTH=100\n", false},  // a free paper needs both sides
      {"PAPERSIZEID=1\nPAPERDIR=1\nPAPERWIDTH=100\nPAPERHIGHT=0.5\n", true},
      {valid + "SCALEID=1\n", false},
      {valid + "SCALEID=-4\n", false},
      {valid + "PAGENO_UD=3\n", false},
      {valid + "PAGENO_LCR=0\n", false},
      {valid + "YOHAKU=-20\n", true},  // margins are not checked
      {valid + "FILES\n" + std::string(261, 'x') + "\n", false},
      {valid + "FILES\n" + std::string(260, 'x') + "\n", true},
      {valid + "FILES\n" + std::string(4001, 'x') + "\n", false},
  };
  // Only the first 80 bytes of a failing case are printed, which keeps the 4001-byte case
  // readable.
  for (const Case& c : cases)
    EXPECT_EQ(MkPdfCli_CheckParams(MkPdfCli_ParseParams(c.text)), c.accepted) << c.text.substr(0, 80);
}

// PAPERDIR=2 swaps the sides: kind 3 number 5 gives 257 by 182. Free sizes round half away from
// zero: 100.5 becomes 101, and 200.49 becomes 200.
TEST(MkPdfCliParams, PaperSizeRoundedHalfAway) {
  struct Case {
    const char* text;
    int width, height;
  } cases[] = {
      {"PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\n", 210, 297},
      {"PAPERSIZEID=3\nPAPERSIZENO=5\nPAPERDIR=2\n", 257, 182},
      {"PAPERSIZEID=2\nPAPERSIZENO=0\nPAPERDIR=2\n", 1189, 841},
      {"PAPERSIZEID=1\nPAPERDIR=1\nPAPERWIDTH=100.5\nPAPERHIGHT=200.49\n", 101, 200},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    MkPdfCli_PaperSize(MkPdfCli_ParseParams(c.text), &w, &h);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
}

// The PDF path sits in bytes 0 to 259 and the options path from byte 260. A field with no NUL ends
// before its last byte, so 260 'p' read back as 259. A short file leaves the options empty, and a
// missing file fails.
TEST(MkPdfCliParams, PropertyFieldsEndWithinTheirBytes) {
  // mkdtemp rewrites its template in place, so the template is a writable array.
  char tmpl[] = "/tmp/mkpdfcli-ppt-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  std::string bytes = std::string(260, 'p') + "C:\\opts.joboptions";
  bytes.resize(520, '\0');
  std::ofstream(dir + "/full.ppt", std::ios::binary) << bytes;
  std::string pdf, options;
  ASSERT_TRUE(MkPdfCli_ReadPropertyFile((dir + "/full.ppt").c_str(), &pdf, &options));
  EXPECT_EQ(pdf, std::string(259, 'p'));
  EXPECT_EQ(options, "C:\\opts.joboptions");
  std::ofstream(dir + "/short.ppt", std::ios::binary) << "/out/a.pdf";
  ASSERT_TRUE(MkPdfCli_ReadPropertyFile((dir + "/short.ppt").c_str(), &pdf, &options));
  EXPECT_EQ(pdf, "/out/a.pdf");
  EXPECT_EQ(options, "");
  EXPECT_FALSE(MkPdfCli_ReadPropertyFile((dir + "/missing.ppt").c_str(), &pdf, &options));
}

// Of the seven lines, 3 count. The bracketed framing words inside the FTF lines add nothing, a
// final line without a line break still counts, and an empty script counts 0.
TEST(MkPdfCliPageCount, OnlyFramingLinesCountPages) {
  const std::string script =
      "DRVVKPRN_START\r\n7 0 0 10 0 0.000000 [DRVVKPRN_END]\r\nDRVVKPRN_PAGE_CHANGE\r\n"
      "7 0 0 10 0 0.000000 [DRVVKPRN_PAGE_CHANGE]\r\nDRVVKPRN_OUTPUT\r\n DRVVKPRN_END\r\nDRVVKPRN_END\r\n";
  EXPECT_EQ(MkPdfCli_CountScriptPages(script), 3);
  EXPECT_EQ(MkPdfCli_CountScriptPages("DRVVKPRN_END"), 1);
  EXPECT_EQ(MkPdfCli_CountScriptPages(""), 0);
}

}  // namespace

/*
 * Tests the parameter-file reader: the key codes, the header and sheet pairs parsed from text, the
 * limits on paths and on ALLCOUNT, and reading from a file on disk. Read feeds a string through
 * fmemopen to the header reader and then, only if the header ends with kVekDrvParamDone, to the
 * entry reader for header->count pairs. Crlf makes the CR LF form of any text, so each job can be
 * checked with both line endings. kJob is the shared sample that most tests start from.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/plot/drv_param.h"

namespace {

// Reads a parameter file held in memory.
int Read(const std::string& text, VekDrvParamHeader* header, std::vector<VekDrvSheetEntry>* table) {
  // The buffer is opened for reading only, so the const_cast is there only to match fmemopen's
  // parameter type.
  FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  int rc = VekDrv_ParamReadHeader(file, header);
  // A header that ends with any other code is returned as it is, and no entries are read.
  if (rc == kVekDrvParamDone) rc = VekDrv_ParamReadEntries(file, table, header->count);
  std::fclose(file);
  return rc;
}

std::string Crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    // Puts '\r' before each '\n', so "A\nB\n" becomes "A\r\nB\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// ALLCOUNT is 2 but three pairs follow. The B pair gives SHEETFILE before DRAFTFILE, and the C
// pair is an extra one that the reader must ignore.
const std::string kJob =
    "ALLCOUNT = 2\n"
    "DESTINATION = [C:\\tmp\\103\\job.PMP]\n"
    "PPTFILE = []\n"
    "DRAFTFILE = [C:\\data\\A.DRW]\n"
    "SHEETFILE = [C:\\data\\A.PS]\n"
    "SHEETFILE = [C:\\data\\B.PS]\n"
    "DRAFTFILE = [C:\\data\\B.DRW]\n"
    "DRAFTFILE = [C:\\data\\C.DRW]\n"
    "SHEETFILE = [C:\\data\\C.PS]\n";

TEST(DrvParam, KeyCodesAreExactAndCaseSensitive) {
  EXPECT_EQ(VekDrv_ParamKeyCode("ALLCOUNT"), 1101);
  EXPECT_EQ(VekDrv_ParamKeyCode("DESTINATION"), 1102);
  EXPECT_EQ(VekDrv_ParamKeyCode("PPTFILE"), 1103);
  EXPECT_EQ(VekDrv_ParamKeyCode("DRAFTFILE"), 1201);
  EXPECT_EQ(VekDrv_ParamKeyCode("SHEETFILE"), 1202);
  EXPECT_EQ(VekDrv_ParamKeyCode("allcount"), 0);
  EXPECT_EQ(VekDrv_ParamKeyCode("ALLCOUNTS"), 0);
}

TEST(DrvParam, LfAndCrLfFilesReadAlikeWithEitherEntryOrderAndExtraPairsIgnored) {
  for (const std::string& text : {kJob, Crlf(kJob)}) {
    VekDrvParamHeader header;
    std::vector<VekDrvSheetEntry> table;
    ASSERT_EQ(Read(text, &header, &table), kVekDrvParamDone);
    EXPECT_EQ(header.count, 2);
    EXPECT_STREQ(header.destination, "C:\\tmp\\103\\job.PMP");
    EXPECT_STREQ(header.ppt_file, "");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_STREQ(table[0].drawing, "C:\\data\\A.DRW");
    EXPECT_STREQ(table[0].sheet, "C:\\data\\A.PS");
    // SHEETFILE before DRAFTFILE reads as the usual order.
    EXPECT_STREQ(table[1].drawing, "C:\\data\\B.DRW");
    EXPECT_STREQ(table[1].sheet, "C:\\data\\B.PS");
  }
}

// The job the spooler records the run under, whole or a part of it; a file
// without it names none, and a name too long only leaves the run without one.
TEST(DrvParam, TheJobLineNamesTheRecordedJobWholeOrAPart) {
  struct Case {
    std::string line;
    const char* job;
    bool part;
  };
  // The 300-byte name still reads as kVekDrvParamDone but gives an empty job.
  const Case cases[] = {
      {"", "", false},
      {"JOB = [C:\\spool\\101\\8D666146.001]\n", "C:\\spool\\101\\8D666146.001", false},
      {"JOBPART = [C:\\spool\\101\\8D666146.001]\n", "C:\\spool\\101\\8D666146.001", true},
      {"JOB = [" + std::string(300, 'x') + "]\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    VekDrvParamHeader header;
    std::vector<VekDrvSheetEntry> table;
    // kJob.substr past the first '\n' drops kJob's own ALLCOUNT line, so the case's line sits
    // between a new ALLCOUNT and DESTINATION. The empty case leaves kJob as it was.
    ASSERT_EQ(Read("ALLCOUNT = 2\n" + c.line + kJob.substr(kJob.find('\n') + 1), &header, &table), kVekDrvParamDone);
    EXPECT_STREQ(header.job, c.job);
    EXPECT_EQ(header.job_part, c.part);
    EXPECT_EQ(table.size(), 2u);
  }
}

TEST(DrvParam, IncompleteFilesAndLinesThatDoNotSplitEndTheJob) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"fewer pairs than ALLCOUNT", "ALLCOUNT = 2\nDESTINATION = [a]\nPPTFILE = []\nDRAFTFILE = [d]\nSHEETFILE = [s]\n"},
      {"entries before the header are lost",
       "DRAFTFILE = [d]\nSHEETFILE = [s]\nALLCOUNT = 1\nDESTINATION = [a]\nPPTFILE = []\n"},
      {"no blank before the equals sign", "ALLCOUNT= 1\nDESTINATION = [a]\nPPTFILE = []\nDRAFTFILE = [d]\nSHEETFILE = [s]\n"},
      {"a key over 40 bytes is an ignored line",
       "ALLCOUNT = 1\nDESTINATION = [a]\nPPTFILE_WITH_A_NAME_LONGER_THAN_FORTY_BYTES = []\nDRAFTFILE = [d]\nSHEETFILE = [s]\n"},
  };
  for (const Case& c : cases) {
    VekDrvParamHeader header;
    std::vector<VekDrvSheetEntry> table;
    // Every case must end as kVekDrvParamShort, not as kVekDrvParamBad.
    EXPECT_EQ(Read(c.text, &header, &table), kVekDrvParamShort) << c.what;
  }
}

TEST(DrvParam, APathIsReadWholeOrEndsTheJobAndSoDoesACountOutOfRange) {
  // Paths of 259 bytes are read whole, while 260 bytes make the read kVekDrvParamBad.
  const std::string path259(259, 'p');
  const std::string path260(260, 'p');
  VekDrvParamHeader header;
  std::vector<VekDrvSheetEntry> table;
  // A 259-byte path with its key is longer than the old 254-byte line.
  ASSERT_EQ(Read("ALLCOUNT = 1\nDESTINATION = [" + path259 + "]\nPPTFILE = []\nDRAFTFILE = [" + path259 +
                     "]\nSHEETFILE = [s]\n",
                 &header, &table),
            kVekDrvParamDone);
  EXPECT_EQ(std::string(header.destination), path259);
  EXPECT_EQ(std::string(table[0].drawing), path259);

  EXPECT_EQ(Read("ALLCOUNT = 1\nDESTINATION = [" + path260 + "]\nPPTFILE = []\n", &header, &table),
            kVekDrvParamBad);
  EXPECT_EQ(Read("ALLCOUNT = 1\nDESTINATION = [a]\nPPTFILE = []\nSHEETFILE = [s]\nDRAFTFILE = [" + path260 + "]\n",
                 &header, &table),
            kVekDrvParamBad);
  // Zero, a negative, values above 32767 and a non-number are all kVekDrvParamBad.
  for (const char* count : {"0", "-3", "40000", "32768", "x"}) {
    EXPECT_EQ(Read(std::string("ALLCOUNT = ") + count + "\nDESTINATION = [a]\nPPTFILE = []\n", &header, &table),
              kVekDrvParamBad)
        << count;
  }
  // 32767 is accepted as a count, but the file has no pairs, so the read ends as
  // kVekDrvParamShort.
  ASSERT_EQ(Read("ALLCOUNT = 32767\nDESTINATION = [a]\nPPTFILE = []\n", &header, &table), kVekDrvParamShort);
  EXPECT_EQ(header.count, 32767);
}

// The whole file at a path into the job's form of it; a file that is not
// there ends the job without a trace.
TEST(DrvParam, TheFileAtAPathFillsTheParameterFile) {
  // mkdtemp rewrites the XXXXXX in place, which is why dir is a writable array.
  char dir[] = "/tmp/vek-param-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/103.PM";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  // The file on disk is written with CR LF endings.
  std::fputs(Crlf(kJob).c_str(), out);
  std::fclose(out);
  VekDrvParamFile param;
  ASSERT_EQ(VekDrv_ParamRead(path.c_str(), &param), kVekDrvParamDone);
  EXPECT_EQ(param.header.count, 2);
  ASSERT_EQ(param.sheets.size(), 2u);
  EXPECT_STREQ(param.sheets[1].drawing, "C:\\data\\B.DRW");
  // A file that does not exist gives 0 rather than one of the kVekDrvParam codes.
  EXPECT_EQ(VekDrv_ParamRead((std::string(dir) + "/NONE.PM").c_str(), &param), 0);
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace

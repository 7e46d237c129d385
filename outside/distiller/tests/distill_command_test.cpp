// The stand-in's reading of commands and the Ghostscript arguments it makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "outside/distiller/distill_command.h"

TEST(DistillCommand, TextAndBlockForms) {
  // The switches come before the book, and the output path holds a blank inside its quotes; sizeof
  // counts the closing NUL.
  const char text[] = " /Q /O \"C:\\out dir\\A.pdf\" /J \"C:\\s\\Std.joboptions\" \"C:\\tmp\\101\\Book.PS\"";
  DistillJob job;
  ASSERT_TRUE(Distill_ParseCommandText(text, sizeof text, &job));
  EXPECT_EQ(job.postscript, "C:\\tmp\\101\\Book.PS");
  EXPECT_EQ(job.pdf, "C:\\out dir\\A.pdf");
  EXPECT_EQ(job.jobOptions, "C:\\s\\Std.joboptions");
  // The log sits beside the PDF, with its extension replaced by .LOG.
  EXPECT_EQ(Distill_LogPath(job), "C:\\out dir\\A.LOG");

  unsigned char block[kDistillBlockSize] = {};
  // The block's quoted book path starts at byte 4; with no /O given, the PDF takes the book's
  // folder and name with .pdf.
  std::strcpy(reinterpret_cast<char*>(block + 4), "\"C:\\tmp\\Book.PS\"");
  ASSERT_TRUE(Distill_ParseBlock(block, sizeof block, &job));
  EXPECT_EQ(job.postscript, "C:\\tmp\\Book.PS");
  EXPECT_EQ(Distill_PdfPath(job), "C:\\tmp\\Book.pdf");
  EXPECT_TRUE(job.jobOptions.empty());
}

TEST(DistillCommand, RefusedCommands) {
  DistillJob job;
  const char unterminated[4] = {'"', 'a', 'b', 'c'};
  EXPECT_TRUE(Distill_ParseCommandText(unterminated, sizeof unterminated, &job));  // read within its size
  // A command with no book is refused, and so is /O at the end without its path.
  EXPECT_FALSE(Distill_ParseCommandText(" /Q", 4, &job));
  EXPECT_FALSE(Distill_ParseCommandText(" /Q \"a.ps\" /O", 14, &job));
  // A block shorter than kDistillBlockSize is refused, and so is a full-size block that holds no
  // path.
  unsigned char shortBlock[100] = {};
  EXPECT_FALSE(Distill_ParseBlock(shortBlock, sizeof shortBlock, &job));
  unsigned char emptyBlock[kDistillBlockSize] = {};
  EXPECT_FALSE(Distill_ParseBlock(emptyBlock, sizeof emptyBlock, &job));
}

TEST(DistillCommand, GsArgumentsAreSafeAndConfined) {
  auto argv = Distill_GsArguments("/r/tmp/12003/Book.PS", "/r/out/100%/VDS1.tmp", "/r/s/Std.joboptions");
  // The % in the output path is doubled, reading is permitted only in the book's folder, and
  // RunFile is defined after the job options run and before the book.
  std::vector<std::string> want = {"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite",
                                   "-sOutputFile=/r/out/100%%/VDS1.tmp",
                                   "--permit-file-read=/r/tmp/12003/",
                                   "-f", "/r/s/Std.joboptions",
                                   "-c", "/RunFile { run } bind def", "-f", "/r/tmp/12003/Book.PS"};
  EXPECT_EQ(argv, want);
  auto bare = Distill_GsArguments("/b/Book.PS", "/o.tmp", "");
  // With no job options, only the book's "-f" remains.
  EXPECT_EQ(std::count(bare.begin(), bare.end(), std::string("-f")), 1);
}

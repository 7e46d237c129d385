// A conversion's output is checked before it is put in place: Ghostscript
// exits 0 after "ioerror on closing pdfwrite device" on a full disk, leaving
// a cut file. A stand-in Ghostscript on PATH writes what each case needs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "outside/distiller/distill_convert.h"

namespace fs = std::filesystem;

namespace {

class DistillConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vekdistill-convert-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    fs::create_directories(dir_ + "/bin");
    fs::create_directories(dir_ + "/out");
    // The fake gs takes its output path from -sOutputFile= and always exits 0. "cut" writes a PDF
    // with no trailer and no %%EOF, "ioerror" writes an ending but prints the pdfwrite error, and
    // any other value writes a whole PDF.
    std::ofstream(dir_ + "/bin/gs") << "#!/bin/sh\n"
                                       "for a; do case \"$a\" in -sOutputFile=*) out=\"${a#-sOutputFile=}\";; esac; done\n"
                                       "case \"$VEK_FAKE_GS\" in\n"
                                       "  cut) printf '%%PDF-1.7\\n1 0 obj << >> endobj\\n' > \"$out\" ;;\n"
                                       "  ioerror) printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\";\n"
                                       "           echo 'ioerror on closing pdfwrite device' ;;\n"
                                       "  *) printf '%%PDF-1.7\\n1 0 obj << >> endobj\\ntrailer\\n%%%%EOF\\n' > \"$out\" ;;\n"
                                       "esac\n"
                                       "exit 0\n";
    // The owner gets execute permission, so the script can be run as gs.
    fs::permissions(dir_ + "/bin/gs", fs::perms::owner_all);
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
    // The fake gs is put first on PATH, so it is found before any installed Ghostscript.
    setenv("PATH", (dir_ + "/bin:" + old_path_).c_str(), 1);
    std::ofstream(dir_ + "/out/Book.PS") << "%!PS\nshowpage\n";
    // Only the book is set, so the PDF and the log are named after it in its folder.
    job_.postscript = dir_ + "/out/Book.PS";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("VEK_FAKE_GS");
    fs::remove_all(dir_);
  }
  size_t FilesInOut() { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_ + "/out"), {})); }

  std::string dir_, old_path_;
  DistillJob job_;
};

TEST_F(DistillConvert, ACutOrFailedPdfIsNeverPutInPlace) {
  for (const char* mode : {"cut", "ioerror"}) {
    setenv("VEK_FAKE_GS", mode, 1);
    // Both modes exit 0, so a nonzero result here must come from the output being checked.
    EXPECT_NE(Distill_Convert(job_), 0) << mode;
    EXPECT_FALSE(fs::exists(dir_ + "/out/Book.pdf")) << mode;
    ASSERT_TRUE(fs::exists(dir_ + "/out/Book.LOG")) << mode;
    std::ifstream log(dir_ + "/out/Book.LOG");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("not written whole"), std::string::npos) << mode << ": " << text;
    EXPECT_EQ(FilesInOut(), 2u) << mode << ": the book and the log, no temporary file";
    // The log is removed so that the next mode's log is checked on its own.
    fs::remove(dir_ + "/out/Book.LOG");
  }
}

// A whole PDF is put in place, its owner's alone whatever the umask.
TEST_F(DistillConvert, AWholePdfIsPutInPlaceOwnerOnly) {
  // With umask 0, any permission the conversion leaves on the PDF would show; the umask is
  // restored before the asserts, so a failure cannot leave it at 0.
  const mode_t old_umask = umask(0);
  const int rc = Distill_Convert(job_);
  umask(old_umask);
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(fs::exists(dir_ + "/out/Book.pdf"));
  EXPECT_EQ(fs::status(dir_ + "/out/Book.pdf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // On success the folder holds the book and the PDF only: no log and no temporary file.
  EXPECT_EQ(FilesInOut(), 2u);
}

}  // namespace

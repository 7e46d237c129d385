// vekclean run as a program on a fresh root: what it empties, what it keeps
// while a spooler holds its pipe, and what it never touches.
#include <filesystem>
#include <string>

#include "maker/settings/tests/fresh_root_fixture.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/pipes.h"
#include "platform/print/held_temp.h"

namespace {

namespace fs = std::filesystem;

class VekcleanIntegration : public envtest::RootFixture {
 protected:
  // The machines of the fresh root's vek.conf: 101 among them.
  void fill(const std::string& folder) { envtest::WriteText(root_ + "/" + folder + "/junk.tmp", "x"); }
  bool has(const std::string& folder) { return fs::exists(root_ + "/" + folder + "/junk.tmp"); }
};

TEST_F(VekcleanIntegration, EmptiesTemporaryFoldersAndKeepsARunningSpoolersOwn) {
  for (const char* folder : {"tmp/0", "tmp/0/book", "tmp/0/CALLVEK", "tmp/system", "tmp/101", "tmp/101/qdmlmeta",
                             "tmp/102", "spool/101"})
    fill(folder);
  fs::create_directories(root_ + "/tmp/102/nested/deeper");
  envtest::WriteText(root_ + "/tmp/102/nested/deeper/file", "y");
  // A link to a folder elsewhere goes as a link; what it leads to stays.
  envtest::WriteText(scratch_ + "/elsewhere/keep.me", "z");
  fs::create_directory_symlink(scratch_ + "/elsewhere", root_ + "/tmp/102/link");

  // Machine 101's spooler runs: its pipe lives. Probes do not disturb it.
  HANDLE pipe = CreateNamedPipe("\\PIPE\\VEK\\APM101", PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  progrun::Outcome run = Run("vekclean", {});
  CloseHandle(pipe);
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  // Machine 102 is cleaned, nested folders and all; its folder stays.
  EXPECT_FALSE(has("tmp/102"));
  EXPECT_FALSE(fs::exists(root_ + "/tmp/102/nested"));
  EXPECT_TRUE(fs::is_directory(root_ + "/tmp/102"));
  EXPECT_FALSE(fs::is_symlink(root_ + "/tmp/102/link"));
  EXPECT_TRUE(fs::exists(scratch_ + "/elsewhere/keep.me"));
  EXPECT_TRUE(has("tmp/101"));
  EXPECT_TRUE(has("tmp/101/qdmlmeta"));
  // A spooler runs, so the common folders are kept too.
  EXPECT_TRUE(has("tmp/0"));
  EXPECT_TRUE(has("tmp/system"));
  EXPECT_TRUE(has("spool/101"));
  EXPECT_NE(run.out.find("kept C:\\tmp\\101: its spooler runs\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("cleaned C:\\tmp\\102 (5 removed)\n"), std::string::npos) << run.out;

  // With no spooler running everything temporary goes, spool folders stay.
  run = Run("vekclean", {});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  for (const char* folder : {"tmp/0", "tmp/0/book", "tmp/0/CALLVEK", "tmp/system", "tmp/101", "tmp/101/qdmlmeta"})
    EXPECT_FALSE(has(folder)) << folder;
  EXPECT_TRUE(fs::is_directory(root_ + "/tmp/0/book"));
  EXPECT_TRUE(has("spool/101"));
}

// The print folders lose the temporary files of documents whose writers
// are gone, even while a spooler runs; a document being written and the
// finished documents stay.
TEST_F(VekcleanIntegration, PrintFoldersLoseOnlyAbandonedTemporaryFiles) {
  const std::string abandoned = root_ + "/print/pdf/.a_20261214-101010_1.pdf.tmp";
  const std::string unsent = root_ + "/print/unsent/.b_20261214-101010_1.pdf.tmp";
  const std::string finished = root_ + "/print/pdf/c_20261214-101010_1.pdf";
  const std::string writing = root_ + "/print/pdf/.d_20261214-101010_1.pdf.tmp";
  for (const std::string& path : {abandoned, unsent, finished}) envtest::WriteText(path, "");
  const int held = Prn_CreateHeldTemp(writing);
  ASSERT_GE(held, 0);
  HANDLE pipe = CreateNamedPipe("\\PIPE\\VEK\\APM101", PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  progrun::Outcome run = Run("vekclean", {});
  CloseHandle(pipe);
  Prn_ReleaseHeldTemp(held);
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_FALSE(fs::exists(unsent));
  EXPECT_TRUE(fs::exists(finished));
  EXPECT_TRUE(fs::exists(writing));
  EXPECT_NE(run.out.find("cleaned C:\\print\\pdf of unfinished documents (1 removed)\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("cleaned C:\\print\\unsent of unfinished documents (1 removed)\n"), std::string::npos)
      << run.out;
}

TEST_F(VekcleanIntegration, UsageAndNoRoot) {
  EXPECT_EQ(Run("vekclean", {"--help"}).code, 0);
  EXPECT_EQ(Run("vekclean", {"now"}).code, 2);
  unsetenv("VEK_ROOT");
  progrun::Outcome run = Run("vekclean", {});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("no suite root"), std::string::npos) << run.err;
}

}  // namespace

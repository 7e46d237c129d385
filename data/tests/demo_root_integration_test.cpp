// A new root made by `vekroot init` from the build's generated data, read
// back through vekdev: the demonstration machines and the stroke fonts as
// a user of the suite sees them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The programs write UTF-8; literals here are CP932.
std::string Utf8(const char* cp932) { return Kernel_Cp932ToUtf8(cp932).value_or("?"); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

class DemoRootIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vek-demo-root-XXXXXX";
    scratch_ = new std::string(mkdtemp(pattern));
    fs::create_directory(*scratch_ + "/root");
    init_ = new Outcome(Run("vekroot", {"init", *scratch_ + "/root"}));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*scratch_);
    delete scratch_;
    delete init_;
  }
  void SetUp() override { ASSERT_EQ(init_->code, 0) << init_->out << init_->err; }

  // Runs a program of the program folder with VEK_ROOT on the new root;
  // arguments are UTF-8, as from a shell.
  static Outcome Run(const char* name, const std::vector<std::string>& args) {
    const std::string program = Kernel_ProgramFolder() + "/" + name;
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "VEK_ROOT=", 9) != 0) env_text.push_back(*e);
    env_text.push_back("VEK_ROOT=" + *scratch_ + "/root");
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argv_text = {name};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out_file = *scratch_ + "/out.txt", err_file = *scratch_ + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Outcome run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      run.err = "cannot start " + program;
      return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out_file);
    run.err = ReadAll(err_file);
    return run;
  }

  // vekdev dump MID, which must succeed.
  static std::string Dump(int mid) {
    const Outcome run = Run("vekdev", {"dump", std::to_string(mid)});
    EXPECT_EQ(run.code, 0) << mid << ": " << run.err;
    return run.out;
  }

  static void ExpectLines(const std::string& out, const std::vector<const char*>& lines) {
    for (const char* line : lines) EXPECT_NE(out.find(Utf8(line)), std::string::npos) << line << "\n" << out;
  }

  static std::string* scratch_;
  static Outcome* init_;
};
std::string* DemoRootIntegration::scratch_ = nullptr;
Outcome* DemoRootIntegration::init_ = nullptr;

const int kMachines[] = {101, 102, 103, 8030, 8651, 12001, 12003};

TEST_F(DemoRootIntegration, ListShowsEveryMachineWithoutComplaint) {
  const Outcome run = Run("vekdev", {"list"});
  ASSERT_EQ(run.code, 0) << run.err;
  for (int mid : kMachines)
    EXPECT_NE(run.out.find("\n" + std::to_string(mid) + " "), std::string::npos) << mid << "\n" << run.out;
  EXPECT_EQ(run.out.find("check: machine"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("check: every definition has its DEVINFO.INI row"), std::string::npos) << run.out;
}

TEST_F(DemoRootIntegration, DumpDecodesEachMachine) {
  for (int mid : kMachines) {
    const std::string out = Dump(mid);
    EXPECT_NE(out.find("machine id: " + std::to_string(mid) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("printing device kind: 1\n"), std::string::npos) << out;
  }
  ExpectLines(Dump(102), {"model code: 61\n", "VekDev_DeviceKind: 5\n", "pens: 8, by number\n",
                          "numbered stockers: 1\n", "dot stocker: 8\n", "holder 1 ﾌﾟﾚｯｼｬ-ﾍﾟﾝ\n",
                          "holder 3 ｲﾝｸﾍﾟﾝ\n", "holder 9 ﾍﾟﾝｼﾙ\n", "holder 10 刺針\n",
                          "holder 13 ﾃﾞｼﾞﾀｲｽﾞﾙ-ﾍﾟ\n", "(PENRAST): 1\n", "paper: 841.0 x 1189.0 mm",
                          "dot pitch: 0.025 mm\n", "VekDev_ModelCode: 61\n", "(series): 61\n"});
  ExpectLines(Dump(12003), {"VekDev_OutputClass: 7\n", "DevInf_VekMachine_IdCheck_PrintDriverUse: 1\n",
                            "DevInf_GetPrintDriverName: \"VEK PDF MAKER\"\n"});
  ExpectLines(Dump(8030), {"VekDev_OutputClass: 4\n", "duplex: 1\n"});
  ExpectLines(Dump(8651), {"RIP: 1\n", "(series): 8551\n", "(PENRAST): 2\n", "materials: 1 2 3 4 5 6 7 8 9 10\n",
                           "DevInf_UseIF_QueryBeUserInterface 2/3/4: 1 1 1\n"});
  ExpectLines(Dump(103), {"VekDev_OutputClass: 3\n", "feed kinds: 1 2\n"});
  ExpectLines(Dump(101), {"VekDev_OutputClass: 1\n", "DevInf_GetPrintDriverName: \"VEK PDF\"\n",
                          "holder 20 ISO規格\n"});
}

TEST_F(DemoRootIntegration, UnknownMachineExitsOne) {
  const Outcome run = Run("vekdev", {"dump", "4242"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("4242"), std::string::npos) << run.err;
}

TEST_F(DemoRootIntegration, GlyphsOfTheThreeStrokeKinds) {
  Outcome run = Run("vekdev", {"glyph", "0", "A"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("A code 8260 index 233 set KANJI. record 333\n  move "), std::string::npos) << run.out;

  run = Run("vekdev", {"glyph", "1", Utf8("あ")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.rfind(Utf8("あ code 82A0 index "), 0), 0u) << run.out;
  EXPECT_NE(run.out.find(" set JIS key entry "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  move "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  draw "), std::string::npos) << run.out;

  run = Run("vekdev", {"glyph", "2", Utf8("測")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, Utf8("測 code 91AA index 3312 set KANGI box\n"));
}

}  // namespace

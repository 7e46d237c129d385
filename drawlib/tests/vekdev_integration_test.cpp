/*
 * Runs the vekdev program from the program folder as a child process against a device root written
 * by the fixture. It captures the exit code, standard output and standard error through files,
 * then checks the dump and list commands. WritePlotterRoot builds the machine definitions, the
 * DMY_PEN.BIN model list and a DEVINFO.INI table, and must run before Run. Expected text is
 * written in CP932 and converted to UTF-8 before searching, because that is what vekdev prints.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawlib/tests/device_fixture.h"
#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

extern char** environ;

namespace {

// vekdev writes UTF-8; literals here are CP932.
std::string Utf8(const char* cp932) { return Kernel_Cp932ToUtf8(cp932).value_or("?"); }

struct Outcome {
  // Stays -1 when the spawn fails or the child does not exit normally.
  int code = -1;
  std::string out;
  std::string err;
};

class VekdevIntegration : public DeviceRootTest {
 protected:
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Runs vekdev from the program folder on this root.
  Outcome Run(const std::vector<std::string>& args) {
    const std::string program = Kernel_ProgramFolder() + "/vekdev";
    std::vector<std::string> argv_text = {"vekdev"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argv pointers point into argv_text, which stays alive until the spawn has copied them.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out_file = root_.dir() + "/out.txt", err_file = root_.dir() + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error go to files, truncated on each run.
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Outcome run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If the spawn fails, the outcome has code -1 and empty output.
    if (rc != 0) return run;
    int status = 0;
    // Waits for the child to exit before reading, so both files are complete.
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Read(out_file);
    run.err = Read(err_file);
    return run;
  }

  // The plotter of the demonstration data, and a page printer.
  void WritePlotterRoot(bool with_rows) {
    VekMachiMachine plotter = Machine(102, 61, 1, 2, "ペンプロッタ");
    plotter.def.common.connection_kind = 1;
    VekDevDef_SetSheetKind(&plotter.def, 1);
    plotter.def.prm.width_mm = 1189.0f;
    plotter.def.prm.height_mm = 841.0f;
    plotter.def.prm.dot_pitch_mm = 0.025f;
    plotter.def.pen.pen_count = 8;
    plotter.def.pen.uses_pen_no = 1;
    plotter.def.pen.numbered_stockers = 1;
    plotter.def.pen.dot_stocker = 8;
    for (int kind : {1, 3, 9, 10, 13}) VekDevDef_SetHolder(&plotter.def, kind);
    VekDevDef_AllowThick(&plotter.def, 9, 3);
    VekDevDef_AllowColor(&plotter.def, 1, 3);
    VekDevDef_SetFeedKind(&plotter.def, 1);
    VekMachiMachine printer = Machine(8030, 8021, 2, 5);
    WriteMachines({plotter, printer});
    std::filesystem::create_directories(root_.dir() + "/sheets");
    // Four int32 model records, written as raw host-order bytes.
    const int32_t models[] = {102, 61, 8030, 8021};  // DMY_PEN.BIN records
    ASSERT_EQ(VekMachi_WriteBytes((root_.dir() + "/sheets/DMY_PEN.BIN").c_str(), models, sizeof models), 1);
    const DevInfRow rows[] = {{102, 61, 0, 1, 1, 0, nullptr, 0, 0, nullptr},
                              {8030, 8021, 0, 0, 0, 0, nullptr, 0, 0, nullptr},
                              {555, 555, 0, 0, 0, 0, nullptr, 0, 0, nullptr}};
    ASSERT_EQ(DevInf_WriteTable(VekPath("DEVINFO.INI").c_str(), rows, with_rows ? 2 : 3), 1);
  }
};

TEST_F(VekdevIntegration, DumpShowsThePlotter) {
  WritePlotterRoot(true);
  // Each expected line covers a part of the dump: model, name, pens, holders with their codes,
  // paper size, device class and feed kinds.
  const Outcome run = Run({"dump", "102"});
  ASSERT_EQ(run.code, 0) << run.err;
  for (const char* line :
       {"model code: 61\n", "name: ペンプロッタ\n", "pens: 8, by number\n", "dot stocker: 8\n",
        "holder 9 ﾍﾟﾝｼﾙ\n", "  thickness codes:  3 \"0.30\" 0.3\n", "holder 10 刺針\n",
        "  colour codes:  3 \"赤  \"\n", "paper: 841.0 x 1189.0 mm", "VekDev_DeviceKind: 5\n",
        "VekDev_OutputClass: 0\n", "VekDev_ModelCode: 61\n", "(PENRAST): 1\n", "feed kinds: 1\n"})
    EXPECT_NE(run.out.find(Utf8(line)), std::string::npos) << line << "\n" << run.out;
  // The printer's dump reports output class 4 and duplex.
  const Outcome duplex = Run({"dump", "8030"});
  EXPECT_NE(duplex.out.find("VekDev_OutputClass: 4\nVekDev_ModelCode: 8021\nRIP: 0\nduplex: 1\n"),
            std::string::npos)
      << duplex.out;
}

// An unknown machine exits with 1 and names the number on standard error. A non-numeric machine or
// an unknown command exits with 2.
TEST_F(VekdevIntegration, UnknownMachineExitsOne) {
  WritePlotterRoot(true);
  const Outcome run = Run({"dump", "4242"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("4242"), std::string::npos);
  EXPECT_EQ(Run({"dump", "x"}).code, 2);
  EXPECT_EQ(Run({"nothing"}).code, 2);
}

TEST_F(VekdevIntegration, ListCrossChecksTheTable) {
  WritePlotterRoot(true);
  Outcome run = Run({"list"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find(Utf8("102    ペンプロッタ / TEST")), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("8030 "), std::string::npos);
  EXPECT_EQ(run.out.find("check: machine"), std::string::npos) << run.out;

  // The extra 555 row is reported as a table row without a definition.
  WritePlotterRoot(false);
  run = Run({"list"});
  EXPECT_NE(run.out.find("check: machine 555: a DEVINFO.INI row but no definition\n"), std::string::npos)
      << run.out;
}

}  // namespace

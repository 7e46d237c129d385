/*
 * Runs the vekdev program as a child process against a device root prepared on disk, and checks
 * its exit code, stdout and stderr. WritePlotterRoot writes two machine definitions, a DMY_PEN.BIN
 * and a DEVINFO.INI table, and each test that reads the root calls it first. Expected texts are
 * CP932 literals passed through Utf8 before searching. Exit codes follow one pattern: 0 for
 * success and help, 1 for an unknown machine or an output that cannot be written, 2 for wrong
 * arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawlib/tests/device_fixture.h"
#include "drawlib/tests/program_run.h"
#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/text.h"

// environ is passed to every child run, so vekdev inherits this process's environment.
extern char** environ;

namespace {

// vekdev writes UTF-8; literals here are CP932.
std::string Utf8(const char* cp932) { return Kernel_Cp932ToUtf8(cp932).value_or("?"); }

using progrun::Outcome;

class VekdevIntegration : public DeviceRootTest {
 protected:
  // Runs vekdev from the program folder on this root.
  Outcome Run(const std::vector<std::string>& args) { return progrun::Run("vekdev", args, root_.dir(), environ); }

  // The plotter of the demonstration data, and a page printer.
  void WritePlotterRoot(bool with_rows) {
    VekMachiMachine plotter = Machine(102, 61, 1, 2, "ペンプロッタ");
    plotter.def.common.connection_kind = 1;
    VekDevDef_SetSheetKind(&plotter.def, 1);
    plotter.def.prm.width_mm = 1189.0f;
    plotter.def.prm.height_mm = 841.0f;
    plotter.def.prm.dot_pitch_mm = 0.025f;
    // These pen settings reappear in the dump lines that DumpShowsThePlotter looks for, such as
    // the pen count and the dot stocker.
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
    // Raw {mid, model} pairs: 102 maps to 61 and 8030 to 8021, the values the dumps report as
    // VekDev_ModelCode.
    const int32_t models[] = {102, 61, 8030, 8021};  // DMY_PEN.BIN records
    ASSERT_EQ(VekMachi_WriteBytes((root_.dir() + "/sheets/DMY_PEN.BIN").c_str(), models, sizeof models), 1);
    const DevInfRow rows[] = {{102, 61, 0, 1, 1, 0, nullptr, 0, 0, nullptr},
                              {8030, 8021, 0, 0, 0, 0, nullptr, 0, 0, nullptr},
                              {555, 555, 0, 0, 0, 0, nullptr, 0, 0, nullptr}};
    // with_rows true writes only the first two rows. False also writes row 555, which has no
    // machine definition, so list reports it.
    ASSERT_EQ(DevInf_WriteTable(VekPath("DEVINFO.INI").c_str(), rows, with_rows ? 2 : 3), 1);
  }
};

TEST_F(VekdevIntegration, DumpShowsThePlotter) {
  WritePlotterRoot(true);
  const Outcome run = Run({"dump", "102"});
  ASSERT_EQ(run.code, 0) << run.err;
  // Each line is searched for anywhere in stdout, so the order between these lines is not checked.
  for (const char* line :
       {"model code: 61\n", "name: ペンプロッタ\n", "pens: 8, by number\n", "dot stocker: 8\n",
        "holder 9 ﾍﾟﾝｼﾙ\n", "  thickness codes:  3 \"0.30\" 0.3\n", "holder 10 刺針\n",
        "  colour codes:  3 \"赤  \"\n", "paper: 841.0 x 1189.0 mm", "VekDev_DeviceKind: 5\n",
        "VekDev_OutputClass: 0\n", "VekDev_ModelCode: 61\n", "(PENRAST): 1\n", "feed kinds: 1\n"})
    EXPECT_NE(run.out.find(Utf8(line)), std::string::npos) << line << "\n" << run.out;
  const Outcome duplex = Run({"dump", "8030"});
  // Here the four lines must appear together and in this order. Class 4 is ClassOfKind5's entry
  // for 8030.
  EXPECT_NE(duplex.out.find("VekDev_OutputClass: 4\nVekDev_ModelCode: 8021\nRIP: 0\nduplex: 1\n"),
            std::string::npos)
      << duplex.out;
}

TEST_F(VekdevIntegration, UnknownMachineExitsOne) {
  WritePlotterRoot(true);
  const Outcome run = Run({"dump", "4242"});
  // An unknown id exits 1 and names the id on stderr. A non-numeric id or an unknown command is an
  // argument error and exits 2.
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
  // No "check: machine" line is expected while every DEVINFO.INI row has a definition.
  EXPECT_EQ(run.out.find("check: machine"), std::string::npos) << run.out;

  WritePlotterRoot(false);
  run = Run({"list"});
  EXPECT_NE(run.out.find("check: machine 555: a DEVINFO.INI row but no definition\n"), std::string::npos)
      << run.out;
}

TEST_F(VekdevIntegration, HelpAndWrongArguments) {
  for (const char* help : {"--help", "-h"}) {
    const Outcome run = Run({"dump", help});
    EXPECT_EQ(run.code, 0) << help;
    // rfind at position 0 returns 0 only when stdout starts with "usage:". Help goes to stdout and
    // leaves stderr empty.
    EXPECT_EQ(run.out.rfind("usage:\n", 0), 0u) << run.out;
    for (const char* command : {"  vekdev dump MID\n", "  vekdev list\n", "  vekdev sheet "})
      EXPECT_NE(run.out.find(command), std::string::npos) << command << run.out;
    EXPECT_EQ(run.err, "");
  }
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{}, "vekdev: no command given\n"},
      {{"nothing"}, "vekdev: unknown command 'nothing'\n"},
      {{"dump"}, "vekdev: dump needs a machine id MID\n"},
      {{"dump", "102", "103"}, "vekdev: unknown argument '103'\n"},
      {{"dump", "x"}, "vekdev: not a machine id: 'x'\n"},
      {{"list", "all"}, "vekdev: unknown argument 'all'\n"},
      {{"sheet"}, "vekdev: sheet needs OUT.png\n"},
  };
  // Every wrong call exits 2, starts stderr with its own message and then prints the usage text.
  for (const auto& c : cases) {
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.code, 2) << c.first_line;
    EXPECT_EQ(run.err.rfind(c.first_line, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("  vekdev dump MID\n"), std::string::npos) << run.err;
  }
}

TEST_F(VekdevIntegration, SheetOutputThatCannotBeWrittenSaysWhy) {
  // The first path's parent folder does not exist, and the second run passes the root folder
  // itself. Both runs exit 1 with the reason on stderr.
  const std::string missing = root_.dir() + "/no/x.png";
  Outcome run = Run({"sheet", missing});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vekdev sheet: cannot write " + missing + ": the folder does not exist\n");
  run = Run({"sheet", root_.dir()});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vekdev sheet: cannot write " + root_.dir() + ": it is a folder\n");
}

}  // namespace

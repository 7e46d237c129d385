// A new root made by `vekroot init` from the build's generated data, read
// back through vekdev: the demonstration machines and the stroke fonts as
// a user of the suite sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/tests/new_root_fixture.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"


namespace {

namespace fs = std::filesystem;
using newroot::Outcome;
using newroot::ReadAll;

// The programs write UTF-8; literals here are CP932.
std::string Utf8(const char* cp932) { return Kernel_Cp932ToUtf8(cp932).value_or("?"); }

// Run, scratch_ and the new root come from NewRootFixture.
class DemoRootIntegration : public newroot::NewRootFixture {
 protected:

  // vekdev dump MID, which must succeed.
  static std::string Dump(int mid) {
    // EXPECT rather than ASSERT, so a failing machine still returns its output and the loop goes
    // on to the others.
    const Outcome run = Run("vekdev", {"dump", std::to_string(mid)});
    EXPECT_EQ(run.code, 0) << mid << ": " << run.err;
    return run.out;
  }

  // Each expected fragment is converted from CP932 to UTF-8 first; a conversion failure searches
  // for "?".
  static void ExpectLines(const std::string& out, const std::vector<const char*>& lines) {
    for (const char* line : lines) EXPECT_NE(out.find(Utf8(line)), std::string::npos) << line << "\n" << out;
  }

};

// The machine ids of the seven rows of DataGen_MachineTable.
const int kMachines[] = {101, 102, 103, 8030, 8651, 12001, 12003};

TEST_F(DemoRootIntegration, ListShowsEveryMachineWithoutComplaint) {
  const Outcome run = Run("vekdev", {"list"});
  ASSERT_EQ(run.code, 0) << run.err;
  for (int mid : kMachines)
    EXPECT_NE(run.out.find("\n" + std::to_string(mid) + " "), std::string::npos) << mid << "\n" << run.out;
  // No per-machine complaint may appear, and the summary check that every definition has its
  // DEVINFO.INI row must be printed.
  EXPECT_EQ(run.out.find("check: machine"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("check: every definition has its DEVINFO.INI row"), std::string::npos) << run.out;
}

TEST_F(DemoRootIntegration, DumpDecodesEachMachine) {
  for (int mid : kMachines) {
    const std::string out = Dump(mid);
    EXPECT_NE(out.find("machine id: " + std::to_string(mid) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("printing device kind: 1\n"), std::string::npos) << out;
  }
  // Machine 102, the pen plotter, shows its table row: model 61, eight numbered pens, dot stocker
  // 8 and its five holders by name.
  ExpectLines(Dump(102), {"model code: 61\n", "VekDev_DeviceKind: 5\n", "pens: 8, by number\n",
                          "numbered stockers: 1\n", "dot stocker: 8\n", "holder 1 ﾌﾟﾚｯｼｬ-ﾍﾟﾝ\n",
                          "holder 3 ｲﾝｸﾍﾟﾝ\n", "holder 9 ﾍﾟﾝｼﾙ\n", "holder 10 刺針\n",
                          "holder 13 ﾃﾞｼﾞﾀｲｽﾞﾙ-ﾍﾟ\n", "(PENRAST): 1\n", "paper: 841.0 x 1189.0 mm",
                          "dot pitch: 0.025 mm\n", "VekDev_ModelCode: 61\n", "(series): 61\n"});
  ExpectLines(Dump(12003), {"VekDev_OutputClass: 7\n", "DevInf_VekMachine_IdCheck_PrintDriverUse: 1\n",
                            "DevInf_GetPrintDriverName: \"VEK PDF MAKER\"\n"});
  ExpectLines(Dump(8030), {"VekDev_OutputClass: 4\n", "duplex: 1\n"});
  // For 8651 the series is 8551, its model code and not its id; materials 1–10 and user interfaces
  // 2, 3 and 4 come from its table row.
  ExpectLines(Dump(8651), {"RIP: 1\n", "(series): 8551\n", "(PENRAST): 2\n", "materials: 1 2 3 4 5 6 7 8 9 10\n",
                           "DevInf_UseIF_QueryBeUserInterface 2/3/4: 1 1 1\n"});
  // The roll plotter lists both of its feed kinds.
  ExpectLines(Dump(103), {"VekDev_OutputClass: 3\n", "feed kinds: 1 2\n"});
  ExpectLines(Dump(101), {"VekDev_OutputClass: 1\n", "DevInf_GetPrintDriverName: \"VEK PDF\"\n",
                          "holder 20 ISO規格\n"});
}

TEST_F(DemoRootIntegration, MaterialsOfTheRipMachine) {
  const std::string ini = ReadAll(*scratch_ + "/root/vek/Material.ini");
  for (int n = 1; n <= 10; ++n) {
    char section[80];
    // %02d gives sections MATERIAL01 to MATERIAL10, each naming its profile file, with CRLF line
    // ends.
    std::snprintf(section, sizeof section, "[MATERIAL%02d]\r\nPrintterProfile=8651-%02d.ICC\r\n", n, n);
    EXPECT_NE(ini.find(section), std::string::npos) << section << ini;
  }
  // No section may fall outside materials 1 to 10.
  EXPECT_EQ(ini.find("MATERIAL00"), std::string::npos);
  EXPECT_EQ(ini.find("MATERIAL11"), std::string::npos);
}

TEST_F(DemoRootIntegration, UnknownMachineExitsOne) {
  // 4242 is not in the machine table, so dump exits 1 and names the id.
  const Outcome run = Run("vekdev", {"dump", "4242"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("4242"), std::string::npos) << run.err;
}

TEST_F(DemoRootIntegration, GlyphsOfTheThreeStrokeKinds) {
  Outcome run = Run("vekdev", {"glyph", "0", "A"});
  ASSERT_EQ(run.code, 0) << run.err;
  // Kind 0's "A" must match the generator test: index 233, record 333, and strokes starting with a
  // move.
  EXPECT_NE(run.out.find("A code 8260 index 233 set KANJI. record 333\n  move "), std::string::npos) << run.out;

  run = Run("vekdev", {"glyph", "1", Utf8("あ")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.rfind(Utf8("あ code 82A0 index "), 0), 0u) << run.out;
  EXPECT_NE(run.out.find(" set JIS key entry "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  move "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  draw "), std::string::npos) << run.out;

  run = Run("vekdev", {"glyph", "2", Utf8("測")});
  ASSERT_EQ(run.code, 0) << run.err;
  // In kind 2 this character is the box, so the whole output is the header line with no strokes.
  EXPECT_EQ(run.out, Utf8("測 code 91AA index 3312 set KANGI box\n"));
}

}  // namespace

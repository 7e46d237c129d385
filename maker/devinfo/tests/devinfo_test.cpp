/*
 * Checks the DevInf_ answers against tables written by DevInf_WriteTable into a temporary product
 * root. Each fixture test gets a fresh root with a "vek" product folder, a run folder and a
 * minimal config. The root is published through environment variables followed by
 * Kernel_ConfigReload, and the fixture undoes this afterwards. The tests then write, remove,
 * rename or rewrite the table between questions and expect every answer to follow the file as it
 * stands at that moment. The test that counts model codes needs no table and uses no fixture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "maker/devinfo/devinfo.h"
#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/config.h"

namespace {

// The demonstration machines' rows.
const DevInfRow kRows[] = {
    {101, 8026, 1, 0, 1, 0, nullptr, 0, 0, "VEK PDF File Printer"},
    {102, 61, 0, 1, 1, 0, nullptr, 0, 0, nullptr},
    {103, 11, 0, 1, 1, 0, nullptr, 0, 0, nullptr},
    {8030, 8021, 0, 0, 0, 0, nullptr, 0, 0, nullptr},
    {8651, 8551, 0, 2, 1, 1, "2,3,4", 0, 3, nullptr},
    {12001, 8026, 1, 0, 1, 0, nullptr, 0, 0, nullptr},
    {12003, 8026, 1, 0, 1, 0, nullptr, 0, 0, "ＰＤＦ作成"},
};

// The environment variables are process-wide, so each test sets them up anew and TearDown clears
// them.
class DevInfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's of this buffer in place, and dir_ keeps a copy of the resulting
    // path.
    char pattern[] = "/tmp/vek-devinfo-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/vek");
    std::filesystem::create_directories(dir_ + "/run");
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    // Kernel_ConfigReload must follow the setenv calls so that the new root and run folder take
    // effect.
    setenv("VEK_ROOT", dir_.c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    Kernel_ConfigReload();
    // The path the writer targets; the code under test is expected to find it through VEK_ROOT.
    table_ = dir_ + "/vek/DEVINFO.INI";
  }
  // The reload after unsetenv keeps later tests from seeing a root that remove_all is about to
  // delete.
  void TearDown() override {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  std::string table_;
};

// The expected answer of each query for one machine id; printer is the expected driver name, ""
// when none.
struct Answers {
  int mid, print_driver, series, pen_rast, color, color_mode, ui2, ui3, ui4, flatbed, res_count;
  const char* printer;
};

TEST_F(DevInfTest, EveryFunctionForEveryDemonstrationMachine) {
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), kRows, 7), 1);
  // Mid 4242 has no section, so every answer must be 0 and the name empty. Only 8651 has UI
  // "2,3,4", so choices 2, 3 and 4 answer 1 there, and choice 1 answers 0 everywhere.
  const Answers answers[] = {
      {101, 1, 8026, 0, 1, 0, 0, 0, 0, 0, 0, "VEK PDF File Printer"},
      {102, 0, 61, 1, 1, 0, 0, 0, 0, 0, 0, ""},
      {103, 0, 11, 1, 1, 0, 0, 0, 0, 0, 0, ""},
      {8030, 0, 8021, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {8651, 0, 8551, 2, 1, 1, 1, 1, 1, 0, 3, ""},
      {12001, 1, 8026, 0, 1, 0, 0, 0, 0, 0, 0, ""},
      {12003, 1, 8026, 0, 1, 0, 0, 0, 0, 0, 0, "ＰＤＦ作成"},
      {4242, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},  // no row
  };
  for (const Answers& a : answers) {
    SCOPED_TRACE(a.mid);
    EXPECT_EQ(DevInf_VekMachine_IdCheck_PrintDriverUse(a.mid), a.print_driver);
    EXPECT_EQ(DevInf_GetSeleaseMID(a.mid), a.series);
    EXPECT_EQ(DevInf_VekMachine_IdCheckPenRast(a.mid), a.pen_rast);
    EXPECT_EQ(DevInf_QueryDeviceUseColor(a.mid), a.color);
    EXPECT_EQ(DevInf_UseIF_QueryColorModeUse(a.mid), a.color_mode);
    EXPECT_EQ(DevInf_UseIF_QueryBeUserInterface(a.mid, 2), a.ui2);
    EXPECT_EQ(DevInf_UseIF_QueryBeUserInterface(a.mid, 3), a.ui3);
    EXPECT_EQ(DevInf_UseIF_QueryBeUserInterface(a.mid, 4), a.ui4);
    EXPECT_EQ(DevInf_UseIF_QueryBeUserInterface(a.mid, 1), 0);
    EXPECT_EQ(DevInf_QueryDeviceForm_FlatBet(a.mid), a.flatbed);
    EXPECT_EQ(DevInf_UseIF_QuerySelectResCount(a.mid), a.res_count);
    // The buffer is pre-filled so that an empty answer must actively overwrite it with an empty
    // string.
    char name[64] = "junk";
    EXPECT_EQ(DevInf_GetPrintDriverName(a.mid, name, sizeof name), static_cast<int>(strlen(a.printer)));
    EXPECT_STREQ(name, a.printer);
  }
}

// 8551 and 61 are model codes without sections of their own: the series query returns the code
// itself, while the other queries still answer 0.
TEST_F(DevInfTest, ModelCodeAskedAsAMachineAnswersItselfOnlyForTheSeries) {
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), kRows, 7), 1);
  EXPECT_EQ(DevInf_GetSeleaseMID(8551), 8551);
  EXPECT_EQ(DevInf_GetSeleaseMID(61), 61);
  EXPECT_EQ(DevInf_GetSeleaseMID(8553), 0);  // not a model code
  EXPECT_EQ(DevInf_VekMachine_IdCheckPenRast(8551), 0);
  EXPECT_EQ(DevInf_QueryDeviceUseColor(8551), 0);
}

TEST_F(DevInfTest, MissingTableAnswersZero) {
  char name[8] = "junk";
  EXPECT_EQ(DevInf_QueryDeviceUseColor(101), 0);
  EXPECT_EQ(DevInf_GetSeleaseMID(102), 0);
  // No table exists here, yet 101 is also a model code, so the series query answers 101.
  EXPECT_EQ(DevInf_GetSeleaseMID(101), 101);  // also a model code
  EXPECT_EQ(DevInf_GetSeleaseMID(8026), 8026);
  EXPECT_EQ(DevInf_GetPrintDriverName(101, name, sizeof name), 0);
  EXPECT_STREQ(name, "");
}

TEST_F(DevInfTest, ChangedTableCountsAtTheNextQuestion) {
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), kRows, 7), 1);
  EXPECT_EQ(DevInf_VekMachine_IdCheckPenRast(102), 1);
  DevInfRow changed = kRows[1];
  changed.penrast = 2;
  // DevInf_WriteTable replaces the file, so the table now holds only mid 102.
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), &changed, 1), 1);
  EXPECT_EQ(DevInf_VekMachine_IdCheckPenRast(102), 2);
  EXPECT_EQ(DevInf_QueryDeviceUseColor(101), 0);  // its row is gone
}

// A missing table is remembered while nothing changes on the way to it;
// however it comes back, the next question finds it. Folders are let grow
// older than the moment of the question first, as they are in use.
TEST_F(DevInfTest, TableMadeAfterItWasMissingCountsAtTheNextQuestion) {
  // remove prepares the root before the table is missing; make then creates the table in a
  // different way for each case.
  struct Case {
    const char* what;
    std::function<void(const std::string& root)> remove, make;
  };
  const auto write = [](const std::string& path) { ASSERT_EQ(DevInf_WriteTable(path.c_str(), kRows, 7), 1); };
  const auto nothing = [](const std::string&) {};
  const auto no_folder = [](const std::string& root) { std::filesystem::remove_all(root + "/vek"); };
  const Case cases[] = {
      {"made in the product folder", nothing, [&](const std::string& root) { write(root + "/vek/DEVINFO.INI"); }},
      {"made under another spelling", nothing, [&](const std::string& root) { write(root + "/vek/devinfo.ini"); }},
      {"product folder made with it", no_folder,
       [&](const std::string& root) {
         std::filesystem::create_directories(root + "/VEK");
         write(root + "/VEK/DEVINFO.INI");
       }},
      {"product folder put in place", no_folder,
       [&](const std::string& root) {
         std::filesystem::create_directories(root + "/ready");
         write(root + "/ready/DEVINFO.INI");
         std::filesystem::rename(root + "/ready", root + "/vek");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty "vek" folder and no "VEK" folder, so no table is left over
    // from the case before.
    std::filesystem::remove_all(dir_ + "/vek");
    std::filesystem::remove_all(dir_ + "/VEK");
    std::filesystem::create_directories(dir_ + "/vek");
    c.remove(dir_);
    ::usleep(80 * 1000);
    // The query is repeated while the table is missing, so any remembered "missing" answer is in
    // place before make runs.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(DevInf_QueryDeviceUseColor(101), 0);
      EXPECT_EQ(DevInf_TableMachines(nullptr, 100), 0);
    }
    c.make(dir_);
    // The very first question after make must already see the table, with no waiting.
    EXPECT_EQ(DevInf_QueryDeviceUseColor(101), 1);
    EXPECT_EQ(DevInf_TableMachines(nullptr, 100), 7);
  }
}

// A table that is there but lacks a key is read again at every question:
// removed, it answers nothing; written back, its values count at once.
TEST_F(DevInfTest, TableRemovedAndWrittenBackCountsAtTheNextQuestion) {
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), kRows, 7), 1);
  ::usleep(80 * 1000);
  // Mid 102 has PRINTDRIVER 0, which the writer leaves out, so the key is absent but the file
  // exists.
  EXPECT_EQ(DevInf_VekMachine_IdCheck_PrintDriverUse(102), 0);  // no key
  EXPECT_EQ(DevInf_VekMachine_IdCheck_PrintDriverUse(101), 1);
  ASSERT_TRUE(std::filesystem::remove(table_));
  // The answer drops to 0 straight after the removal.
  EXPECT_EQ(DevInf_VekMachine_IdCheck_PrintDriverUse(101), 0);
  ::usleep(80 * 1000);
  EXPECT_EQ(DevInf_VekMachine_IdCheck_PrintDriverUse(101), 0);
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), kRows, 7), 1);
  EXPECT_EQ(DevInf_VekMachine_IdCheck_PrintDriverUse(101), 1);
  // Another root with a table of its own.
  ASSERT_TRUE(std::filesystem::remove(table_));
  EXPECT_EQ(DevInf_VekMachine_IdCheck_PrintDriverUse(101), 0);
  const std::string other = dir_ + "/other";
  std::filesystem::create_directories(other + "/vek");
  ASSERT_EQ(DevInf_WriteTable((other + "/vek/DEVINFO.INI").c_str(), kRows, 7), 1);
  // Only the root changes here; the new root has its own table, and the reload makes it the one
  // that is read.
  setenv("VEK_ROOT", other.c_str(), 1);
  Kernel_ConfigReload();
  EXPECT_EQ(DevInf_VekMachine_IdCheck_PrintDriverUse(101), 1);
}

TEST_F(DevInfTest, PrinterNameIsCutOnACharacterBoundary) {
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), kRows, 7), 1);
  char name[6];
  // Each of these characters takes two bytes here. Six bytes leave room for 5 plus the terminator,
  // so "ＰＤ" (4 bytes) fits and "Ｆ" would end at byte 6, so the name is cut after two characters.
  EXPECT_EQ(DevInf_GetPrintDriverName(12003, name, sizeof name), 4);  // "ＰＤ": 4 bytes
  EXPECT_STREQ(name, "ＰＤ");
  // A zero-size buffer returns 0.
  EXPECT_EQ(DevInf_GetPrintDriverName(12003, name, 0), 0);
}

TEST_F(DevInfTest, WrittenTableIsCp932WithCrLf) {
  // Only row 8651 is written. Its zero PRINTDRIVER and FLATBED and its null PRINTER are absent,
  // and the keys follow the writer's fixed order.
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), &kRows[4], 1), 1);
  std::ifstream in(table_, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[8651]\r\nSERIES=8551\r\nPENRAST=2\r\nCOLOR=1\r\nCOLORMODE=1\r\nUI=2,3,4\r\nRESCOUNT=3\r\n");
}

TEST(DevInfModelCodes, AreTheSuitesFamilies) {
  int count = 0;
  // The scan covers 0..20000, so exactly 22 codes in that range may be model codes.
  for (int code = 0; code <= 20000; ++code) count += DevInf_IsModelCode(code);
  EXPECT_EQ(count, 22);
  EXPECT_TRUE(DevInf_IsModelCode(61));
  EXPECT_TRUE(DevInf_IsModelCode(11001));
  EXPECT_FALSE(DevInf_IsModelCode(8553));
}

}  // namespace

namespace {
TEST_F(DevInfTest, TableMachinesInFileOrder) {
  // Before any table is written the count is 0. With a null buffer the call returns the count
  // alone, as the checks for 7 elsewhere also rely on.
  EXPECT_EQ(DevInf_TableMachines(nullptr, 10), 0);
  ASSERT_EQ(DevInf_WriteTable(table_.c_str(), kRows, 7), 1);
  int mids[10] = {};
  ASSERT_EQ(DevInf_TableMachines(mids, 10), 7);
  EXPECT_EQ(mids[0], 101);
  EXPECT_EQ(mids[6], 12003);
  // With room for only two ids the call returns 2, not the table's 7 rows.
  EXPECT_EQ(DevInf_TableMachines(mids, 2), 2);
}
}  // namespace

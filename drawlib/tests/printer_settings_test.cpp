// A printer's settings through the library: the default DEVMODE block, its
// failures, and long printer names that travel in a ".PPT" to another
// process (no session-bound atom).
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "drawlib/printer_settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/mem_blocks.h"

extern char** environ;

namespace {

// 31 bytes: fits the device name with its zero.
const std::string kName31 = "PRINTER-31-BYTES-ABCDEFGHIJKLMN";
// 33 bytes with a double-byte character across the 32-byte field's end.
const std::string kLongName = std::string(30, 'L') + "プ" + "Y";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


}  // namespace

class PrinterSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-prnsettings-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    // No scheduler: only the file printers below.
    setenv("CUPS_SERVER", (root_ + "/no-cups.sock").c_str(), 1);
    cupsSetServer(nullptr);
    setenv("VEK_ROOT", root_.c_str(), 1);
    std::ofstream(root_ + "/vek.conf")
        << "[drives]\nC = .\n"
        << "[printer VEK PDF]\ntype = pdf\nfolder = C:\\pdf\nmedia = A4 A3\n"
        << "[printer " << kName31 << "]\ntype = pdf\nfolder = C:\\pdf\n"
        << "[printer " << std::string(30, 'L') << reinterpret_cast<const char*>(u8"プY") << "]\ntype = pdf\n"
        << "folder = C:\\pdf\n";
    Kernel_ConfigReload();
  }
  void TearDown() override {
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::filesystem::remove_all(root_);
  }
  std::string root_;
};

TEST_F(PrinterSettings, DefaultSettingsInABlockOrTheFailureCode) {
  DEVMODEA* dm = reinterpret_cast<DEVMODEA*>(0x1);
  EXPECT_EQ(Prn_GetDevMode(nullptr, &dm), -9422);
  EXPECT_EQ(dm, nullptr);
  EXPECT_EQ(Prn_GetDevMode("", &dm), -9422);
  EXPECT_EQ(Prn_GetDevMode("VEK PDF", nullptr), -9422);
  EXPECT_EQ(Prn_GetDevMode("NO SUCH PRINTER", &dm), -9423);
  EXPECT_EQ(dm, nullptr);
  EXPECT_EQ(Prn_GetDevModeWithAtom("NO SUCH PRINTER", &dm), -9423);

  ASSERT_EQ(Prn_GetDevMode("VEK PDF", &dm), 0);
  ASSERT_NE(dm, nullptr);
  EXPECT_NE(Mem_IsValidBlock(dm), 0) << "freed with Mem_Free";
  EXPECT_STREQ(dm->dmDeviceName, "VEK PDF");
  EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, static_cast<int>(sizeof(DEVMODEA)));
  EXPECT_EQ(dm->dmPaperSize, 9) << "the first medium, A4";
  EXPECT_EQ(dm->dmCopies, 1);
  Mem_Free(dm);
}

TEST_F(PrinterSettings, NameOf31BytesLeaves140AtZeroAndA32ByteOneGives1) {
  DEVMODEA* dm = nullptr;
  ASSERT_EQ(Prn_GetDevModeWithAtom(kName31.c_str(), &dm), 0);
  EXPECT_EQ(dm->dmReserved1, 0u);
  EXPECT_EQ(std::string(dm->dmDeviceName), kName31);
  Mem_Free(dm);

  ASSERT_EQ(Prn_GetDevModeWithAtom(kLongName.c_str(), &dm), 0);
  EXPECT_EQ(dm->dmReserved1, 1u);
  EXPECT_EQ(std::string(dm->dmDeviceName), std::string(30, 'L')) << "cut before the half character";
  EXPECT_EQ(Prn_DevModeName(*dm), kLongName);

  // Another process reads the name back from the file.
  std::string ppt = root_ + "/LONG.PPT";
  std::ofstream(ppt, std::ios::binary).write(reinterpret_cast<const char*>(dm), dm->dmSize + dm->dmDriverExtra);
  Mem_Free(dm);
  std::vector<std::string> env_text = {"VEK_PPT_CHILD=" + ppt};
  for (char** e = environ; *e; ++e) env_text.push_back(*e);
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  progrun::Outcome child =
      progrun::Run("drawlib_tests", {"--gtest_filter=PrinterSettingsChild.*"}, root_, env.data());
  ASSERT_EQ(child.code, 0) << child.out << child.err;
  EXPECT_NE(child.out.find("name=[" + kLongName + "]"), std::string::npos) << child.out;
}

// The other process of the test above (this binary run again with
// VEK_PPT_CHILD); on its own it has nothing to read.
TEST(PrinterSettingsChild, PrintsTheNameOfAPpt) {
  const char* ppt = getenv("VEK_PPT_CHILD");
  if (!ppt) return;
  std::string bytes = ReadBytes(ppt);
  DEVMODEA dm;
  ASSERT_TRUE(Prn_DevModeImport(bytes.data(), bytes.size(), &dm));
  std::printf("name=[%s]\n", Prn_DevModeName(dm).c_str());
}

TEST(PrinterSettingsLongName, RefusedAndClearedCases) {
  DEVMODEA dm;
  Prn_DevModeClear(&dm);
  EXPECT_EQ(Prn_SetLongNameAtom(nullptr, &dm), -2);
  EXPECT_EQ(Prn_SetLongNameAtom("VEK PDF", nullptr), -2);

  dm.dmReserved1 = 0xC012;  // an atom number of an older file
  EXPECT_EQ(Prn_SetLongNameAtom("VEK PDF", &dm), 0);
  EXPECT_EQ(dm.dmReserved1, 0u) << "a short name clears 140";

  EXPECT_EQ(Prn_SetLongNameAtom(std::string(256, 'N').c_str(), &dm), -1);
  EXPECT_EQ(dm.dmReserved1, 0u);
  EXPECT_EQ(Prn_SetLongNameAtom(std::string(255, 'N').c_str(), &dm), 0);
  EXPECT_EQ(dm.dmReserved1, 1u);
  EXPECT_EQ(Prn_DevModeName(dm), std::string(255, 'N'));

  // A foreign DEVMODE (no driver area of ours) has nowhere for the name.
  DEVMODEA foreign;
  Prn_DevModeClear(&foreign);
  foreign.dmDriverExtra = 0;
  std::memset(foreign.vkSignature, 0, sizeof foreign.vkSignature);
  EXPECT_EQ(Prn_SetLongNameAtom(kLongName.c_str(), &foreign), -1);
  EXPECT_EQ(foreign.dmReserved1, 0u);
}

// The printer files of the data tree: PRNDRV.INI, the machines' default
// printer property files and the standard job options, as a new root gets
// them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data/datagen.h"
#include "data/tests/new_root_fixture.h"
#include "platform/kernel/ini.h"
#include "platform/print/devmode.h"

namespace {

// The whole file as a string, empty bytes included.
std::string Text(const std::string& path) {
  auto bytes = newroot::ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Root is the root that `vekroot init` made inside the suite's scratch folder.
class PrinterFilesIntegration : public newroot::NewRootFixture {
 protected:
  std::string Root() const { return *scratch_ + "/root"; }
};

// Each property file must be exactly one DEVMODEA and must import. It must name its printer, have
// paper size 9 and portrait orientation, and have dmReserved1 at zero. It must carry job options
// only where the case gives them.
TEST_F(PrinterFilesIntegration, DefaultPropertyFilesAreWholeDevModesOfTheirPrinters) {
  struct Case {
    const char* file;
    const char* printer;
    const char* job_options;
  } cases[] = {{"Pr101.000", "VEK PDF", ""},
               {"Pr12001.000", "VEK PDF", ""},
               {"Pr12003.000", "VEK PDF MAKER", "C:\\distiller\\Settings\\Standard.joboptions"}};
  for (const Case& c : cases) {
    std::string bytes = Text(Root() + "/cabinet/2/" + c.file);
    ASSERT_EQ(bytes.size(), sizeof(DEVMODEA)) << c.file;
    DEVMODEA dm;
    ASSERT_TRUE(Prn_DevModeImport(bytes.data(), bytes.size(), &dm)) << c.file;
    EXPECT_EQ(Prn_DevModeName(dm), c.printer) << c.file;
    EXPECT_EQ(dm.dmPaperSize, 9) << c.file << ": A4";
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmReserved1, 0u) << "a short name needs no long-name mark";
    EXPECT_STREQ(dm.vkJobOptions, c.job_options) << c.file;
  }
}

TEST_F(PrinterFilesIntegration, PrndrvIniAndJobOptions) {
  std::string ini = Root() + "/sheets/PRNDRV.INI";
  char value[64];
  for (const char* mid : {"101", "12001"}) {
    // The default is empty, so a missing key fails the comparison instead of passing.
    GetPrivateProfileString("SUBSTITUTE_PRNDRV", mid, "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "VEK PDF") << mid;
  }
  for (const char* key : {"Distiller", "PS"}) {
    GetPrivateProfileString("CONVERTER_PRNDRV", key, "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "Distiller") << key;
  }
  // The standard job options are checked only for two pieces of their text.
  std::string options = Text(Root() + "/distiller/Settings/Standard.joboptions");
  EXPECT_NE(options.find("/CannotEmbedFontPolicy /Warning"), std::string::npos);
  EXPECT_NE(options.find(">> setdistillerparams"), std::string::npos);
}

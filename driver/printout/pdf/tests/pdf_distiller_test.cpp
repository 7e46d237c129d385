// Where Distiller is found and which version it reports: the App Paths entry
// of the root's registry, and the version block of the program it names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver/printout/pdf/pdf_distiller.h"
#include "platform/kernel/config.h"

// Each test gets its own root folder under /tmp, with VEK_ROOT and VEK_RUNDIR pointing into it, so
// the registry file that Register writes is the only registration the code under test can find.
class PdfDistiller : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/printout-pdfd-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_ROOT", dir_.c_str(), 1);
    // The configuration maps drive C to ".", and it is reloaded only after the variables and the
    // file are in place.
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    Kernel_ConfigReload();
  }
  void TearDown() override {
    // Only VEK_ROOT is unset before the reload, so later tests do not read a folder that is about
    // to be removed.
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::filesystem::remove_all(dir_);
  }
  void Register(const char* value) {
    // Binary mode keeps the "\r\n" line ends as written, and the value line follows the key
    // header.
    std::ofstream(dir_ + "/registry.txt", std::ios::binary)
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe]\r\n"
        << value;
  }
  std::string dir_;
};

TEST_F(PdfDistiller, PathAndVersionFromTheRegistration) {
  char path[260];
  // The order matters: no registry file gives -1, a key with no value gives -2, and a default
  // value "@=" gives 0, its doubled backslashes coming back single.
  EXPECT_EQ(VekPdf_DistillerPath(path, sizeof path), -1);
  EXPECT_EQ(VekPdf_DistillerVersion(), -1);
  Register("");
  EXPECT_EQ(VekPdf_DistillerPath(path, sizeof path), -2);
  Register("@=\"C:\\\\distiller\\\\VEKDISTILL.EXE\"\r\n");
  ASSERT_EQ(VekPdf_DistillerPath(path, sizeof path), 0);
  EXPECT_STREQ(path, "C:\\distiller\\VEKDISTILL.EXE");
  // The stand-in carries the version of the Distiller it stands for.
  EXPECT_EQ(VekPdf_DistillerVersion(), 6);
  char version[64];
  EXPECT_EQ(VekFile_Version(nullptr, 1, version, sizeof version), -9560);
  EXPECT_EQ(VekFile_Version("C:\\no\\such.exe", 1, version, sizeof version), -1);
}

TEST(PdfLog, BesideThePdfElseTheBook) {
  char log[260];
  // The log takes the PDF's folder and name with LOG as its extension, and with an empty PDF path
  // it takes the book's own path.
  VekPdf_LogPath("C:\\tmp\\Book.PS", "D:\\a.b\\out.pdf", log, sizeof log);
  EXPECT_STREQ(log, "D:\\a.b\\out.LOG");
  VekPdf_LogPath("C:\\tmp\\Book.PS", "", log, sizeof log);
  EXPECT_STREQ(log, "C:\\tmp\\Book.LOG");
}

// What a new root gives the print layer: its file printers, the default
// printer, the print folders, machine 101's port and the Distiller
// registration.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maker/settings/tests/settings_fixture.h"
#include "platform/kernel/config.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/registry.h"
#include "platform/print/printers.h"

using settings_test::RootTest;

// A fresh root alone must offer exactly three printers, in this order, each with the same 15
// papers and A4 as its default. Each printer needs its own output folder in the root, and the
// Distiller must be registered under the App Paths key.
TEST_F(RootTest, NewRootHasTheFilePrintersTheirFoldersAndTheDistiller) {
  // No scheduler: the root's own printers alone.
  setenv("CUPS_SERVER", (root_ + "/no-cups.sock").c_str(), 1);
  // cupsSetServer(nullptr) makes CUPS take its server from the environment again, so the
  // CUPS_SERVER set above takes effect; it names a socket in the root that nobody listens on, so
  // no scheduler printers reach Prn_Printers.
  cupsSetServer(nullptr);
  std::vector<PrnPrinter> printers = Prn_Printers();
  ASSERT_EQ(printers.size(), 3u);
  EXPECT_EQ(printers[0].name, "VEK PDF");
  EXPECT_FALSE(printers[0].postscript);
  EXPECT_EQ(printers[1].name, "VEK PDF MAKER");
  EXPECT_TRUE(printers[1].postscript);
  EXPECT_EQ(printers[1].driver, "VEK Distiller");
  EXPECT_EQ(printers[2].name, "VEK-EMF");  // document conversion's EMF converter printer
  for (const PrnPrinter& p : printers) {
    EXPECT_EQ(p.papers.size(), 15u) << p.name << ": A0-A6, B0-B6 JIS and Letter";
    EXPECT_EQ(p.defaultMedia, "iso_a4_210x297mm");
    // Each printer's output folder is chosen by kind: a PostScript printer writes to print/ps,
    // VEK-EMF to print/emf, and any other to print/pdf. For example, "VEK PDF MAKER" is PostScript
    // and so needs /print/ps.
    const char* folder = p.postscript ? "/print/ps" : p.name == "VEK-EMF" ? "/print/emf" : "/print/pdf";
    EXPECT_TRUE(std::filesystem::is_directory(root_ + folder));
  }
  EXPECT_EQ(Prn_DefaultPrinterName().value_or(""), "VEK PDF");
  char device[128] = "";
  // The default printer is also kept as the profile's [windows] device entry: printer name, driver
  // and port, separated by commas.
  GetProfileString("windows", "device", "", device, sizeof device);
  EXPECT_STREQ(device, "VEK PDF,vekprint,FILE:");
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/print/unsent"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/distiller/Settings"));

  EXPECT_EQ(Kernel_ConfigGet("ports", "101").value_or(""), "LAN 1 127.0.0.1");

  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe",
                         0, KEY_READ, &key),
            0);
  char value[MAX_PATH] = "";
  DWORD size = sizeof value, type = 0;
  // A null value name reads the key's default value; size is in bytes and starts as the whole
  // buffer.
  ASSERT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size), 0);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_STREQ(value, "C:\\distiller\\VEKDISTILL.EXE");
  RegCloseKey(key);
}

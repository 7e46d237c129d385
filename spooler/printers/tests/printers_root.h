// A suite root of its own for the printer helpers: file printers of
// vek.conf (their ports and drivers as the tests need them), no CUPS
// scheduler, machines with their interface kinds, DEVINFO.INI, PRNDRV.INI
// and cabinet folder 2.
#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "drawlib/device_def_writer.h"
#include "maker/devinfo/devinfo_writer.h"
#include "maker/resources/resources.h"
#include "platform/kernel/config.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"

class PrintersRoot : public ::testing::Test {
 protected:
  // Machines of the fixture: 101 on LAN 127.0.0.1, 102 on LPT2, 103 on
  // COM1, 104 on LPT port 10, 105 on LAN 10.0.0.1, 106 on LPT3 and 108 on
  // LPT4 (no queues there; 106 prints through no printer driver), 107 on none.
  static constexpr const char* kPorts =
      "[ports]\n101 = LAN 1 127.0.0.1\n102 = LPT 2\n103 = COM 1\n104 = LPT 10\n105 = LAN 2 10.0.0.1\n"
      "106 = LPT 3\n108 = LPT 4\n";
  static constexpr const char* kPrinters =
      "[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4 A3 jis_b4_257x364mm Letter\ndefault-media = A4\n"
      "margins = 5\n"
      "[printer Office Laser]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4 A3\nport = LPT2:\n"
      "[printer Queue Twelve]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4\nport = IP_10.0.0.12\n"
      "[printer QUZ @ EMF]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4\n";

  void SetUp() override {
    char tmpl[] = "/tmp/spoolprinters-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    for (const char* sub : {"/run", "/windows", "/sheets", "/cabinet/2", "/vek", "/print/pdf"})
      std::filesystem::create_directories(root_ + sub);
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("VEK_RUNDIR", (root_ + "/run").c_str(), 1);
    setenv("CUPS_SERVER", (root_ + "/no-cups.sock").c_str(), 1);
    cupsSetServer(nullptr);  // libcups keeps the server it read first
    WriteConf(kPrinters);
    // The default a fresh suite root names: with no print system answering
    // there is no other.
    std::ofstream(root_ + "/windows/win.ini") << "[windows]\r\ndevice=VEK PDF,vekprint,FILE:\r\n";
    Prn_Register();
    VekRes_Register();
    WriteMachines();
  }
  void TearDown() override {
    Prn_SetQueueBackend(nullptr);
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // vek.conf with these printers, the network id and the port map.
  void WriteConf(const std::string& printers) {
    std::ofstream(root_ + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n" << kPorts << printers;
    Kernel_ConfigReload();
  }
  void WriteDriverIni(const std::string& text) { std::ofstream(root_ + "/sheets/PRNDRV.INI") << text; }
  void WriteMachines() {
    const std::pair<int, int> kinds[] = {{101, 10}, {102, 2}, {103, 1}, {104, 2}, {105, 14}, {106, 2}, {107, 0}, {108, 15}};
    std::vector<VekMachiMachine> machines;
    std::vector<DevInfRow> rows;
    for (auto [mid, kind] : kinds) {
      VekMachiMachine m;
      std::memset(&m, 0, sizeof m);
      m.mid = mid;
      m.def.common.connection_kind = static_cast<uint8_t>(kind);
      VekDevDef_SetText(m.def.common.name, sizeof m.def.common.name, "Printer machine");
      machines.push_back(m);
      DevInfRow row{};
      row.mid = mid;
      row.printdriver = mid == 106 ? 0 : 1;
      rows.push_back(row);
    }
    ASSERT_EQ(VekMachi_WriteFiles((root_ + "/vek").c_str(), machines.data(), int(machines.size())), 1);
    ASSERT_EQ(DevInf_WriteTable((root_ + "/vek/DEVINFO.INI").c_str(), rows.data(), int(rows.size())), 1);
  }
  std::string Read(const std::string& native) const {
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& native) const { return std::filesystem::exists(native); }

  std::string root_;
};

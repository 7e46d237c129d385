// A suite root of its own with two file printers, no CUPS scheduler (a
// socket that does not exist) and, when asked, the fake queue backend.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/kernel/config.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "platform/print/testing/fake_queues.h"

class PrintRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/printtest-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    setenv("CUPS_SERVER", (root_ + "/no-cups.sock").c_str(), 1);
    setenv("VEK_ROOT", root_.c_str(), 1);
    WriteConf(
        "[drives]\nC = .\n"
        "[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4 A3 jis_b4_257x364mm Letter\n"
        "default-media = A4\nmargins = 5\n"
        "[printer VEK PS]\ntype = ps\nfolder = C:\\print\\ps\nmedia = iso_a4_210x297mm\n"
        "driver = VEK Distiller\n");
    std::filesystem::create_directories(root_ + "/windows");  // win.ini's folder
    Prn_Register();
    fake_ = std::make_shared<PrnFakeQueues>();
  }
  void TearDown() override {
    Prn_SetQueueBackend(nullptr);
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::filesystem::remove_all(root_);
  }
  void WriteConf(const std::string& text) {
    std::ofstream(root_ + "/vek.conf") << text;
    Kernel_ConfigReload();
  }
  void UseFake() { Prn_SetQueueBackend(fake_); }
  std::string root_;
  std::shared_ptr<PrnFakeQueues> fake_;
};

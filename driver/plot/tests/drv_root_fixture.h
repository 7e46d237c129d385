// A fresh suite root made by vekroot (the demonstration machines and the
// generated data) with a run folder of its own, for the driver's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

class DemoRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/drv-root-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    ASSERT_EQ(Run("vekroot", {"init", dir_ + "/r"}).code, 0);
    setenv("VEK_ROOT", (dir_ + "/r").c_str(), 1);
    Kernel_ConfigReload();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  std::string dir_;
};

// A fresh suite root with the sample drawings in C:\data and a run folder
// of its own.
class DrvJobTest : public DemoRootTest {
 protected:
  void SetUp() override {
    unsetenv("VEK_STANDIN_EXIT");
    unsetenv("VEK_STANDIN_KEEP");
    DemoRootTest::SetUp();
    std::filesystem::create_directories(dir_ + "/r/data");
    ASSERT_EQ(Run("vekdb", {"sample", dir_ + "/r/data"}).code, 0);
  }
  // A print sheet C:\data\NAME.PS of the drawing on the machine.
  void Sheet(const std::string& name, int mid, const std::string& drawing, std::vector<std::string> fields = {}) {
    std::vector<std::string> args = {std::to_string(mid), "C:\\data\\" + drawing, dir_ + "/r/data/" + name + ".PS"};
    args.insert(args.end(), fields.begin(), fields.end());
    const progrun::Outcome run = Run("vekprnsheet", args);
    ASSERT_EQ(run.code, 0) << run.err;
  }
  // The parameter file C:\data\job.PM (CR LF) for the sheets, each a pair of
  // drawing and sheet name.
  std::string Job(const std::string& script, const std::vector<std::pair<std::string, std::string>>& sheets) {
    std::ofstream out(dir_ + "/r/data/job.PM", std::ios::binary);
    out << "ALLCOUNT = " << sheets.size() << "\r\nDESTINATION = [C:\\data\\" << script << "]\r\nPPTFILE = []\r\n";
    for (const auto& [drawing, sheet] : sheets)
      out << "DRAFTFILE = [C:\\data\\" << drawing << "]\r\nSHEETFILE = [C:\\data\\" << sheet << ".PS]\r\n";
    return "C:\\data\\job.PM";
  }
  std::string Data(const std::string& name) const { return dir_ + "/r/data/" + name; }
  std::string Received(int mid, const std::string& name) const {
    return dir_ + "/r/spool/" + std::to_string(mid) + "/received/" + name;
  }
};

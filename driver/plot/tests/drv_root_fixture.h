// The driver's tests in fresh suite roots made by vekroot (the
// demonstration machines and the generated data), each with a run folder of
// its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "toolframe/tests/program_root_test.h"

using DemoRootTest = ProgramRootTest;

// A fresh suite root with the sample drawings in C:\data and a run folder
// of its own.
class DrvJobTest : public DemoRootTest {
 protected:
  void SetUp() override {
    unsetenv("VEK_STANDIN_EXIT");
    unsetenv("VEK_STANDIN_KEEP");
    unsetenv("VEK_STANDIN_HOLD");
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

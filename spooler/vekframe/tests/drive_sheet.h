// A sheet of a frame file printed as the spooler hands it to machine 103's
// plot driver, for the tool suites that check what their settings do to the
// plotted page: the record's print sheet written by `vekframe printsheet`
// into C:\data, a one-sheet job file beside it, and `drvvk` run on that.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/tests/program_run.h"

extern char** environ;

namespace frametest {

// Runs the programs with `scratch` as their scratch folder; `data` is the
// native folder of C:\data, `drawing` a file name in it. The page script
// machine 103 received (its native path), checked by pagescript-check.
inline std::string DriveSheet(const std::string& scratch, const std::string& data, const std::string& frame, int sheet,
                              const std::string& drawing, const std::string& received) {
  const progrun::Outcome sheet_made =
      progrun::Run("vekframe", {"printsheet", frame, std::to_string(sheet), data + "/S.PS"}, scratch, environ);
  EXPECT_EQ(sheet_made.code, 0) << sheet_made.err;
  std::ofstream(data + "/job.PM", std::ios::binary)
      << "ALLCOUNT = 1\r\nDESTINATION = [C:\\data\\job.PMP]\r\nPPTFILE = []\r\n"
         "DRAFTFILE = [C:\\data\\" + drawing + "]\r\nSHEETFILE = [C:\\data\\S.PS]\r\n";
  std::error_code ignored;
  std::filesystem::remove_all(received, ignored);
  const progrun::Outcome driven = progrun::Run("drvvk", {"C:\\data\\job.PM"}, scratch, environ);
  EXPECT_EQ(driven.code, 0) << driven.err << driven.out;
  std::string script;
  for (const auto& entry : std::filesystem::directory_iterator(received, ignored))
    if (entry.path().extension() == ".PMP") script = entry.path().string();
  EXPECT_FALSE(script.empty()) << "nothing in " << received;
  if (!script.empty()) { EXPECT_EQ(progrun::Run("pagescript-check", {script}, scratch, environ).code, 0) << script; }
  return script;
}

}  // namespace frametest

// A spool folder of its own for each reservation-list test, and jobs whose
// sheets have real files in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spooler/reservations/queue_list.h"

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-queue-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    VekQueue_Free();
    VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
    VekQueue_SetFlushes(false);
  }
  void TearDown() override {
    VekQueue_Free();
    VekQueue_SetStepHook(nullptr);
    VekQueue_SetFlushes(true);
    std::filesystem::remove_all(dir_);
  }

  // A job of `sheets` sheets named name-1.., each with its drawing and
  // print-sheet file in the spool folder.
  VekSheetJob* MakeJob(const std::string& name, int sheets = 1) {
    auto* job = new VekSheetJob;
    for (int i = 0; i < sheets; ++i) {
      VekSheetRecord* r = job->AddSheet();
      char drawing[260], ps[260];
      EXPECT_EQ(VekQueue_NewSheetPaths(drawing, ps), 1);
      VekSheet_SetDrawingPath(r, drawing);
      VekSheet_SetSheetName(r, (name + "-" + std::to_string(i + 1)).c_str());
      r->print.output_code = kVekSheetDrawing;
      r->print.machine_id = 101;
      Write(Native(drawing), "drawing " + name);
      Write(Native(ps), std::string(2048, 'p'));
    }
    return job;
  }
  // Queued, or the test fails.
  void Queue(const std::string& name, int sheets = 1) {
    VekSheetJob* job = MakeJob(name, sheets);
    ASSERT_EQ(VekQueue_Add(0, job), 1);
  }
  // The spool folder is a native path; names made in it join with "\".
  static std::string Native(const char* windows_path) {
    std::string path = windows_path;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sheet names of the first sheets in list order.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int p = 1; p <= VekQueue_Count(); ++p) {
      char name[40];
      VekSheet_SheetName(VekQueue_SheetRecord(p, 0), name, sizeof name);
      names.push_back(name);
    }
    return names;
  }
  // Save-file numbers in list order.
  static std::vector<long> Numbers() {
    std::vector<long> numbers;
    for (int p = 1; p <= VekQueue_Count(); ++p) numbers.push_back(VekQueue_JobSheets(p)->number);
    return numbers;
  }
  std::vector<std::string> Entries(const std::string& suffix = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string n = e.path().filename().string();
      if (suffix.empty() || (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0))
        names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Forgets the list in memory and reads it back as a restart would.
  void Restart() {
    VekQueue_Free();
    VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
    ASSERT_EQ(VekSpool_QueueRestore(), 1);
  }
  std::string dir_;
};

// A suite root with device definition files written by the writers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "drawlib/device_def_writer.h"
#include "toolframe/tests/temp_root.h"

// Gives each test its own TempRoot with a vek directory. WriteMachines fills that directory
// through the writers, and VekPath and Bytes read the files back.
class DeviceRootTest : public ::testing::Test {
 protected:
  // Creates vek under the root so that WriteMachines and VekPath have a directory to use.
  void SetUp() override { std::filesystem::create_directories(root_.dir() + "/vek"); }

  std::string VekPath(const std::string& name) const { return root_.dir() + "/vek/" + name; }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(VekPath(name), std::ios::binary);
    // Reads the whole file as raw bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A definition in disk form: model, class, output kind, a name.
  static VekMachiMachine Machine(int mid, int model, int device_class = 2, int output_kind = 4,
                                 const char* name = "Test device") {
    VekMachiMachine m;
    // Zeroes the whole struct, padding included, so any field the caller does not set is 0 on
    // disk.
    std::memset(&m, 0, sizeof m);
    m.mid = mid;
    m.def.common.model_code = model;
    VekDevDef_SetText(m.def.common.name, sizeof m.def.common.name, name);
    VekDevDef_SetText(m.def.common.short_name, sizeof m.def.common.short_name, "TEST");
    m.def.common.device_class = static_cast<uint8_t>(device_class);
    m.def.common.printing_device_kind = 1;
    m.def.common.output_kind = static_cast<uint8_t>(output_kind);
    return m;
  }

  void WriteMachines(const std::vector<VekMachiMachine>& machines) {
    // An ASSERT inside a void helper ends only the helper, and the calling test goes on.
    ASSERT_EQ(VekMachi_WriteFiles((root_.dir() + "/vek").c_str(), machines.data(),
                                  static_cast<int>(machines.size())),
              1);
  }

  TempRoot root_;
};

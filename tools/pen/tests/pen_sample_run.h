// What the in-process runs of the pen tools stand on: a new root with the
// pen sample in its data folder (C:\data) and the manager's handler served
// in the test process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "spooler/vekframe/frame_tool.h"
#include "tools/pen/tests/pen_root.h"
#include "tools/pen/tests/pen_test_manager.h"

namespace pentest {

struct SampleRun {
  Root root;
  InProcessManager manager;
  bool ready = false;
  SampleRun() {
    std::filesystem::create_directories(root.root + "/data");
    std::string error;
    ready = FrameTool_WritePenSample(root.root + "/data", &error) && manager.pipe->ok();
    EXPECT_TRUE(ready) << error;
  }
  std::string Data(const std::string& name) const { return root.root + "/data/" + name; }
};

}  // namespace pentest

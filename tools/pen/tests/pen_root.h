// A new suite root for the tests that read machines and drawing kinds.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "tools/pen/tests/pen_test_util.h"

namespace pentest {

struct Root {
  TempDir dir;
  std::string root = dir.path("root");
  Root() {
    std::string message;
    EXPECT_EQ(VekRoot_Init(root.c_str(), &message), 0) << message;
    setenv("VEK_ROOT", root.c_str(), 1);
    Kernel_ConfigReload();
  }
  ~Root() {
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
  }
};

}  // namespace pentest

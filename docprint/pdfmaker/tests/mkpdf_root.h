// A fresh suite root for the PDF maker's tests, as `vekroot init` makes it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "toolframe/tests/scratch_root.h"

class MkPdfRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.dir() + "/root";
    std::string message;
    ASSERT_EQ(VekRoot_Init(root_.c_str(), &message), 0) << message;
    setenv("VEK_ROOT", root_.c_str(), 1);
    Kernel_ConfigReload();
  }
  tftest::ScratchRoot scratch_{"vek-mkpdf-test"};
  std::string root_;
};

// A new root made by `vekroot init`: each machine's device record names its
// frame drawings, and the reader opens them in the sheet folder the
// settings library answers, as the sheet tools look them up.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "data/tests/new_root_fixture.h"
#include "base/devdef/device_def.h"
#include "maker/drawdb/reader.h"
#include "maker/settings/settings.h"
#include "platform/kernel/config.h"

namespace {

class FrameDrawingIntegration : public newroot::NewRootFixture {
 protected:
  // The settings library reads this process's VEK_ROOT: point it at the new
  // root for the test and back afterwards.
  void SetUp() override {
    NewRootFixture::SetUp();
    if (const char* old = std::getenv("VEK_ROOT")) saved_ = old, had_ = true;
    setenv("VEK_ROOT", (*scratch_ + "/root").c_str(), 1);
    Kernel_ConfigReload();
  }
  void TearDown() override {
    if (had_) setenv("VEK_ROOT", saved_.c_str(), 1);
    else unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
  }

  std::string saved_;
  bool had_ = false;
};

TEST_F(FrameDrawingIntegration, DeviceRecordsNameFramesTheReaderOpens) {
  char sheets[260];
  ASSERT_NE(VekIni_GetSheetDir(sheets), 0);
  for (int mid : {101, 102, 103, 8030, 8651, 12001, 12003}) {
    VekDevCommon common;
    int status = -1;
    device_common_read(mid, &common, &status);
    ASSERT_EQ(status, 0) << mid;
    for (const char* name : {common.cut_frame_name, common.roll_frame_name}) {
      SCOPED_TRACE(std::to_string(mid) + " " + name);
      ASSERT_NE(name[0], 0);
      const std::string path = std::string(sheets) + "\\" + name;
      DBCB cb{};
      ASSERT_EQ(ODB_OPEN_forREAD(&cb, path.c_str()), 0) << path;
      EXPECT_GT(ODB_ElementCount(&cb), 0);
      ODB_CLOSE(&cb);
    }
  }
}

}  // namespace

// A start and the plot drivers an earlier start left running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/state/tests/state_fixture.h"
#include "spooler/tests/temp_root.h"

namespace {

class LeftOutputs : public StateFixture {};

// A driver whose spooler was killed before it recorded it still holds the
// machine's parameter file: the start stops the machine, waits for that
// driver's end, and clears the flag, before it sends anything.
TEST_F(LeftOutputs, AStartStopsAndAwaitsAnUnrecordedDriverStillHoldingItsParameterFile) {
  TempRoot root;
  constexpr long kMid = 101;
  VekState_SetSlotHead(1, kMid, 0, nullptr);
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_EQ(VekState_StopSet(kMid, 0), 1);
  VekSpool_Ctx().mid = kMid;
  const std::string param = VekSpool_DriverParamPath(kMid);
  const auto native = Kernel_MapPath(param, PathMust::MayCreate);
  ASSERT_TRUE(native) << param;
  std::filesystem::create_directories(std::filesystem::path(*native).parent_path());
  std::ofstream(*native) << "ALLCOUNT = 1\n";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The driver's stand-in: it holds the file until the stop flag is set
  // (10 s at most), and says by its exit code whether it saw the flag.
  const pid_t driver = fork();
  ASSERT_GE(driver, 0);
  if (driver == 0) {
    const char held = Kernel_HoldWhileRunning(param.c_str()) ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    for (int i = 0; i < 1000 && VekState_StopGet(kMid) == 0; ++i) usleep(10000);
    _exit(VekState_StopGet(kMid) != 0 ? 0 : 3);
  }
  close(ready[1]);
  char held = 0;
  EXPECT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  ASSERT_EQ(held, 'y');
  VekSpool_EndLeftOutputs();
  int status = -1;
  const pid_t ended = waitpid(driver, &status, WNOHANG);
  if (ended == 0) {
    kill(driver, SIGKILL);
    waitpid(driver, nullptr, 0);
  }
  EXPECT_EQ(ended, driver) << "the start did not wait for the driver";
  EXPECT_TRUE(ended != driver || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
  EXPECT_EQ(VekState_StopGet(kMid), 0);
  VekState_StopGetTerm();
  VekSpool_Ctx().mid = 0;
}

}  // namespace

// The placement's trace reaches the debug monitor's pipe when no test sink
// is installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/pipes.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/placement/prn_trace.h"

TEST(PlacementTraceIntegration, DefaultSinkWritesToTheMonitorPipe) {
  char dir[] = "/tmp/vek-trace-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("VEK_RUNDIR", dir, 1);
  HANDLE server = Nmp_MakePipe(kDbgPrtPipeName, PIPE_ACCESS_DUPLEX, 0, 512);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::string received;
  std::thread monitor([&] {
    if (!Nmp_Connect(server)) return;
    char buf[512];
    DWORD got = 0;
    // The sender writes the text and its zero, then closes.
    while (Nmp_Read(server, buf, 1, &got) && got == 1 && buf[0] != 0) received.push_back(buf[0]);
    Nmp_DisConnect(server);
  });
  VekPrn_SetTraceSink(nullptr, nullptr);
  VekPrn_Trace("placement %d\n", 42);
  monitor.join();
  Nmp_Close(server);
  unsetenv("VEK_RUNDIR");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  EXPECT_EQ(received, "placement 42\n");
}

/*
 * Integration tests that start the vekstate monitor as a child process and watch the shared
 * block's monitor_window field. StateFixture gives each test its own run directory and block. The
 * monitor must publish a hidden window that FindWindowA finds by its class. The spooler's slot
 * write must make it print "changed". On SIGTERM it must exit 0, clear the field and destroy the
 * window. It must not publish while this process holds the block's mutex.
 */
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/user/window.h"
#include "spooler/state/tests/state_fixture.h"

namespace {

class VekStateMonitorIntegration : public StateFixture {
 protected:
  std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  template <typename Pred>
  bool waitFor(Pred pred) {
    // Polls 500 times, 20 ms apart, so about ten seconds in all. The check after the loop means a
    // condition that turns true at the very end still counts.
    for (int i = 0; i < 500; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
  }
};

TEST_F(VekStateMonitorIntegration, MonitorPublishesItsWindowAndHearsTheSpooler) {
  const std::string out = dir_ + "/vekstate.out";
  pid_t monitor = spawn({"vekstate"}, out);
  // The field is read through std::atomic_ref because the monitor process stores it while the test
  // reads it.
  ASSERT_TRUE(waitFor([&] { return std::atomic_ref<uint32_t>(block_->monitor_window).load() != 0; }));
  const HWND window = std::atomic_ref<uint32_t>(block_->monitor_window).load();
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(FindWindowA("VekStateMonitor", nullptr), window);

  // The spooler's slot write posts WM_USER+8 to it (the default post).
  VekState_SetSlotHead(0x77, 5, 2, "SHEET");
  EXPECT_TRUE(waitFor([&] { return readFile(out).find("changed\n") != std::string::npos; })) << readFile(out);

  ::kill(monitor, SIGTERM);
  // waitExit gives -1 for a process killed by a signal, so 0 here means the monitor caught SIGTERM
  // and ended normally.
  EXPECT_EQ(waitExit(monitor), 0);
  EXPECT_EQ(block_->monitor_window, 0u);  // taken back at exit
  EXPECT_FALSE(IsWindow(window));
}

// A spooler holding the block's mutex sees the field unchanged until it
// lets go: the monitor publishes under the mutex.
TEST_F(VekStateMonitorIntegration, MonitorPublishesUnderTheBlocksMutex) {
  ASSERT_TRUE(VekState_Lock());
  pid_t monitor = spawn({"vekstate"}, dir_ + "/vekstate.out");
  // The 300 ms give the monitor time to try to publish. The field must still be 0 because this
  // process holds the mutex the monitor publishes under.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(std::atomic_ref<uint32_t>(block_->monitor_window).load(), 0u);
  VekState_Unlock();
  EXPECT_TRUE(waitFor([&] { return std::atomic_ref<uint32_t>(block_->monitor_window).load() != 0; }));
  ::kill(monitor, SIGTERM);
  EXPECT_EQ(waitExit(monitor), 0);
}

}  // namespace

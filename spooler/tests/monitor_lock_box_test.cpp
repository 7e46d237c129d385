// The busy report goes to the pipe error box unless a test sets another.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/system.h"
#include "platform/user/msgbox.h"
#include "spooler/monitor_lock.h"

namespace {

// keepBox records each box as owner number, caption and text instead of showing it, and answers
// OK.
std::vector<std::string> g_boxes;
int keepBox(HWND owner, const char* text, const char* caption, UINT) {
  g_boxes.push_back(std::to_string(owner) + " " + caption + " " + text);
  return IDOK;
}
void noSleep(DWORD) {}
void noBeep(DWORD, DWORD) {}

TEST(MonitorLockReport, BusyLockShowsThePipeErrorBoxByDefault) {
  char tmpl[] = "/tmp/vek-monbox-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  ::setenv("VEK_RUNDIR", (dir + "/run").c_str(), 1);
  VekMon_SetSleep(noSleep);
  // With no reporter set, a busy lock falls back to the message box. The sleep and beep sinks are
  // silenced so the retries run at once.
  VekMon_SetReporter(nullptr);
  Beep_SetSink(noBeep);
  Ui_SetMsgBoxResponder(keepBox);

  ASSERT_EQ(VekMon_Lock(0x99, 8), 1);
  EXPECT_EQ(VekMon_Lock(0x99, 8), 0);
  // The owner 0x99 is printed in decimal as 153.
  EXPECT_EQ(g_boxes, std::vector<std::string>{"153 VEK PipeError 同じVEK装置のﾓﾆﾀが使用中の為､実行できません"});

  // Restores every hook and removes the run folder, so later tests start without this test's
  // state.
  VekMon_Unlock();
  Ui_SetMsgBoxResponder(nullptr);
  Beep_SetSink(nullptr);
  VekMon_SetSleep(nullptr);
  ::unsetenv("VEK_RUNDIR");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace

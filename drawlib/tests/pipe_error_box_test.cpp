/*
 * Checks that VekPipe_ErrorBox writes its text to standard output in UTF-8 after "VekPipe ", then
 * beeps, then shows an error box. The test hooks record the beep and the box as strings in
 * g_events, in call order, and standard output is sent to a file, so the whole run is compared as
 * text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawlib/pipe_error_box.h"
#include "drawlib/tests/window_fixture.h"
#include "platform/kernel/system.h"
#include "platform/user/msgbox.h"

namespace {

// Shared by both hooks, so one list holds the order of the calls; each test clears it first.
std::vector<std::string> g_events;

void keepBeep(DWORD frequency, DWORD duration) {
  g_events.push_back("beep " + std::to_string(frequency) + " " + std::to_string(duration));
}
// Returning IDOK gives the caller an answer without any real box being shown.
int keepBox(HWND owner, const char* text, const char* caption, UINT type) {
  g_events.push_back("box " + std::to_string(owner) + " [" + caption + "] [" + text + "] " + std::to_string(type));
  return IDOK;
}

// Runs fn with the standard output going to a file; what it wrote.
template <typename Fn>
std::string capturedStdout(const std::string& file, Fn fn) {
  // Flushing first keeps output buffered earlier out of the file.
  std::fflush(stdout);
  int saved = dup(1);
  FILE* out = std::fopen(file.c_str(), "w");
  dup2(fileno(out), 1);
  fn();
  // Flushing again before fd 1 is restored puts everything fn printed into the file.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(out);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PipeErrorBox : public WindowTest {};

TEST_F(PipeErrorBox, WritesTheLineInUtf8BeepsThenShowsTheErrorBox) {
  g_events.clear();
  Beep_SetSink(keepBeep);
  Ui_SetMsgBoxResponder(keepBox);
  const std::string text = "同じVEK装置のﾓﾆﾀが使用中の為､実行できません";  // CP932 at run time
  std::string out = capturedStdout(root_.dir() + "/out.txt", [&] { VekPipe_ErrorBox(owner_, text.c_str()); });
  // The hooks are reset before the assertions so an early ASSERT failure cannot leave them
  // installed.
  Ui_SetMsgBoxResponder(nullptr);
  Beep_SetSink(nullptr);

  EXPECT_EQ(out, std::string(reinterpret_cast<const char*>(u8"VekPipe 同じVEK装置のﾓﾆﾀが使用中の為､実行できません\n")));
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0], "beep 300 100");
  // The owner and the text pass through unchanged.
  EXPECT_EQ(g_events[1], "box " + std::to_string(owner_) + " [VEK PipeError] [" + text + "] " +
                             std::to_string(MB_ICONERROR | MB_SETFOREGROUND));
}

}  // namespace

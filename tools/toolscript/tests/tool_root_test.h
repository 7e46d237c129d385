// A sheet tool run in-process by its script in a fresh suite root (made by
// `vekroot init`'s code) for the dialog suites of the tools: checks the test
// names are run inside the tool's loop as "check=NAME" steps, and the boxes
// the run showed are read from the window layer's log lines.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/kernel/text.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/toolscript.h"

class ToolRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int count = 0;
    root_ = UiTestDir() + "/root" + std::to_string(++count);
    std::string message;
    ASSERT_EQ(VekRoot_Init(root_.c_str(), &message), 0) << message;
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("VEK_RUNDIR", (UiTestDir() + "/run").c_str(), 1);
    Kernel_ConfigReload();
    Ui_SetScreen(1280, 1024);
    std::filesystem::create_directories(root_ + "/data");
  }
  void TearDown() override {
    ToolScript_Reset();
    unsetenv("VEK_TOOLSCRIPT");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Runs the tool's road on the frame file with the script; the exit code.
  int RunTool(int (*road)(int, char**), const char* program, const std::string& frame, const std::string& script) {
    ToolScript_Reset();
    ToolScript_SetWaitLimit(5000);
    ToolScript_AddStep("check", [this](const std::string& name, std::string* reason) {
      auto it = checks_.find(name);
      if (it == checks_.end()) {
        *reason = "no check " + name;
        return ToolScriptStatus::kFailed;
      }
      it->second();
      return ToolScriptStatus::kDone;
    });
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    std::string path = frame;
    char* argv[] = {const_cast<char*>(program), path.data(), nullptr};
    testing::internal::CaptureStderr();
    const int code = road(2, argv);
    const auto said = Kernel_Utf8ToCp932(testing::internal::GetCapturedStderr());
    boxes_ = BoxesOf(said ? *said : "");
    unsetenv("VEK_TOOLSCRIPT");
    return code;
  }
  static std::string Text(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  static HWND Control(int id) {
    std::string reason;
    return ToolScript_FindControl(std::to_string(id), &reason);
  }

  // A snapshot of the open host window (1280 x 1024 on the test screen),
  // taken inside the tool's loop, and where the monitor's client area lies
  // in it.
  struct HostShot {
    TestPng image;
    POINT view{};
    bool taken = false;
  };
  // Where a snapshot is kept after the test: the folder the test runs in
  // (the build tree's, under ctest), so a reader can open it.
  static std::string ShotPath(const std::string& name) {
    return (std::filesystem::current_path() / name).string();
  }
  static void SnapshotHost(const std::string& path, HostShot* shot) {
    VekFrameHost* host = VekFrame_Get();
    if (!host || !Ui_Snapshot(host->GetHwnd(), path)) return;
    std::printf("snapshot: %s\n", path.c_str());
    RECT frame{};
    GetWindowRect(host->GetHwnd(), &frame);
    POINT view{};
    ClientToScreen(WndMon_GetHwnd(), &view);
    shot->view = POINT{view.x - frame.left, view.y - frame.top};
    shot->taken = ReadTestPng(path, &shot->image, TestPngRows::Rgb);
  }
  // A drawing point of the monitor as a pixel of the snapshot (inside the
  // tool's loop, while the monitor shows what was pictured).
  static POINT ShotPixel(const HostShot& shot, double x, double y) {
    int px = 0, py = 0;
    Mon_WorldToClient(WndMon_Get(), x, y, &px, &py);
    return POINT{shot.view.x + px, shot.view.y + py};
  }
  static uint32_t ShotColour(const HostShot& shot, POINT at) {
    if (at.x < 0 || at.y < 0 || at.x >= int(shot.image.width) || at.y >= int(shot.image.height)) return 0xFFFFFFFF;
    const uint8_t* p = shot.image.rows[at.y].data() + 3 * at.x;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }

  // The first lines of the boxes in the log lines (CP932).
  static std::vector<std::string> BoxesOf(const std::string& out) {
    std::vector<std::string> boxes;
    const std::string mark = " text=\"";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
      const size_t from = at + mark.size();
      const size_t end = std::min(out.find('"', from), out.find("\\n", from));
      boxes.push_back(out.substr(from, end - from));
    }
    return boxes;
  }

  std::string root_;
  std::map<std::string, std::function<void()>> checks_;
  std::vector<std::string> boxes_;  // of the last run
};

// The same with the manager's handler served in-process by Host (it says
// ok() once it serves), there from before each test's set-up to after its
// tear-down.
template <class Host>
class ToolHostTest : public ToolRootTest {
 protected:
  void SetUp() override {
    ToolRootTest::SetUp();
    host_ = std::make_unique<Host>();
    ASSERT_TRUE(host_->ok());
  }
  void TearDown() override {
    host_.reset();
    ToolRootTest::TearDown();
  }

  std::unique_ptr<Host> host_;
};

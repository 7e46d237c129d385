// A sheet tool run in-process by its script in a fresh suite root (made by
// `vekroot init`'s code) for the dialog suites of the tools: checks the test
// names are run inside the tool's loop as "check=NAME" steps, and the boxes
// the run showed are read from the window layer's log lines.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"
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
  static HWND Control(int id) {
    std::string reason;
    return ToolScript_FindControl(std::to_string(id), &reason);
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

// Snapshots of the image adjustment dialog: the picture has the window's
// size and every label is drawn (dark pixels inside its rectangle), at 12
// points on a large display and 9 points on a small one; and the vekres
// program writes PNG files.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/resources/resources.h"
#include "maker/resources/snapshot.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/paths.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

extern char** environ;

namespace {

bool DarkInside(const TestPng& png, const RECT& r) {
  for (int y = std::max<int>(0, r.top); y < std::min<int>(png.height, r.bottom); ++y)
    for (int x = std::max<int>(0, r.left); x < std::min<int>(png.width, r.right); ++x) {
      const uint8_t* p = &png.rows[y][x * 3];
      if (p[0] + p[1] + p[2] < 3 * 96) return true;
    }
  return false;
}

INT_PTR Plain(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

class VekResSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-res-snap-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }
  void TearDown() override {
    Ui_SetScreen(1280, 1024);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

}  // namespace

TEST_F(VekResSnapshot, LabelsAreDrawnAtBothFontSizes) {
  const HMODULE module = VekRes_Register();
  int heights[2] = {0, 0};
  const int screens[2][2] = {{1280, 1024}, {1024, 768}};
  for (int s = 0; s < 2; ++s) {
    Ui_SetScreen(screens[s][0], screens[s][1]);
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(4300), MAKEINTRESOURCEA(RT_DIALOG));
    ASSERT_NE(found, 0u);
    const BYTE* block = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    std::vector<BYTE> copy(block, block + SizeofResource(module, found));
    ASSERT_TRUE(user::SetDialogTemplatePointSize(copy.data(), s == 0 ? 12 : 9));
    const HWND dialog = CreateDialogIndirectParamA(module, copy.data(), 0, Plain, 0);
    ASSERT_NE(dialog, 0u);
    const std::string path = dir_ + "/snap" + std::to_string(s) + ".png";
    ASSERT_TRUE(Ui_Snapshot(dialog, path));
    TestPng png;
    ASSERT_TRUE(ReadTestPng(path, &png, TestPngRows::Rgb));
    RECT window{};
    GetWindowRect(dialog, &window);
    EXPECT_EQ(png.width, window.right - window.left);
    EXPECT_EQ(png.height, window.bottom - window.top);
    heights[s] = png.height;
    for (int id : {4308, 4309, 4310, 4311, 4312, 4313, 4314, int{IDOK}, int{IDCANCEL}}) {
      RECT r{};
      ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, id), &r)) << id;
      OffsetRect(&r, -window.left, -window.top);
      EXPECT_TRUE(DarkInside(png, r)) << "label " << id << " screen " << s;
    }
    DestroyWindow(dialog);
  }
  EXPECT_GT(heights[0], heights[1]);  // 12 points make a larger dialog than 9
}

TEST_F(VekResSnapshot, ProgramWritesPngFilesAndRefusesUnknownIds) {
  auto run = [&](std::vector<std::string> args) {
    const std::string program = Kernel_ProgramFolder() + "/vekres";
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run({"snapshot", "4300", dir_ + "/a.png"}), 0);
  EXPECT_EQ(run({"snapshot", "4300", dir_ + "/b.png", "--screen", "1024x768"}), 0);
  EXPECT_EQ(run({"image", "2001", dir_ + "/icon.png"}), 0);
  EXPECT_EQ(run({"image", "3151", dir_ + "/bitmap.png"}), 0);
  EXPECT_NE(run({"snapshot", "4999", dir_ + "/c.png"}), 0);
  EXPECT_NE(run({"snapshot", "4300", dir_ + "/d.png", "--screen", "huge"}), 0);
  TestPng a, b, icon, bitmap;
  ASSERT_TRUE(ReadTestPng(dir_ + "/a.png", &a, TestPngRows::Rgb));
  ASSERT_TRUE(ReadTestPng(dir_ + "/b.png", &b, TestPngRows::Rgb));
  EXPECT_GT(a.width, b.width);
  ASSERT_TRUE(ReadTestPng(dir_ + "/icon.png", &icon, TestPngRows::Rgb));
  EXPECT_EQ(icon.width, 32);
  ASSERT_TRUE(ReadTestPng(dir_ + "/bitmap.png", &bitmap, TestPngRows::Rgb));
  EXPECT_EQ(bitmap.width, 48);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/c.png"));
}

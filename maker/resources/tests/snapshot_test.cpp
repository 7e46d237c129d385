// Snapshots of the image adjustment dialog: the picture has the window's
// size and every label's text is drawn, at 12 points on a large display and
// 9 points on a small one; and the vekres program writes PNG files that hold
// the pictures' own pixels.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "maker/resources/resources.h"
#include "maker/resources/snapshot.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/paths.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

// environ is handed to posix_spawn so the child program sees the VEK_RUNDIR value set in SetUp.
extern char** environ;

namespace {

// The pixels of a label's own text: dark in the picture with the text and
// changed in the picture of the same dialog with the text taken away, so a
// button's border or a frame never counts.
int LabelPixels(const TestPng& with, const TestPng& without, const RECT& r) {
  // Counts the pixels inside r, clipped to the picture's size, that are dark (channel sum under
  // 288) and differ from the text-free picture. Rows hold three bytes per pixel. For example, a
  // grey 128,128,128 pixel sums to 384 and never counts; a black pixel that is face grey in the
  // bare picture counts.
  int n = 0;
  for (int y = std::max<int>(0, r.top); y < std::min<int>(with.height, r.bottom); ++y)
    for (int x = std::max<int>(0, r.left); x < std::min<int>(with.width, r.right); ++x) {
      const uint8_t* p = &with.rows[y][x * 3];
      const uint8_t* q = &without.rows[y][x * 3];
      if (p[0] + p[1] + p[2] < 3 * 96 && (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])) ++n;
    }
  return n;
}

// Nonzero only for WM_INITDIALOG, the same plain behaviour the snapshot code uses.
INT_PTR Plain(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

class VekResSnapshot : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array; the run folder
  // variable is overwritten to point inside the new folder.
  void SetUp() override {
    char pattern[] = "/tmp/vek-res-snap-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }
  void TearDown() override {
    // Puts the screen back to 1280 x 1024, since the label test ends on 1024 x 768, then deletes
    // the folder with every PNG written into it.
    Ui_SetScreen(1280, 1024);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

}  // namespace

TEST_F(VekResSnapshot, LabelsAreDrawnAtBothFontSizes) {
  const HMODULE module = VekRes_Register();
  int heights[2] = {0, 0};
  // Case 0 is a large display and gets 12 points, case 1 a small one and gets 9, the same rule
  // VekRes_SnapshotDialog applies.
  const int screens[2][2] = {{1280, 1024}, {1024, 768}};
  for (int s = 0; s < 2; ++s) {
    Ui_SetScreen(screens[s][0], screens[s][1]);
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(4300), MAKEINTRESOURCEA(RT_DIALOG));
    ASSERT_NE(found, 0u);
    const BYTE* block = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    std::vector<BYTE> copy(block, block + SizeofResource(module, found));
    // These steps repeat VekRes_SnapshotDialog's by hand, so the dialog handle stays open for the
    // second, text-free snapshot.
    ASSERT_TRUE(user::SetDialogTemplatePointSize(copy.data(), s == 0 ? 12 : 9));
    const HWND dialog = CreateDialogIndirectParamA(module, copy.data(), 0, Plain, 0);
    ASSERT_NE(dialog, 0u);
    const std::string path = dir_ + "/snap" + std::to_string(s) + ".png";
    ASSERT_TRUE(Ui_Snapshot(dialog, path));
    TestPng png;
    ASSERT_TRUE(ReadTestPng(path, &png, TestPngRows::Rgb));
    RECT window{};
    GetWindowRect(dialog, &window);
    // The snapshot covers the whole window, caption and frame included, so it matches the outer
    // window rectangle.
    EXPECT_EQ(png.width, window.right - window.left);
    EXPECT_EQ(png.height, window.bottom - window.top);
    heights[s] = png.height;
    // These are the adjustment template's labels and its two buttons; group box 4305 and range
    // note 4316 are left out.
    const int labelled[] = {4308, 4309, 4310, 4311, 4312, 4313, 4314, int{IDOK}, int{IDCANCEL}};
    // Blanking the texts and taking a second snapshot gives a picture that differs from the first
    // only where text was drawn.
    for (int id : labelled) SetDlgItemTextA(dialog, id, "");
    const std::string bare = dir_ + "/bare" + std::to_string(s) + ".png";
    ASSERT_TRUE(Ui_Snapshot(dialog, bare));
    TestPng without;
    ASSERT_TRUE(ReadTestPng(bare, &without, TestPngRows::Rgb));
    for (int id : labelled) {
      RECT r{};
      ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, id), &r)) << id;
      // Control rectangles come in screen coordinates; shifting by the window's corner puts them
      // in the snapshot's coordinates, which start at that corner.
      OffsetRect(&r, -window.left, -window.top);
      // Twelve is a floor: a label drawn as nothing or as a few stray pixels fails.
      EXPECT_GE(LabelPixels(png, without, r), 12) << "label " << id << " screen " << s;
    }
    DestroyWindow(dialog);
  }
  EXPECT_GT(heights[0], heights[1]);  // 12 points make a larger dialog than 9
}

TEST_F(VekResSnapshot, ProgramWritesPngFilesAndRefusesUnknownIds) {
  // Runs the vekres program from the test's own folder and returns its exit status, or -1 when it
  // cannot start or does not exit normally. argv points into the strings of args, which live until
  // the call ends.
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
  // A 1024 x 768 screen gives 9 points, so b must come out narrower than a. An unknown id and a
  // malformed screen size must both fail, and the failed id must leave no file behind.
  EXPECT_EQ(run({"snapshot", "4300", dir_ + "/a.png"}), 0);
  EXPECT_EQ(run({"snapshot", "4300", dir_ + "/b.png", "--screen", "1024x768"}), 0);
  EXPECT_NE(run({"snapshot", "4999", dir_ + "/c.png"}), 0);
  EXPECT_NE(run({"snapshot", "4300", dir_ + "/d.png", "--screen", "huge"}), 0);
  TestPng a, b;
  ASSERT_TRUE(ReadTestPng(dir_ + "/a.png", &a, TestPngRows::Rgb));
  ASSERT_TRUE(ReadTestPng(dir_ + "/b.png", &b, TestPngRows::Rgb));
  EXPECT_GT(a.width, b.width);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/c.png"));

  // Images hold the pictures' own pixels: icons and cursors with their mask
  // as alpha, bitmaps opaque.
  const HMODULE module = VekRes_Register();
  // Two icons from the ends of the range and one cross-hair cursor. Each written alpha must equal
  // the top byte of its pixel, and where alpha is not zero the colour must match too. For example,
  // a pixel 0x80FF0000 must read back as 255,0,0,128, which shows that straight, not
  // premultiplied, alpha is stored.
  for (int id : {2001, 2018, 1001}) {
    const std::string path = dir_ + "/image" + std::to_string(id) + ".png";
    ASSERT_EQ(run({"image", std::to_string(id), path}), 0) << id;
    const HICON icon = id > 2000 ? LoadIconA(module, MAKEINTRESOURCEA(id)) : LoadCursorA(module, MAKEINTRESOURCEA(id));
    UiPixelImage want;
    POINT hot{};
    ASSERT_TRUE(Ui_IconImage(icon, &want, &hot)) << id;
    TestPng png;
    ASSERT_TRUE(ReadTestPng(path, &png));
    ASSERT_EQ(png.colorType, PNG_COLOR_TYPE_RGBA) << id;
    ASSERT_EQ(png.width, want.width) << id;
    ASSERT_EQ(png.height, want.height) << id;
    int opaque = 0, clear = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const uint32_t p = want.pixels[static_cast<size_t>(y) * want.width + x];
        const uint8_t* got = &png.rows[y][x * 4];
        ASSERT_EQ(got[3], p >> 24) << id << " at " << x << "," << y;
        if (got[3] == 0) {
          ++clear;
          continue;
        }
        ++opaque;
        ASSERT_EQ((std::vector<int>{got[0], got[1], got[2]}),
                  (std::vector<int>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}))
            << id << " at " << x << "," << y;
      }
    // Requiring both opaque and clear pixels shows that the mask really reached the file, rather
    // than an all-opaque or empty image.
    EXPECT_GT(opaque, 20) << id;
    EXPECT_GT(clear, 0) << id;
    if (id > 2000) DestroyIcon(icon);
  }
  // Bitmaps are written without alpha; each pixel is compared with GetPixel through a memory DC
  // that has the bitmap selected.
  for (int id : {3151, 3111}) {
    const std::string path = dir_ + "/image" + std::to_string(id) + ".png";
    ASSERT_EQ(run({"image", std::to_string(id), path}), 0) << id;
    const HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    TestPng png;
    ASSERT_TRUE(ReadTestPng(path, &png));
    ASSERT_EQ(png.colorType, PNG_COLOR_TYPE_RGB) << id;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    ASSERT_EQ(png.width, info.bmWidth) << id;
    std::set<COLORREF> colours;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const uint8_t* got = &png.rows[y][x * 3];
        const COLORREF want = GetPixel(dc, x, y);
        colours.insert(want);
        ASSERT_EQ(RGB(got[0], got[1], got[2]), want) << id << " at " << x << "," << y;
      }
    EXPECT_GE(colours.size(), 3u) << id;  // a picture, not a plain square
    // The old object is selected back before the DC is deleted, so the bitmap is no longer
    // selected into any DC when it is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
}

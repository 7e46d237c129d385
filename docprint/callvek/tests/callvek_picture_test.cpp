// The print setup dialog and the progress window as the operator sees them:
// snapshots compared by pixels with the pictures checked in beside this
// file (VEK_PICTURE_UPDATE=1 writes them anew, to be looked at).
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "docprint/callvek/callvek.h"
#include "docprint/callvek/callvek_progress.h"
#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"
#include "toolframe/tests/scratch_root.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool Load(const std::string& path, Picture* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

// At most 1 % of the pixels may differ by more than 64 in a channel (font
// hinting may move an edge).
void ExpectLooksLike(const std::string& taken, const std::string& name) {
  const std::string reference = std::string(CALLVEK_TESTDATA) + "/" + name;
  if (std::getenv("VEK_PICTURE_UPDATE")) {
    std::filesystem::copy_file(taken, reference, std::filesystem::copy_options::overwrite_existing);
  }
  Picture got, want;
  ASSERT_TRUE(Load(taken, &got));
  ASSERT_TRUE(Load(reference, &want)) << "no picture " << reference;
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t off = 0;
  for (size_t i = 0; i < got.rgb.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(got.rgb[i + c]) - int(want.rgb[i + c])) > 64) {
        ++off;
        break;
      }
    }
  }
  EXPECT_LE(off * 100, got.rgb.size() / 3) << name << ": " << off << " pixels off";
}

std::string g_shot;
void SnapshotThenCancel(HWND dialog, int id, void*) {
  if (id == 1539) Ui_Snapshot(dialog, g_shot);
  Ui_ClickItem(dialog, IDCANCEL);
}

TEST(CallVekPictures, ThePrintSetupDialogAndTheProgressWindow) {
  tftest::ScratchRoot scratch("vek-callvek-picture");
  const std::string root = scratch.dir() + "/root";
  std::string message;
  ASSERT_EQ(VekRoot_Init(root.c_str(), &message), 0) << message;
  setenv("VEK_ROOT", root.c_str(), 1);
  Kernel_ConfigReload();
  CallVek_RegisterModules();

  g_shot = scratch.dir() + "/setup.png";
  Ui_SetDialogHook(&SnapshotThenCancel, nullptr);
  PrintChoice block = DocJob_ChoiceFor("C:\\two.pdf");
  DEVMODEA* devmode = nullptr;
  EXPECT_EQ(CallVek_PrintDialog(0, "印刷", &devmode, &block), 0);
  Ui_SetDialogHook(nullptr, nullptr);
  ExpectLooksLike(g_shot, "print_setup.png");

  VekState_StopGetInit();
  HANDLE thread = CallVek_ProgressStart(0);
  ASSERT_NE(thread, 0u);
  const std::string progress = scratch.dir() + "/progress.png";
  ASSERT_TRUE(Ui_Snapshot(CallVek_ProgressWindow(), progress));
  CallVek_ProgressEnd(thread);
  VekState_StopGetTerm();
  ExpectLooksLike(progress, "progress.png");
}

}  // namespace

// The print setup dialog and the progress window as the operator sees them:
// snapshots compared by pixels with the pictures checked in beside this
// file (VEK_UPDATE_PICTURES=1 writes them anew, to be looked at).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "docprint/callvek/callvek.h"
#include "docprint/callvek/callvek_progress.h"
#include "maker/settings/root.h"
#include "platform/gdi/tests/png_compare.h"
#include "platform/kernel/config.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// At most 1 % of the pixels may differ by more than 64 in a channel (font
// hinting may move an edge). VEK_UPDATE_PICTURES=1 writes them anew.
void ExpectLooksLike(const std::string& taken, const std::string& name) {
  const std::string reference = std::string(CALLVEK_TESTDATA) + "/" + name;
  const double share = PngDifferingShare(taken, reference);
  ASSERT_GE(share, 0) << "no picture " << reference << ", or another size";
  EXPECT_LE(share, 0.01) << name << ": " << share * 100 << " % of the pixels off";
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

// Dialogs 100 and 200 as the operator sees them (snapshots compared by
// pixels with the pictures beside this file; VEK_UPDATE_PICTURES=1 writes
// them anew, to be looked at), and the progress dialog found and stopped as
// the output stage and the operator do.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "docprint/pdfmaker/mkpdf_job.h"
#include "docprint/pdfmaker/tests/mkpdf_root.h"
#include "platform/gdi/tests/png_compare.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"

namespace {

// Fails outright when PngDifferingShare gives a negative share, which the message reads as a
// missing reference or a size mismatch; otherwise up to 1 % of the pixels may differ from the
// picture under PDFMAKER_TESTDATA.
void ExpectLooksLike(const std::string& taken, const std::string& name) {
  const std::string reference = std::string(PDFMAKER_TESTDATA) + "/" + name;
  const double share = PngDifferingShare(taken, reference);
  ASSERT_GE(share, 0) << "no picture " << reference << ", or another size";
  EXPECT_LE(share, 0.01) << name << ": " << share * 100 << " % of the pixels off";
}

// Global because the dialog hook gets only a null context pointer; the path must be set before the
// hook is installed.
std::string g_shot;
// Every dialog the hook sees is cancelled, but only the options dialog is snapshot, so
// MkPdf_ChooseJobOptions is expected to return false.
void SnapshotThenCancel(HWND dialog, int id, void*) {
  if (id == kMkPdfOptionsDialog) Ui_Snapshot(dialog, g_shot);
  Ui_ClickItem(dialog, IDCANCEL);
}

class MkPdfPictures : public MkPdfRoot {
 protected:
  void SetUp() override {
    MkPdfRoot::SetUp();
    MkPdf_Register();
  }
};

// The joboptions file is written into the fresh root before the dialog opens, so the dialog has a
// settings file to show.
TEST_F(MkPdfPictures, JobOptionsDialog) {
  std::filesystem::create_directories(root_ + "/distiller/Settings");
  std::ofstream(root_ + "/distiller/Settings/Standard.joboptions") << "<< >> setdistillerparams\n";
  g_shot = scratch_.dir() + "/options.png";
  Ui_SetDialogHook(&SnapshotThenCancel, nullptr);
  std::string chosen;
  EXPECT_FALSE(MkPdf_ChooseJobOptions(&chosen));
  // The hook is removed before comparing, so a failed comparison leaves no hook cancelling later
  // dialogs.
  Ui_SetDialogHook(nullptr, nullptr);
  ExpectLooksLike(g_shot, "job_options.png");
}

TEST_F(MkPdfPictures, ProgressDialogFoundAndStopped) {
  VekState_StopGetInit();
  // Slot 12003's stop flag is claimed and cleared first, so the value 1 read after the cancel can
  // only come from the dialog.
  VekState_ClaimSlot(12003);
  VekState_StopSet(12003, 0);
  {
    MkPdfProgress progress(true);
    const HWND window = MkPdf_ProgressWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(FindWindowA(nullptr, kMkPdfProgressCaption), window);
    EXPECT_EQ(FindWindowA(kMkPdfProgressClass, nullptr), window);
    const std::string shot = scratch_.dir() + "/progress.png";
    ASSERT_TRUE(Ui_Snapshot(window, shot));
    ExpectLooksLike(shot, "progress.png");
    // The cancel arrives as a command message, as an operator's click would send it; the flag must
    // become 1 and the button must show its stopping text.
    SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(VekState_StopGet(12003), 1);
    char text[32] = {};
    GetDlgItemTextA(window, IDCANCEL, text, sizeof text);
    EXPECT_STREQ(text, "停止中");
  }
  EXPECT_EQ(MkPdf_ProgressWindow(), 0u);  // ended with its owner
  // The flag is cleared again so the next test starts from 0.
  VekState_StopSet(12003, 0);
  VekState_StopGetTerm();
}

}  // namespace

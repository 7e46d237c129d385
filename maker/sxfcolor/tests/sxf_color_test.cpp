// The SXF colour dialog driven through the dialog hook on a fresh root, and
// the STEP drawing library printing a predefined colour as it sets it.
#include <filesystem>
#include <string>
#include <vector>

#include "maker/settings/tests/fresh_root_fixture.h"
#include "maker/stepfile/q3stpprt.h"
#include "maker/stepfile/sfc_writer.h"
#include "maker/stepfile/tests/stepfile_test_util.h"
#include "maker/sxfcolor/sxf_color_dialog.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/controls.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/gdi/tests/png_compare.h"
#include "platform/user/window.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWhiteIndex = 7;

// What the hook types into the edits of "white" before pressing a button.
struct Drive {
  const char* r = "0";
  const char* g = "0";
  const char* b = "0";
  int button = IDOK;
  std::string shown;  // white's R, G, B as the dialog opened
  std::vector<std::string> boxes;
  bool open_after = false;
  std::string snapshot;  // where to write the dialog's picture as it opened
};
Drive* g_drive = nullptr;

void setText(HWND dialog, int id, const char* text) {
  HWND edit = GetDlgItem(dialog, id);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  Ui_TypeText(edit, text);
}

void driveColours(HWND dialog, int template_id, void*) {
  if (template_id != kSxfColorTemplateId || !g_drive) return;
  char text[16];
  for (int c = 0; c < 3; ++c) {
    GetDlgItemTextA(dialog, SxfColor_EditId(kWhiteIndex, c), text, sizeof text);
    g_drive->shown += std::string(c ? "," : "") + text;
  }
  if (!g_drive->snapshot.empty()) Ui_Snapshot(dialog, g_drive->snapshot);
  setText(dialog, SxfColor_EditId(kWhiteIndex, 0), g_drive->r);
  setText(dialog, SxfColor_EditId(kWhiteIndex, 1), g_drive->g);
  setText(dialog, SxfColor_EditId(kWhiteIndex, 2), g_drive->b);
  Ui_ClickItem(dialog, g_drive->button);
  g_drive->open_after = Ui_IsModalDialog(dialog);
  if (g_drive->open_after) Ui_ClickItem(dialog, IDCANCEL);
}

int answerBox(HWND, const char* text, const char*, UINT) {
  if (g_drive) g_drive->boxes.push_back(text);
  return IDOK;
}

class SxfColour : public envtest::RootFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RootFixture::SetUp());
    ini_ = root_ + "/vek/SXFCOLOR.INI";
    Ui_SetDialogHook(driveColours, nullptr);
    Ui_SetMsgBoxResponder(answerBox);
  }
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    Ui_SetMsgBoxResponder(nullptr);
    g_drive = nullptr;
    RootFixture::TearDown();
  }
  int run(Drive* drive) {
    g_drive = drive;
    return R2iruRad_ColorChg_forSXF(0);
  }
  // A white line across a grey page, through the STEP library's entries.
  COLORREF whiteLineColour() {
    StepScratch scratch;
    SfcWriter w;
    w.Layer("A").Sheet(9, 0, 100, 50).Line(1, 8, 9, 10, 25, 90, 25);
    const std::string path = scratch.Path("white.sfc");
    EXPECT_TRUE(w.Save(path.c_str()));
    STPHANDLE drawing = stp_Load(path.c_str());
    EXPECT_NE(drawing, STPHANDLE{});
    StepPage page(240, 140, RGB(128, 128, 128));
    EXPECT_EQ(stp_Draw(drawing, page.dc(), 0, 10, 60, 1, 1, 2, RGB(1, 2, 3), RGB(1, 2, 3)), 0);
    stp_Free(drawing);
    return page.At(120, 70);
  }
  std::string ini_;
};

TEST_F(SxfColour, OkWritesTheFileAndTheDrawingPrintsThroughIt) {
  EXPECT_EQ(whiteLineColour(), RGB(255, 255, 255));  // without the file: SXF's own white
  Drive drive;
  EXPECT_EQ(run(&drive), 1);
  EXPECT_EQ(drive.shown, "255,255,255");
  const std::string written = envtest::ReadText(ini_);
  EXPECT_NE(written.find("[SXFCOLOR]"), std::string::npos) << written;
  EXPECT_NE(written.find("white=0,0,0"), std::string::npos) << written;
  EXPECT_NE(written.find("black=0,0,0"), std::string::npos) << written;
  EXPECT_NE(written.find("darkgray=128,128,128"), std::string::npos) << written;
  EXPECT_EQ(whiteLineColour(), RGB(0, 0, 0));
  // The next opening shows what the file holds.
  Drive again;
  again.button = IDCANCEL;
  again.snapshot = scratch_ + "/sxfcolor.png";
  EXPECT_EQ(run(&again), 0);
  EXPECT_EQ(again.shown, "0,0,0");
  const std::string checked_in =
      (std::filesystem::path(__FILE__).parent_path() / "testdata" / "sxfcolor_dialog.png").string();
  const double differing = PngDifferingShare(again.snapshot, checked_in);
  EXPECT_GE(differing, 0.0);
  EXPECT_LE(differing, 0.01);
}

TEST_F(SxfColour, CancelAndBadValuesWriteNothing) {
  Drive cancel;
  cancel.button = IDCANCEL;
  EXPECT_EQ(run(&cancel), 0);
  EXPECT_FALSE(fs::exists(ini_));
  Drive bad;
  bad.g = "256";
  EXPECT_EQ(run(&bad), 0);
  EXPECT_TRUE(bad.open_after);
  ASSERT_EQ(bad.boxes.size(), 1u);
  EXPECT_EQ(bad.boxes[0].rfind("white", 0), 0u) << bad.boxes[0];
  EXPECT_FALSE(fs::exists(ini_));
  // A file that names no colour, or a broken one, keeps SXF's own.
  envtest::WriteText(ini_, "[SXFCOLOR]\r\nwhite=12,300,4\r\n");
  EXPECT_EQ(whiteLineColour(), RGB(255, 255, 255));
}

}  // namespace

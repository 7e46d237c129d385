// The page progress window's frame and layout: a dialog frame without the
// overlapped window's caption, a tool window, and text, bar and button
// centred inside the outer margins with room for the whole text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/printout/prn_gdi.h"
#include "driver/printout/prn_pass.h"
#include "driver/printout/prn_progress.h"
#include "driver/printout/tests/script_sections.h"
#include "driver/printout/tests/stage_root.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

class StageProgress : public StageRoot {};

TEST_F(StageProgress, FrameAndCentredControlsHoldTheText) {
  const char* text = "プリンタに一括出力中";
  HWND window = DrvProgress_Create(0, 0, 0, text, 1, 1);
  ASSERT_TRUE(window);
  DWORD style = DWORD(GetWindowLongA(window, GWL_STYLE));
  EXPECT_EQ(style & 0x00CF0000, DWORD(WS_DLGFRAME));
  EXPECT_TRUE(DWORD(GetWindowLongA(window, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW);

  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  int bottom = 0;
  for (int id : {1, 3, kDrvProgressCancelId}) {
    HWND control = GetDlgItem(window, id);
    ASSERT_TRUE(control) << id;
    RECT r{};
    GetWindowRect(control, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(window, &corner);
    int width = r.right - r.left, right = client.right - (corner.x + width);
    EXPECT_LE(std::abs(corner.x - right), 1) << "centred: " << id;
    EXPECT_GE(corner.x, 12) << id;
    EXPECT_GT(corner.y, bottom) << "stacked: " << id;
    bottom = corner.y + (r.bottom - r.top);
    if (id == 1) {
      HFONT font = static_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
      SIZE extent{};
      ASSERT_EQ(DrvGdi_TextExtent(font, text, &extent), 0);
      EXPECT_GE(width, extent.cx) << "the whole text fits";
    }
  }
  EXPECT_EQ(client.bottom - bottom, 10) << "outer margin below the button";
  DrvProgress_Destroy(window);
  EXPECT_FALSE(IsWindow(window));
}

// The window stands clear of the work area's middle, where message boxes
// open (the spooler's stop confirmation among them): a box of a few lines
// centred there never covers the bar.
TEST_F(StageProgress, TheWindowStandsClearOfWhereBoxesOpen) {
  HWND window = DrvProgress_Create(0, 0, 0, "印刷中 [A]", 1, 1);
  ASSERT_TRUE(window);
  const RECT work = Ui_GetWorkArea();
  RECT r{};
  ASSERT_TRUE(GetWindowRect(window, &r));
  const int middle = (work.top + work.bottom) / 2;
  // A box of a question and its buttons is well under 200 pixels high.
  EXPECT_LE(r.bottom, middle - 100) << r.top << ".." << r.bottom << " in " << work.top << ".." << work.bottom;
  EXPECT_GE(r.top, work.top);
  EXPECT_LE(std::abs((r.left + r.right) / 2 - (work.left + work.right) / 2), 1) << "centred across";
  DrvProgress_Destroy(window);
}

namespace {

// What a pass saw at each code: the name the sheet's window is made with
// and, once it is made, the window's text.
struct PassView {
  int code;
  std::string name, window;
};
std::vector<PassView> g_views;

int ViewPass(int code, const void*, const char*, void* context) {
  DrvPrnRun& run = DrvPrn_RunOf(context);
  char text[64] = {};
  if (run.sheetProgress) GetDlgItemTextA(run.sheetProgress, kDrvProgressTextId, text, sizeof text);
  g_views.push_back({code, run.sheetName, text});
  if (code == kPmpStart) run.lastTick -= 1;  // the tick after the first code is due
  return 1;
}

}  // namespace

// A check that lasted over a second has the sheet's window made at the
// script's first code, before the reader reaches the title: the window
// carries the sheet's name from the start, never empty brackets. Each file
// read names its own sheet.
TEST_F(StageProgress, TheSheetWindowShowsTheNameFromTheStart) {
  DrvPrnRun run;
  DrvPrn_StartClock(run);
  run.started -= 2;  // the check lasted two seconds
  for (const char* title : {"long", "second"}) {
    SCOPED_TRACE(title);
    const std::string path = dir_ + "/" + title + ".pmp";
    std::ofstream(path, std::ios::binary) << "DRVVKPRN_START\r\n"
                                          << prntest::InitSection(std::string("TITLE = [") + title + "]\r\n")
                                          << prntest::DraftSection("2 1000 1000 20000 1000\r\n") << "DRVVKPRN_END\r\n";
    g_views.clear();
    ASSERT_TRUE(DrvPrn_ReadPass(run, path.c_str(), ViewPass));
    ASSERT_FALSE(g_views.empty());
    EXPECT_EQ(g_views.front().code, kPmpStart);
    const std::string shown = std::string("印刷中 [") + title + "]";
    for (const PassView& view : g_views) {
      EXPECT_EQ(view.name, title) << "at code " << view.code;
      if (view.code != kPmpStart) {
        EXPECT_EQ(view.window, shown) << "at code " << view.code;
      }
    }
  }
  ASSERT_TRUE(run.sheetProgress);
  DrvProgress_Destroy(run.sheetProgress);
}

// The spooler of the sheet's machine showing its progress window stands for
// the sheet: the stage makes no window of its own beside it. A window of
// that caption while no spooler of the machine is known changes nothing.
TEST_F(StageProgress, NoSheetWindowBesideTheSpoolersProgressWindow) {
  const std::string path = dir_ + "/sheet.pmp";
  std::ofstream(path, std::ios::binary) << "DRVVKPRN_START\r\n" << prntest::InitSection("TITLE = [SHEET]\r\n")
                                        << prntest::DraftSection("2 1000 1000 20000 1000\r\n") << "DRVVKPRN_END\r\n";
  std::filesystem::create_directories(root_ + "/ini");
  HWND spooler = CreateWindowExA(0, "STATIC", "VEK", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  HWND progress = CreateWindowExA(0, "STATIC", kProgressCaption, WS_POPUP | WS_VISIBLE, 0, 0, 200, 80, 0, 0, 0, nullptr);
  ASSERT_TRUE(spooler && progress);
  for (const auto& [published, made] : {std::pair{true, false}, std::pair{false, true}}) {
    SCOPED_TRACE(published ? "the machine's spooler" : "no spooler of the machine");
    char ini[64];
    std::snprintf(ini, sizeof ini, "[SWP]\r\nVekManHwnd=%08X\r\n", published ? unsigned(spooler) : 0u);
    std::ofstream(root_ + "/ini/VEK101.INI", std::ios::binary | std::ios::trunc) << ini;
    DrvPrnRun run;
    DrvPrn_StartClock(run);
    run.started -= 2;  // the check lasted two seconds
    g_views.clear();
    ASSERT_TRUE(DrvPrn_ReadPass(run, path.c_str(), ViewPass));
    EXPECT_EQ(run.sheetProgress != 0, made);
    if (run.sheetProgress) DrvProgress_Destroy(run.sheetProgress);
  }
  DestroyWindow(progress);
  DestroyWindow(spooler);
}

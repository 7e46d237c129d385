// The automatic division tool run in-process in a fresh suite root with the
// manager's handler served in-process, driven through dialog 15000 by the
// tool's script steps, on a 1000 x 700 drawing of machine 8651 on A0
// landscape paper (the largest part 1189 x 841): the grid the sizes give,
// the sizes refused and what stays, selections, clicks and the division.
#include "tools/aseat/aseat_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outside/dbserve/tests/dbsv_connections_host.h"
#include "platform/user/controls.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/vekframe/frame_tool.h"
#include "toolframe/pdbdb.h"
#include "tools/aseat/aseat_state.h"
#include "tools/division/div_mon.h"
#include "tools/frame/frame_file.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/tests/tool_root_test.h"

namespace {

// The command the popup hook reports as chosen. Tests set it before sending WM_CONTEXTMENU, so the
// menu picks that item without being shown.
UINT g_popup_choice = 0;
// Installed in SetUp and removed in TearDown; it ignores the menu, window and position it is
// given.
UINT ChoosePopup(HMENU, HWND, UINT, POINT) { return g_popup_choice; }

// Each test runs in a fresh root with the connections host. SetUp also writes a 1000 x 700 drawing
// named AUTO under the root's data folder.
class AseatDialog : public ToolHostTest<DbsvConnectionsHost> {
 protected:
  void SetUp() override {
    ToolHostTest::SetUp();
    // A failed base SetUp leaves nothing to write into, so stop before writing the drawing.
    if (HasFatalFailure()) return;
    Ui_SetPopupMenuHook(ChoosePopup);
    std::string error;
    ASSERT_TRUE(FrameTool_WriteDrawing(root_ + "/data", "AUTO", 1000, 700, &error)) << error;
  }
  void TearDown() override {
    Ui_SetPopupMenuHook(nullptr);
    ToolHostTest::TearDown();
  }

  // Writes a one-sheet frame A.WF for machine mid on the AUTO drawing, with paper series values A,
  // 2, 0. Each call overwrites the same file, so every run can start from a known record.
  std::string Frame(int mid) {
    VekSheetRecord record;
    std::string error;
    EXPECT_TRUE(FrameTool_MakeRecord(mid, "C:\\data\\AUTO.DRW", {}, &record, &error)) << error;
    VekPaper_SetSeries(&record.print.paper, kVekPaperKindA, 2, 0);
    const std::string path = root_ + "/A.WF";
    EXPECT_EQ(FrameExeFile_Write(path.c_str(), &record, 1), 1);
    return path;
  }
  // Reads back the first sheet record. A failed read, or a file with no records, yields a
  // value-initialised record, so the field checks fail rather than crash.
  VekSheetRecord Record(const std::string& path) {
    VekSheetRecord* block = nullptr;
    int n = 0;
    VekSheetRecord out{};
    if (FrameExeFile_Read(path.c_str(), &block, &n) && n > 0) out = block[0];
    FrameExeFile_Free(block);
    return out;
  }
  // Runs the tool in-process under the script. The result is the code the dialog ends with: the
  // script's last button, or 100 when a division fails.
  int Run(const std::string& frame, const std::string& script) {
    return RunTool(VekADiv_Run, "vekaseat", frame, script);
  }
  // "X x Y count" as the fields and the count line show them.
  static std::string Shown() {
    return Text(Control(kADivIdSizeX)) + " x " + Text(Control(kADivIdSizeY)) + " " + Text(Control(kADivIdCount));
  }
  static std::vector<std::string> ListEntries() {
    std::vector<std::string> out;
    HWND list = Control(kADivIdParts);
    // Entries are read in list order, which the tests expect to be row-major.
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64] = "";
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
  // Seeks the monitor element, reads its header, then its data string. A negative element or any
  // failed step gives "", so a missing label shows up in the comparison.
  static std::string LabelText(int32_t element) {
    DBCB* mon = ADiv_Monitor(&ADiv_State());
    char text[32] = "";
    uint8_t head[kDbHeadSize];
    if (!mon || element < 0 || DB_SEEK(mon, element) || DB_HEAD(mon, head, nullptr) ||
        VekDb_ReadDataString(mon, text, sizeof text))
      return "";
    return text;
  }
};

}  // namespace

// Typing 400 x 300 and clicking field 15007 applies the size. On 1000 x 700 that gives
// ceil(1000/400) = 3 columns and ceil(700/300) = 3 rows, so 9 parts, all selected.
TEST_F(AseatDialog, APartSizeDrawsItsGridLabelsAndList) {
  std::vector<std::string> labels, entries;
  std::string shown;
  std::vector<double> columns, rows;
  checks_["grid"] = [&] {
    shown = Shown();
    entries = ListEntries();
    // Labels are probed over 11 x 11, one past ten per direction, so a label beyond the grid would
    // be caught. DivMon_LabelElement gives a negative element where there is none.
    for (int row = 0; row < 11; ++row)
      for (int column = 0; column < 11; ++column)
        if (int32_t e = DivMon_LabelElement(row, column); e >= 0) labels.push_back(LabelText(e));
    const AutoDivState& s = ADiv_State();
    // Column lines come from the 1-based division table. Only the number of row lines comes from
    // the monitor; their positions are taken as multiples of the part height.
    for (int k = 1; k <= s.table.count; ++k) columns.push_back(+DivTable_Line(&s.table, k)->x);
    for (int k = 1; k <= DivMon_RowLineCount(); ++k) rows.push_back(k * s.y);
  };
  EXPECT_EQ(Run(Frame(8651), "type=15007:400;type=15008:300;click=15007;check=grid;100"), 100);
  EXPECT_EQ(shown, "400.00 x 300.00 9/9");
  EXPECT_EQ(entries, (std::vector<std::string>{" 1 - 1 ", " 1 - 2 ", " 1 - 3 ", " 2 - 1 ", " 2 - 2 ", " 2 - 3 ",
                                               " 3 - 1 ", " 3 - 2 ", " 3 - 3 "}));
  EXPECT_EQ(labels, (std::vector<std::string>{"1-1", "1-2", "1-3", "2-1", "2-2", "2-3", "3-1", "3-2", "3-3"}));
  // Only the interior lines are counted, not the outer edges.
  EXPECT_EQ(columns, (std::vector<double>{400, 800}));
  EXPECT_EQ(rows, (std::vector<double>{300, 600}));
}

TEST_F(AseatDialog, SizesRefusedOrCutAndWhatStays) {
  struct Case {
    const char* typed;  // the steps after starting from 400 x 700
    const char* shown;
    const char* box;    // the first line of the box shown, "" for none
  };
  // Every case starts from an applied 400 x 700 (3 x 1 = 3 parts). 500 gives 2 x 1. 95 gives
  // ceil(1000/95) = 11 columns and is refused per direction. In the third case 170 is accepted (6
  // x 1), but Y = 140 would make 6 x 5 = 30 and is refused, so Y stays 700. 2000 is cut to 1189,
  // giving 1 x 1.
  const Case cases[] = {
      {"type=15007:500;click=15008", "500.00 x 700.00 2/2", ""},
      {"type=15007:95;click=15008", "400.00 x 700.00 3/3", "このサイズで分割すると１０分割以上になります。"},
      {"type=15007:170;type=15008:140;click=15007", "170.00 x 700.00 6/6", "このサイズで分割すると、２５分割以上になります"},
      {"type=15007:0;click=15008", "400.00 x 700.00 3/3", "分割下限値を下回っています"},
      {"type=15007:0.015257;click=15008", "400.00 x 700.00 3/3", "このサイズで分割すると、２５分割以上になります"},
      {"type=15007:2000;click=15008", "1189.00 x 700.00 1/1", "用紙の有効描画領域を越えています"},
      {"type=15007:abc;click=15008", "400.00 x 700.00 3/3", ""},
      {"type=15007:400.00;click=15008", "400.00 x 700.00 3/3", ""},
  };
  const std::string frame = Frame(8651);
  for (const Case& c : cases) {
    std::string shown;
    double x = 0, y = 0;
    checks_["size"] = [&] {
      shown = Shown();
      x = ADiv_State().x;
      y = ADiv_State().y;
    };
    // Every case reruns the same frame. The check step records what stands after the case's last
    // step.
    EXPECT_EQ(Run(frame, std::string("type=15007:400;type=15008:700;click=15007;") + c.typed + ";check=size;100"),
              100);
    EXPECT_EQ(shown, c.shown) << c.typed;
    // The division takes what the fields show.
    EXPECT_EQ(x, std::strtod(shown.c_str(), nullptr)) << c.typed;
    // Only the third case changes Y, and that change is refused, so y stays 700 throughout.
    EXPECT_EQ(y, 700) << c.typed;
    // Only the last box of the run is compared; "" stands for no box.
    EXPECT_EQ(boxes_.empty() ? "" : boxes_.back(), c.box) << c.typed;
  }
}

TEST_F(AseatDialog, SelectionsByMenuAndLabelAndASizeByClick) {
  std::vector<std::string> counts;
  checks_["count"] = [&] { counts.push_back(Text(Control(kADivIdCount))); };
  checks_["none"] = [&] {
    // The context menu goes to the list's parent, and the hook picks clear-all.
    g_popup_choice = kADivMenuClearAll;
    SendMessageA(GetParent(Control(kADivIdParts)), WM_CONTEXTMENU, 0, 0);
  };
  checks_["all"] = [&] {
    g_popup_choice = kADivMenuSelectAll;
    SendMessageA(GetParent(Control(kADivIdParts)), WM_CONTEXTMENU, 0, 0);
  };
  std::string clicked, expected;
  checks_["click"] = [&] {
    int px = 0, py = 0;
    // The world point is turned into a client pixel and then picked back. The expected size is
    // therefore the one that rounded pixel gives, not 333.333 exactly.
    Mon_WorldToClient(WndMon_Get(), 333.333, 222.222, &px, &py);
    double x = 0, y = 0, aperture = 0;
    WndMon_PickPoint(MAKELPARAM(px, py), &x, &y, &aperture);
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf x %.2lf", x, y);
    expected = text;
    Ui_MouseDown(WndMon_GetHwnd(), px, py);
    Ui_MouseUp(WndMon_GetHwnd(), px, py);
  };
  checks_["size"] = [&] { clicked = Text(Control(kADivIdSizeX)) + " x " + Text(Control(kADivIdSizeY)); };
  // The script applies 400 x 300, clears all (0/9) and selects all (9/9). Two clicks at monitor
  // point 200, 150 toggle one part off (8/9) and back on (9/9). A final click elsewhere sets a new
  // size.
  EXPECT_EQ(Run(Frame(8651),
                "type=15007:400;type=15008:300;click=15007;check=none;check=count;check=all;check=count;"
                "mon=200:150;check=count;mon=200:150;check=count;check=click;check=size;check=count;100"),
            100);
  // The click lands on a pixel: the size is that point to two decimals,
  // with every part of the new grid selected.
  EXPECT_EQ(clicked, expected);
  EXPECT_NEAR(std::strtod(clicked.c_str(), nullptr), 333.33, 1.0);
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(clicked.c_str(), "%lf x %lf", &x, &y), 2);
  // The count is recomputed from the size shown, because a size near 333.33 may give 3 or 4
  // columns depending on the pixel. The 1e-9 stops an exact quotient from gaining a column through
  // rounding.
  const int parts = static_cast<int>(std::ceil(1000 / x - 1e-9) * std::ceil(700 / y - 1e-9));
  EXPECT_EQ(counts, (std::vector<std::string>{"0/9", "9/9", "8/9", "9/9",
                                              std::to_string(parts) + "/" + std::to_string(parts)}));
}

TEST_F(AseatDialog, TheBackFaceAndTheRasterOnlyRule) {
  std::vector<bool> back;
  checks_["back"] = [&] { back.push_back(IsWindowEnabled(Control(kADivIdBack)) != 0); };
  // Each run records whether the back-face control is enabled: on for machine 8651, off for 101.
  EXPECT_EQ(Run(Frame(8651), "check=back;100"), 100);
  EXPECT_EQ(Run(Frame(101), "check=back;100"), 100);
  EXPECT_EQ(back, (std::vector<bool>{true, false}));
  // A pen plotter's sheet has no grid: pressed anyway, the division fails.
  const std::string frame = Frame(102);
  // The divide button's 101 comes back as 100 once the division fails.
  EXPECT_EQ(Run(frame, "101"), 100);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"自動分割配置は、ラスタ装置のみ使用できます", "分割に失敗しました rc[4]"}));
  // Sub-kind 4 is what a successful division writes (see the next test), so its absence shows the
  // record was not marked.
  EXPECT_NE(+Record(frame).print.sheet_sub_kind, 4);
}

TEST_F(AseatDialog, DirectPrintMarksTheRecordAndAFailedDivisionCancels) {
  const std::string frame = Frame(8651);
  // On 1000 x 700, 841 x 594 gives ceil(1000/841) = 2 by ceil(700/594) = 2, so four parts. That is
  // why the list file holds 4 records of 249 bytes.
  EXPECT_EQ(Run(frame, "click=15006;type=15007:841;type=15008:594;click=15007;101"), 101);
  const VekSheetRecord done = Record(frame);
  EXPECT_EQ(+done.print.sheet_sub_kind, 4);
  EXPECT_EQ(+done.print.mirror, 2);
  EXPECT_EQ(+done.print.committed_mirror, 2);
  EXPECT_TRUE(std::filesystem::exists(root_ + "/tmp/8651/AUTO.ADV"));
  EXPECT_EQ(std::filesystem::file_size(root_ + "/tmp/8651/AUTO.ADV"), 4u * 249u);

  const std::string again = Frame(8651);
  checks_["none"] = [&] {
    g_popup_choice = kADivMenuClearAll;
    SendMessageA(GetParent(Control(kADivIdParts)), WM_CONTEXTMENU, 0, 0);
  };
  // With every part cleared there is nothing to divide: the failure box appears and the dialog
  // ends as cancel.
  EXPECT_EQ(Run(again, "check=none;102"), 100);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"分割に失敗しました rc[4]"}));
  EXPECT_NE(+Record(again).print.sheet_sub_kind, 4);
}

// The tool at its initial part size on A1 landscape paper (841 x 594): the
// column line at x = 841 runs the frame's height, and the column x = 700
// meets no line but the row line at y = 594 (above the sheet name's text).
TEST_F(AseatDialog, TheSnapshotShowsTheInitialGridLines) {
  // The frame is rewritten with series values A, 2, 1 (A1 landscape in the test's heading) before
  // the run.
  const std::string frame = Frame(8651);
  {
    std::vector<VekSheetRecord> r{Record(frame)};
    VekPaper_SetSeries(&r[0].print.paper, kVekPaperKindA, 2, 1);
    ASSERT_EQ(FrameExeFile_Write(frame.c_str(), r.data(), 1), 1);
  }
  HostShot shot;
  int line_pixels = 0, samples = 0;
  std::vector<std::string> stray;
  bool crossing = false;
  checks_["shot"] = [&] {
    SnapshotHost(ShotPath("vekaseat.png"), &shot);
    if (!shot.taken) return;
    // The background is sampled at world point 920, 480, which lies between the grid lines at x =
    // 841 and y = 594.
    const uint32_t background = ShotColour(shot, ShotPixel(shot, 920, 480));
    // Looks one pixel either side across the line, so a line drawn a pixel off still counts.
    auto line_near = [&](POINT p, bool along_x) {
      for (int d = -1; d <= 1; ++d)
        if (ShotColour(shot, along_x ? POINT{p.x + d, p.y} : POINT{p.x, p.y + d}) != background) return true;
      return false;
    };
    // There are 67 samples, y = 20 to 680 in steps of 10, down the column line at x = 841. More
    // than 80% of them must find the line.
    for (double y = 20; y <= 680; y += 10, ++samples) line_pixels += line_near(ShotPixel(shot, 841, y), true);
    const POINT row = ShotPixel(shot, 700, 594);
    crossing = line_near(row, false);
    // Anything not background on x = 700, between y = 440 and 680 and more than 3 pixels from the
    // row line, is recorded as stray.
    for (double y = 440; y <= 680; y += 2) {
      const POINT p = ShotPixel(shot, 700, y);
      if (std::abs(p.y - row.y) > 3 && ShotColour(shot, p) != background) stray.push_back(std::to_string(y));
    }
  };
  EXPECT_EQ(Run(frame, "check=shot;100"), 100);
  ASSERT_TRUE(shot.taken);
  EXPECT_EQ(shot.image.width, 1280);
  EXPECT_EQ(shot.image.height, 1024);
  EXPECT_GT(line_pixels * 10, samples * 8) << line_pixels << " of " << samples;
  EXPECT_TRUE(crossing);
  EXPECT_TRUE(stray.empty()) << "not background at y = " << ::testing::PrintToString(stray);
}

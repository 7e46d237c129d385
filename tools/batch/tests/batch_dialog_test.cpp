// The batch placement tool run in-process in a fresh suite root with the
// manager's handler served in-process, driven through its dialog's controls
// by the tool's script steps: what the operator's edits, paper choices,
// monitor clicks and Enter do, and what 一括／直接印刷 writes.
#include "tools/batch/batch_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "outside/dbserve/tests/dbsv_connections_host.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/vekframe/frame_tool.h"
#include "tools/batch/batch_rules.h"
#include "tools/frame/frame_file.h"
#include "tools/printerfiles/printer_ppt.h"
#include "tools/toolscript/tests/tool_root_test.h"

namespace {

// Each test writes a FRAME.WF into the suite root with Frame, runs the tool on it through Run with
// a script, then compares the file's records or bytes with what they were before. The `checks_`
// entries named by a script's `check=` steps run while the dialog is up, so they can read its
// controls part-way through the run.
class BatchDialog : public ToolHostTest<DbsvConnectionsHost> {
 protected:

  // FRAME.WF of sheets on machine `mid`, one drawing of 200 x 100 each (a
  // text sheet where `kinds` says 4); `edit` changes the records.
  std::string Frame(int mid, const std::vector<int>& kinds,
                    const std::function<void(std::vector<VekSheetRecord>&)>& edit = {}) {
    // There is one record per entry of `kinds`. The drawings D1, D2, … are written under
    // root_/data and the records name them by their C:\data path, so sheet i draws Di.
    std::vector<VekSheetRecord> records(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
      const std::string name = "D" + std::to_string(i + 1);
      std::string error;
      EXPECT_TRUE(FrameTool_WriteDrawing(root_ + "/data", name, 200, 100, &error)) << error;
      FrameToolSheetOptions options;
      options.sheet_kind = kinds[i];
      EXPECT_TRUE(FrameTool_MakeRecord(mid, "C:\\data\\" + name + ".DRW", options, &records[i], &error)) << error;
    }
    // `edit` runs after every record is made and before the file is written, so a test can set
    // bytes that FrameTool_MakeRecord would otherwise have filled.
    if (edit) edit(records);
    const std::string path = root_ + "/FRAME.WF";
    EXPECT_EQ(FrameExeFile_Write(path.c_str(), records.data(), static_cast<int>(records.size())), 1);
    return path;
  }
  // Reads the file back into a vector; a file that cannot be read gives an empty vector.
  std::vector<VekSheetRecord> Records(const std::string& path) {
    VekSheetRecord* block = nullptr;
    int n = 0;
    std::vector<VekSheetRecord> out;
    if (FrameExeFile_Read(path.c_str(), &block, &n)) out.assign(block, block + n);
    FrameExeFile_Free(block);
    return out;
  }
  // Returns the whole file, so a run that must leave it alone is checked byte for byte, padding
  // included.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The script's last step names the code the dialog ends with, and Run returns it: a script
  // ending "…;102" gives 102, and the refused pen-mode run gives 0.
  int Run(const std::string& frame, const std::string& script) {
    return RunTool(VekBatch_Run, "vekbatch", frame, script);
  }
};

}  // namespace

TEST_F(BatchDialog, MixedPenGroupModesWarnAndLeaveTheFileAsItWas) {
  // Sheets 0 and 1 get byte 1 at kBatchPenModeOffset and sheet 2 gets 0, so the modes are mixed:
  // the run shows one box, returns 0 and leaves the file byte-identical.
  const std::string frame = Frame(102, {1, 1, 1}, [](std::vector<VekSheetRecord>& r) {
    for (int i = 0; i < 3; ++i) reinterpret_cast<uint8_t*>(&r[i])[kBatchPenModeOffset] = i < 2 ? 1 : 0;
  });
  const std::string before = Bytes(frame);
  EXPECT_EQ(Run(frame, "101"), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定で｢データ内の色・線幅を使用する｣とそれ以外の設定が混在しています。");
  EXPECT_EQ(Bytes(frame), before);
  // Without any drawing sheet there is nothing to place: 取消, untouched.
  const std::string texts = Frame(102, {4, 4});
  const std::string texts_before = Bytes(texts);
  // With two kind-4 sheets and no drawing, the run ends with 100 even though the script asks for
  // 101.
  EXPECT_EQ(Run(texts, "101"), 100);
  EXPECT_EQ(Bytes(texts), texts_before);
}

TEST_F(BatchDialog, EditsAreClampedAndTurnsTakenOff) {
  const std::string frame = Frame(102, {1, 1});
  std::vector<std::string> shown;
  checks_["angle"] = [&] { shown.push_back(Text(Control(kBatchIdAngle))); };
  checks_["scales"] = [&] {
    shown.push_back(Text(Control(kBatchIdScaleX)));
    shown.push_back(Text(Control(kBatchIdScaleY)));
  };
  // Each typed value is read back after the click=16206 that follows it. 450 shows 90.00000 (one
  // whole turn off), 360 shows 0.00000, and -90 shows 0.00000 because negatives clamp to 0. Of the
  // two scales, 0 is raised to 0.05 and 25 is lowered to 20.
  EXPECT_EQ(Run(frame,
                "type=16210:450;click=16206;check=angle;type=16210:360;click=16206;check=angle;"
                "type=16210:-90;click=16206;check=angle;type=16212:0;type=16211:25;click=16206;check=scales;102"),
            102);
  EXPECT_EQ(shown, (std::vector<std::string>{"90.00000", "0.00000", "0.00000", "0.05000", "20.00000"}));
  // Ending with 102 writes the last values shown: scales 0.05 and 20, and angle 0 from the -90
  // typed last.
  const std::vector<VekSheetRecord> after = Records(frame);
  EXPECT_EQ(+after[0].print.x_scale, 0.05);
  EXPECT_EQ(+after[0].print.y_scale, 20);
  EXPECT_EQ(+after[0].print.angle, 0);
}

TEST_F(BatchDialog, APaperChoiceGoesIntoTheFirstRecordAndEnterCyclesTheFields) {
  const std::string frame = Frame(102, {1, 1});
  std::vector<int> focus;
  checks_["focus"] = [&] { focus.push_back(GetDlgCtrlID(GetFocus())); };
  // click=16215 comes before the paper choice. 131075 is 0x20003, the data of the plain list's Ａ３
  // entry: kind 2 in the high half and size number 3 in the low half.
  EXPECT_EQ(Run(frame,
                "click=16215;select=16213:131075;"
                "click=16206;check=focus;key=enter;check=focus;key=enter;check=focus;key=enter;check=focus;"
                "key=enter;check=focus;key=enter;check=focus;101"),
            101);
  // After the click, focus is on 16206. Each Enter moves it on through 16207, 16210, 16211 and
  // 16212, and the fifth wraps back to 16206. The run still ends with 101, so no Enter ended the
  // dialog.
  EXPECT_EQ(focus, (std::vector<int>{16206, 16207, 16210, 16211, 16212, 16206}));
  const std::vector<VekSheetRecord> after = Records(frame);
  // Every record ends with kind 2 and number 3, not only the first, because each drawing takes the
  // first record's paper.
  for (const VekSheetRecord& r : after) {
    EXPECT_EQ(+r.print.paper.paper_kind, 2);
    EXPECT_EQ(+r.print.paper.size.series.number, 3);
    EXPECT_EQ(+r.print.paper.size.series.orientation, 2);
  }
}

TEST_F(BatchDialog, AMonitorClickMovesOnlyTheCurrentSheet) {
  const std::string frame = Frame(102, {1, 1, 1});
  const std::vector<VekSheetRecord> before = Records(frame);
  double x = 0, y = 0;
  checks_["origin"] = [&] {
    x = std::strtod(Text(Control(kBatchIdOriginX)).c_str(), nullptr);
    y = std::strtod(Text(Control(kBatchIdOriginY)).c_str(), nullptr);
  };
  // select=16205:1 makes sheet 1 current, and mon=300:200 clicks the monitor there. The origin
  // fields then follow the click to within 5 units.
  EXPECT_EQ(Run(frame, "select=16205:1;mon=300:200;check=origin;102"), 102);
  EXPECT_NEAR(x, 300, 5);
  EXPECT_NEAR(y, 200, 5);
  const std::vector<VekSheetRecord> after = Records(frame);
  ASSERT_EQ(after.size(), 3u);
  // The field shows the clicked point to three decimals.
  EXPECT_NEAR(+after[1].print.x_offset, x, 0.0005);
  EXPECT_NEAR(+after[1].print.y_offset, y, 0.0005);
  // Sheets 0 and 2 keep their offsets exactly.
  for (int i : {0, 2}) {
    EXPECT_EQ(+after[i].print.x_offset, +before[i].print.x_offset) << i;
    EXPECT_EQ(+after[i].print.y_offset, +before[i].print.y_offset) << i;
  }
}

TEST_F(BatchDialog, DirectPrintWritesEveryDrawingAsBatchPlacedAndKeepsATextSheet) {
  // The sheets are on machine 8651 and sheet 1 is a text sheet. Sheet 0 gets A-series size number
  // 1 and sheet 2 is made double-sided, so the write visibly changes both.
  const std::string frame = Frame(8651, {1, 4, 1}, [](std::vector<VekSheetRecord>& r) {
    VekPaper_SetSeries(&r[0].print.paper, kVekPaperKindA, 2, 1);
    r[2].print.double_sided = 1;
  });
  const std::vector<VekSheetRecord> before = Records(frame);
  // The 25 typed into 16206 ends up as sheet 0's x offset, in both the working and the committed
  // copy.
  EXPECT_EQ(Run(frame, "type=16206:25;click=16207;101"), 101);
  const std::vector<VekSheetRecord> after = Records(frame);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(std::memcmp(&after[1], &before[1], sizeof after[1]), 0);  // the text sheet
  const auto* first = reinterpret_cast<const uint8_t*>(&after[0]);
  // Each drawing sheet carries sheet 0's paper bytes (number 1), sub-kind 7, placement state 1,
  // scale selection 0 and single-sided printing. It also has the CMYK byte set and a working
  // transform equal to its committed one.
  for (int i : {0, 2}) {
    const VekSheetRecord& r = after[i];
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(std::memcmp(bytes + kBatchPaperOffset, first + kBatchPaperOffset, kBatchPaperBytes), 0) << i;
    EXPECT_EQ(+r.print.paper.size.series.number, 1) << i;
    EXPECT_EQ(+r.print.sheet_sub_kind, 7) << i;
    EXPECT_EQ(+r.print.placement_state, 1) << i;
    EXPECT_EQ(+r.print.scale_selection, 0) << i;
    EXPECT_EQ(+r.print.double_sided, 0) << i;
    EXPECT_EQ(bytes[kBatchCmykOffset], 1) << i;
    double working[16], committed[16];
    VekPrn_GetTransform(&r.print, working);
    VekPrn_GetCommittedTransform(&r.print, committed);
    EXPECT_EQ(std::memcmp(working, committed, sizeof working), 0) << i;
  }
  EXPECT_EQ(+after[0].print.x_offset, 25);
  EXPECT_EQ(+after[0].print.committed_x_offset, 25);
}

TEST_F(BatchDialog, APrinterDriverSheetTakesItsFreePaperFromThePrinter) {
  // On machine 101 the paper combo lists ﾌﾟﾘﾝﾀの設定 last, and on machine 102 it lists 任意 last;
  // check=paper records that last text.
  const std::string frame = Frame(101, {1, 1});
  std::vector<std::string> items;
  bool greyed = false;
  checks_["paper"] = [&] {
    HWND combo = Control(kBatchIdPaper);
    const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    char text[64] = "";
    SendMessageA(combo, CB_GETLBTEXT, n - 1, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  };
  checks_["greyed"] = [&] {
    greyed = !IsWindowEnabled(Control(kBatchIdPaperW)) && !IsWindowEnabled(Control(kBatchIdPaperH));
  };
  // 65536 is 0x10000, the data the plain list gives its last entry. Once it is selected, the width
  // and height fields are both disabled.
  EXPECT_EQ(Run(frame, "check=paper;select=16213:65536;check=greyed;101"), 101);
  EXPECT_EQ(items, (std::vector<std::string>{"ﾌﾟﾘﾝﾀの設定"}));
  EXPECT_TRUE(greyed);
  // What the print layer reports for the machine's printer.
  VekSheetRecord expected = Records(frame)[0];
  // The tool's stored paper must equal what the print layer gives for a custom-kind copy of the
  // same record, compared over the whole paper struct.
  expected.print.paper.paper_kind = kVekPaperKindCustom;
  ASSERT_EQ(VekPrn_SheetPaperFromPrinter(&expected), 0);
  const VekSheetRecord got = Records(frame)[0];
  EXPECT_EQ(std::memcmp(&got.print.paper, &expected.print.paper, sizeof got.print.paper), 0);

  items.clear();
  // This is a fresh one-sheet file on machine 102, ended with 100; only the combo's last text is
  // checked.
  EXPECT_EQ(Run(Frame(102, {1}), "check=paper;100"), 100);
  EXPECT_EQ(items, (std::vector<std::string>{"任意"}));
}

// Three sheets of different sizes laid out on one paper: every frame's
// top edge is drawn, the current one in its own colour; a monitor click
// moves the current frame and leaves the others' pixels as they were.
TEST_F(BatchDialog, TheSnapshotShowsEveryFrameAndAClickMovesOnlyTheCurrent) {
  const double sizes[3][2] = {{200, 100}, {300, 150}, {400, 200}};
  const std::string frame = Frame(102, {1, 1, 1});
  // D1 to D3 are rewritten at these sizes and the records remade with default options, replacing
  // the 200 x 100 drawings Frame wrote.
  for (int i = 0; i < 3; ++i) {
    std::string error;
    ASSERT_TRUE(FrameTool_WriteDrawing(root_ + "/data", "D" + std::to_string(i + 1), sizes[i][0], sizes[i][1], &error));
  }
  std::vector<VekSheetRecord> records = Records(frame);
  for (int i = 0; i < 3; ++i) {
    std::string error;
    ASSERT_TRUE(FrameTool_MakeRecord(102, "C:\\data\\D" + std::to_string(i + 1) + ".DRW", {}, &records[i], &error));
  }
  ASSERT_EQ(FrameExeFile_Write(frame.c_str(), records.data(), 3), 1);
  ASSERT_EQ(Run(frame, "100"), 100);  // the layout each sheet starts from stays in the records
  records = Records(frame);
  // The middle of each frame's top edge (the bottom edges lie on one
  // line), before and after the click.
  auto edge = [&](int i, double ox, double oy) {
    // Example: sheet 0 at origin (0, 0) with scales 1 gives (100, 100); with the click point (50,
    // 60) as origin it gives (150, 160).
    return std::pair<double, double>{ox + sizes[i][0] * records[i].print.x_scale / 2,
                                     oy + sizes[i][1] * records[i].print.y_scale};
  };
  HostShot before, after;
  uint32_t colours_before[3] = {}, colours_after[3] = {}, moved_to = 0, background = 0;
  // The after check also passes the click point as sheet 0's origin, because a monitor click moves
  // the current sheet's origin to the point clicked.
  const double click_x = 50, click_y = 60;
  checks_["before"] = [&] {
    SnapshotHost(ShotPath("vekbatch-before.png"), &before);
    // The pixel at (-50, -50) gives the background colour that every frame edge must differ from.
    background = ShotColour(before, ShotPixel(before, -50, -50));
    for (int i = 0; i < 3; ++i) {
      const auto [x, y] = edge(i, records[i].print.x_offset, records[i].print.y_offset);
      colours_before[i] = ShotColour(before, ShotPixel(before, x, y));
    }
  };
  checks_["after"] = [&] {
    SnapshotHost(ShotPath("vekbatch-after.png"), &after);
    for (int i = 0; i < 3; ++i) {
      // `records` still holds the offsets from before the click, so colours_after reads the
      // frames' old places.
      const auto [x, y] = edge(i, records[i].print.x_offset, records[i].print.y_offset);
      colours_after[i] = ShotColour(after, ShotPixel(after, x, y));
    }
    const auto [x, y] = edge(0, click_x, click_y);
    moved_to = ShotColour(after, ShotPixel(after, x, y));
  };
  EXPECT_EQ(Run(frame, "check=before;mon=50:60;check=after;100"), 100);
  ASSERT_TRUE(before.taken && after.taken);
  // Every edge differs from the background, frame 0 (the current one) has its own colour, and
  // frames 1 and 2 share one.
  for (int i = 0; i < 3; ++i) EXPECT_NE(colours_before[i], background) << "frame " << i;
  EXPECT_NE(colours_before[0], colours_before[1]);
  EXPECT_EQ(colours_before[1], colours_before[2]);
  EXPECT_NE(colours_after[0], colours_before[0]);  // the current frame left its place
  EXPECT_EQ(moved_to, colours_before[0]);          // and lies at the click
  EXPECT_EQ(colours_after[1], colours_before[1]);
  EXPECT_EQ(colours_after[2], colours_before[2]);
}

// vekpen run in the test process, its windows driven by a script, against
// the manager's own handler: what the sanitizer build sees of the tool.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/user/msgbox.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/toolscript.h"
#include "tools/frame/frame_file.h"
#include "tools/pen/pen_command.h"
#include "tools/pen/tests/pen_sample_run.h"
#include "spooler/vekframe/frame_tool.h"

namespace {

int RunVekPen(const std::string& frame, const std::string& script) {
  return pentest::RunMain(VekPen_Main, {"vekpen", frame, "1", "/Hp:0", "/Ho:0"}, script);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// C:\data\TWO.DRW: two lines on top of each other (layer 1 pen 1, layer 2
// pen 2) from (20, 40) to (30, 40), so one click hits both; and its frame
// C:\data\FTWO.WF of one sheet on machine 103.
void WriteTwoOnTop() {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 100, 100);
  const double paper[4] = {0, 0, 100, 100};
  DrawDb_SetPaperRect(&d, paper);
  const double pitches[3] = {0, 0, 0};
  for (int16_t n = 1; n <= 2; ++n) {
    DrawDb_SetPen(&d, false, n, 0, 0, 0, 0.13, n, n);
    const int16_t attr = DrawDb_RegisterAttr(&d, kAttrLine, n, 0, reinterpret_cast<const uint8_t*>(pitches));
    DrawDb_Append(&d, DrawDbRecordBuilder(2, n, 1, attr).F64(20).F64(40).F64(30).F64(40).Bytes());
  }
  std::string error;
  ASSERT_TRUE(DrawDb_Save("C:\\data\\TWO.DRW", d, &error)) << error;
  VekSheetRecord record;
  ASSERT_TRUE(FrameTool_MakeRecord(103, "C:\\data\\TWO.DRW", FrameToolSheetOptions{}, &record, &error)) << error;
  ASSERT_TRUE(FrameExeFile_Write("C:\\data\\FTWO.WF", &record, 1));
}

std::vector<VekLayerPenEntry> Rows(const VekSheetRecord& r) {
  const VekPrnBlockPens& pens = r.print.block.body.pens;
  std::vector<VekLayerPenEntry> out;
  for (int i = 0; i < pens.layer_pen_count; ++i) out.push_back(pens.layer_pens[i]);
  return out;
}

TEST(PenRun, RowsOutsideTheTablesAreRefusedAndOkWritesTheSheet) {
  pentest::SampleRun run;
  ASSERT_TRUE(run.ready);
  const std::string dump = run.root.dir.path("typed.txt");
  EXPECT_EQ(RunVekPen("C:\\data\\FPEN.WF",
                      "select=12032:#1;select=12003:1;select=12006:1;select=12009:2;type=12044:0;click=12041;"
                      "type=12041:1000;click=12042;type=12042:10000;click=12043;dump=" + dump +
                          ";select=12001:#4;select=12003:1;select=12006:1;select=12009:2;click=12012;ok"),
            0);
  const std::vector<VekSheetRecord> back = pentest::ReadFrame(run.Data("FPEN.WF"));
  ASSERT_EQ(back.size(), 2u);
  const std::vector<VekLayerPenEntry> rows = Rows(back[0]);
  ASSERT_EQ(rows.size(), 1u);  // row 5 stored, written as the first without gaps
  EXPECT_EQ(int(rows[0].layer), 1);
  EXPECT_EQ(int(rows[0].pen), 1);
  EXPECT_EQ(int(rows[0].vek_pen), 2);
  EXPECT_TRUE(Rows(back[1]).empty());
  std::ifstream in(dump);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("1000 ("), std::string::npos) << text;
  EXPECT_NE(text.find("12001[0]= 1\n"), std::string::npos);
}

// A click where two lines lie on each other selects the first one's layer
// and pen; "次候補" moves to the other; a click on an empty area beeps
// (500 Hz, 100 ms) and leaves the selection.
TEST(PenRun, PickingNextCandidateAndTheEmptyArea) {
  pentest::SampleRun run;
  ASSERT_TRUE(run.ready);
  WriteTwoOnTop();
  const std::string first = run.root.dir.path("first.txt"), next = run.root.dir.path("next.txt"),
                    empty = run.root.dir.path("empty.txt");
  Ui_EventLogClear();
  EXPECT_EQ(RunVekPen("C:\\data\\FTWO.WF", "select=12032:#0;mon=25:40;dump=" + first + ";click=12039;dump=" + next +
                                                  ";mon=80:90;dump=" + empty + ";cancel"),
            1);
  const auto pair = [](const std::string& dump) {
    const std::string text = ReadText(dump);
    const bool one = text.find("12041=1\n") != std::string::npos && text.find("12042=1\n") != std::string::npos;
    const bool two = text.find("12041=2\n") != std::string::npos && text.find("12042=2\n") != std::string::npos;
    return one == two ? 0 : one ? 1 : 2;
  };
  const int picked = pair(first);
  EXPECT_NE(picked, 0) << ReadText(first);
  EXPECT_EQ(pair(next), 3 - picked) << ReadText(next);
  EXPECT_EQ(pair(empty), 3 - picked) << ReadText(empty);
  const std::vector<std::string> log = Ui_EventLogLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Beep 500 100"), 1);
}

// The check drawing with layer 1 on VEK pen 1 and layer 2 on VEK pen 2: in
// a snapshot of the monitor, each sample line's midpoint is yellow
// (255, 255, 0) on layer 1 and red (255, 0, 0) on layer 2, at the pixel the
// monitor gives for that drawing point.
TEST(PenRun, CheckDrawingColoursEachLineAtItsMonitorPoint) {
  pentest::SampleRun run;
  ASSERT_TRUE(run.ready);
  const std::string png = run.root.dir.path("check.png");
  struct Line {
    double y;
    uint8_t r, g, b;
  } lines[] = {{10, 255, 255, 0}, {20, 255, 255, 0}, {30, 255, 255, 0},
               {50, 255, 0, 0},   {60, 255, 0, 0},   {80, 255, 255, 0}};
  std::vector<std::string> wrong;
  int looked = 0;
  ToolScript_AddStep("look", [&](const std::string&, std::string* reason) {
    HWND monitor = WndMon_GetHwnd();
    TestPng shot;
    if (!monitor || !Ui_Snapshot(monitor, png) || !ReadTestPng(png, &shot, TestPngRows::Rgb)) {
      *reason = "no monitor snapshot";
      return ToolScriptStatus::kFailed;
    }
    RECT window{};
    GetWindowRect(monitor, &window);
    for (const Line& l : lines) {
      int px = 0, py = 0;
      POINT p{};
      if (Mon_WorldToClient(WndMon_Get(), 25, l.y, &px, &py) == 0) {
        p = POINT{px, py};
        ClientToScreen(monitor, &p);
        p.x -= window.left;
        p.y -= window.top;
      }
      // The line may fall on the pixel row either side of the point's.
      bool found = false;
      for (int y = p.y - 1; y <= p.y + 1; ++y) {
        if (y < 0 || y >= shot.height || p.x < 0 || p.x >= shot.width) continue;
        const uint8_t* at = &shot.rows[y][3 * p.x];
        found = found || (at[0] == l.r && at[1] == l.g && at[2] == l.b);
      }
      if (!found) wrong.push_back("y " + std::to_string(l.y));
    }
    ++looked;
    return ToolScriptStatus::kDone;
  });
  EXPECT_EQ(RunVekPen("C:\\data\\FPEN.WF",
                      "select=12032:#1;select=12001:#0;select=12003:1;select=12006:0;select=12009:1;click=12012;"
                      "select=12001:#1;select=12003:2;select=12006:0;select=12009:2;click=12012;click=12038;"
                      "click=2300.1;look=;click=2300.2;cancel"),
            1);
  EXPECT_EQ(looked, 1);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_FALSE(std::filesystem::exists(run.Data("PENS.IDL")));
}

// What the monitor reports to the dialog that takes its clicks comes up as
// an error box. A number dialog opened while the first one still holds its
// number (a second "層追加" reached through the first one's loop) says so
// and works on that number: both layers asked for are added.
TEST(PenRun, MonitorReportsAndAHeldNumberShowTheirBoxes) {
  pentest::SampleRun run;
  ASSERT_TRUE(run.ready);
  HWND notified = 0;
  ToolScript_AddStep("report", [&](const std::string&, std::string* reason) {
    notified = Mon_GetNotifyWnd(WndMon_Get());
    if (!notified) {
      *reason = "the monitor notifies no window";
      return ToolScriptStatus::kFailed;
    }
    SendMessageA(notified, 1035, 7, -2);
    SendMessageA(notified, 1036, 0, 0);
    return ToolScriptStatus::kDone;
  });
  ToolScript_AddStep("again", [&](const std::string&, std::string*) {
    PostMessageA(notified, WM_COMMAND, 12004, 0);
    return ToolScriptStatus::kDone;
  });
  const std::string dump = run.root.dir.path("held.txt");
  // The script answers the boxes; each is written to standard error.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(pentest::RunMain(VekPen_Main, {"vekpen", "C:\\data\\FPEN.WF", "7", "/Hp:0", "/Ho:0"},
                             "report=;click=12004;again=;type=2022:5;click=1;type=2022:6;click=1;dump=" + dump +
                                 ";cancel"),
            1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  for (const char8_t* box : {u8"text=\"ﾍﾟﾝｸﾞﾙｰﾌﾟ MonMsg 7 -2\"", u8"text=\"ﾍﾟﾝｸﾞﾙｰﾌﾟ Mon Fail\"",
                             u8"text=\"メモリを解放していません!(VekDlg_InpNewLay)\""})
    EXPECT_NE(err.find(pentest::U8(box)), std::string::npos) << pentest::U8(box) << "\n" << err;
  const std::string text = ReadText(dump);
  EXPECT_NE(text.find("12003[1]=  5 ("), std::string::npos) << text;
  EXPECT_NE(text.find("12003[2]=  6 ("), std::string::npos) << text;
}

}  // namespace

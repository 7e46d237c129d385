// The lines of dialog 12000's lists against what an operator reads.
#include <gtest/gtest.h>

#include <cstring>

#include "base/devdef/device_def.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/text.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_lists.h"
#include "tools/pen/tests/pen_list_extent.h"
#include "tools/pen/tests/pen_root.h"

namespace {

using pentest::MachineSheet;

// The list as UTF-8 lines "text | data".
std::vector<std::string> Lines(const VekPenList& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(Kernel_Cp932ToUtf8(e.text).value_or("?") + " | " + std::to_string(e.data));
  return out;
}

using pentest::U8;

// Machine 102 is a plotter of class 1 with numbered stockers, 103 one of
// class 2: the same pens read by holder and stocker, or by width and colour.
TEST(PenLists, VekPensByTheSheetsDevice) {
  pentest::Root root;
  const struct {
    int mid;
    size_t index;
    const char8_t* line;
  } golden[] = {
      {102, 0, u8" 0 --- (描画しない) | 0"},
      {102, 1, u8" 1 --- (ﾌﾟﾚｯｼｬ-ﾍﾟﾝ  )(ｽﾄｯｶ 1)(0.25)(    )(黒  ) | 1"},
      {102, 8, u8" 8 --- (ﾌﾟﾚｯｼｬ-ﾍﾟﾝ  )(ｽﾄｯｶ 8)(0.13)(    )(橙  ) | 8"},
      {102, 9, u8" 9 --- | 9"},  // no pen in the machine's stockers
      {103, 1, u8" 1 --- (0.25 )(黒  ) | 1"},
      {103, 3, u8" 3 --- (0.70 )(赤  ) | 3"},
      {103, 10, u8"10 --- | 10"},
  };
  for (const auto& g : golden) {
    SCOPED_TRACE(g.mid);
    const std::vector<std::string> lines = Lines(VekPen_VekPenEntries(MachineSheet(g.mid), 0));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[g.index], U8(g.line));
  }
  // Pen groups or mode 7: 50 VEK pens; mode 7 names none of them.
  VekSheetRecord groups = MachineSheet(103);
  groups.print.block.tail.pen_groups = 1;
  EXPECT_EQ(VekPen_VekPenEntries(groups, 0).size(), 51u);
  const std::vector<std::string> mode7 = Lines(VekPen_VekPenEntries(MachineSheet(102), kVekPenModeNoDrawing));
  ASSERT_EQ(mode7.size(), 51u);
  EXPECT_EQ(mode7[1], " 1 --- | 1");
  EXPECT_EQ(mode7[50], "50 --- | 50");
}

TEST(PenLists, RowsShowResetWhenTheVekPenIsPastTheList) {
  // A 10-pen device lists 11 entries (0 to 10).
  const struct {
    VekPenRow row;
    const char8_t* line;
    long data;
  } cases[] = {
      {VekPenRow{}, u8" 7", 0},
      {VekPenRow{true, 1, 2, 10}, u8" 7 --- (  1)(   2)-(10) ", 1},
      {VekPenRow{true, 0, 0, 11}, u8" 7 --- (  0)(   0)-(11) ", 1},
      {VekPenRow{true, 999, 9999, 12}, u8" 7 --- (999)(9999)-(12) *再設定*", 1},
  };
  for (const auto& c : cases) {
    const VekPenListEntry e = VekPen_RowEntry(7, c.row, 11);
    EXPECT_EQ(Kernel_Cp932ToUtf8(e.text).value_or("?"), U8(c.line));
    EXPECT_EQ(e.data, c.data);
  }
}

TEST(PenLists, LayersAndPensOfTheDrawingAndThePenGroups) {
  pentest::Root root;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_DefineLayer(&d, 1, "壁", nullptr, 0);
  DrawDb_DefineLayer(&d, 3, "空き", nullptr, 0);
  const int16_t pen1 = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
  const int16_t pen7 = DrawDb_RegisterAttr(&d, kAttrLine, 7, 0, nullptr);
  DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, pen1).Zeros(32).Bytes());
  DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, pen7).Zeros(32).Bytes());
  const std::string path = root.dir.path("L.DRW");
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
  VekPenScan scan;
  ASSERT_EQ(VekPen_ScanDrawing(path.c_str(), &scan), 0);
  VekPrnBlockPens groups{};
  groups.layer_pen_count = 2;
  groups.layer_pens[0] = VekLayerPenEntry{5, 12, 1};
  groups.layer_pens[1] = VekLayerPenEntry{1, 1, 2};  // listed already

  EXPECT_EQ(Lines(VekPen_LayerEntries(scan, groups)),
            (std::vector<std::string>{U8(u8"  0 (全層) | 0"), U8(u8"  1 (壁,1            )  | 1"),
                                      U8(u8"  3 (空き,3          ) [未使用] | 3"),
                                      U8(u8"  5 (                ) [未登録] | 5")}));
  // Drawing kind 9 lists pens 1, 2 and 3; pen 7 is the drawing's own, 12
  // the pen groups'.
  const std::vector<std::string> pens = Lines(VekPen_PenEntries(scan, 9, groups));
  ASSERT_EQ(pens.size(), 6u);
  EXPECT_EQ(pens[0], U8(u8"   0 (全ペン) | 0"));
  EXPECT_EQ(pens[1].substr(0, 6), "   1 (");
  EXPECT_EQ(pens[1].substr(pens[1].size() - 6), ")  | 1");
  EXPECT_NE(pens[2].find(U8(u8"[未使用] | 2")), std::string::npos);
  EXPECT_NE(pens[3].find(U8(u8"[未使用] | 3")), std::string::npos);
  EXPECT_EQ(pens[4], U8(u8"   7 (                ) | 7"));
  EXPECT_EQ(pens[5], U8(u8"  12 (                ) [未使用] | 12"));
}

// The longest entries of the dialog's layer, pen and row lists are shown
// whole: "[未使用]" and "*再設定*" are not cut at the list's edge.
TEST(PenLists, TheLongestEntriesFitTheirLists) {
  pentest::Root root;
  VekPenScan scan;
  scan.has_drawing = true;
  scan.max_layer = 255;
  scan.layer_state[255] = kVekPenStateUnused;
  std::strcpy(scan.layer_name[255].data(), "ABCDEFGHIJKLMNOP");
  VekPrnBlockPens groups{};
  groups.layer_pen_count = 1;
  groups.layer_pens[0] = VekLayerPenEntry{255, 9999, 1};
  VekPenRow reset{true, 255, 9999, 50};
  const struct {
    int id;
    VekPenList entries;
  } lists[] = {
      {kPenIdLayers, VekPen_LayerEntries(scan, groups)},
      {kPenIdPens, VekPen_PenEntries(scan, 9, groups)},
      {kPenIdRows, {VekPen_RowEntry(50, reset, 10)}},
  };
  VekPen_RegisterTemplates();
  // The dialog is a child of the tool's window.
  HWND tool = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1280, 1024, 0, 0, 0, nullptr);
  HWND dialog = Dlg_CreateFromTemplate(GetModuleHandleA(nullptr), kVekPenMainTemplate, tool,
                                       [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dialog, 0u);
  for (const auto& list : lists) {
    HWND box = GetDlgItem(dialog, list.id);
    ASSERT_NE(box, 0u) << list.id;
    // The client less a scroll bar: a long list shows one.
    RECT client{};
    GetClientRect(box, &client);
    const int room = int(client.right - client.left) - GetSystemMetrics(SM_CXVSCROLL);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)));
    for (const VekPenListEntry& entry : list.entries) {
      SIZE extent{};
      GetTextExtentPoint32A(dc, entry.text.c_str(), int(entry.text.size()), &extent);
      EXPECT_LE(extent.cx, room) << list.id << ": " << Kernel_Cp932ToUtf8(entry.text).value_or("?");
    }
    SelectObject(dc, old);
    ReleaseDC(box, dc);
  }
  DestroyWindow(tool);
}

TEST(PenLists, TheVekPenListScrollsToItsWidestEntry) {
  pentest::Root root;
  pentest::ExpectTheVekPenListScrolls(VekPen_RegisterTemplates);
}

}  // namespace

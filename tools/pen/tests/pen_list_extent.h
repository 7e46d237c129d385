// The VEK pen list of the pen tools' main dialog against a pen plotter's
// entries, which are wider than the list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/devdef/device_def.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "toolframe/dlg_template.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_lists.h"
#include "tools/pen/pen_main_state.h"

namespace pentest {

// A sheet of machine `mid` with the machine's own print defaults.
inline VekSheetRecord MachineSheet(int mid) {
  VekSheetRecord r{};
  EXPECT_EQ(device_machine_read(mid, &r.device), 1);
  VekPrn_QuzDefReadKind(mid, 0, 1, &r.print);
  r.print.output_code = 1;
  return r;
}

// With the tool's templates registered (inside a suite root): the VEK pen
// list scrolls sideways as far as its widest entry, filled or appended to,
// and shows no horizontal bar for entries that fit.
inline void ExpectTheVekPenListScrolls(void (*register_templates)()) {
  register_templates();
  HWND tool = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1280, 1024, 0, 0, 0, nullptr);
  HWND dialog = Dlg_CreateFromTemplate(GetModuleHandleA(nullptr), kVekPenMainTemplate, tool,
                                       [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dialog, 0u);
  HWND box = GetDlgItem(dialog, kPenIdVekPens);
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)));
  const auto width = [dc](const std::string& text) {
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
    return int(extent.cx);
  };
  const auto extent = [box] { return int(SendMessageA(box, LB_GETHORIZONTALEXTENT, 0, 0)); };
  const auto scrolls = [box] { return (GetWindowLongA(box, GWL_STYLE) & WS_HSCROLL) != 0; };
  RECT client{};
  GetClientRect(box, &client);

  const VekPenList plotter = VekPen_VekPenEntries(MachineSheet(102), 0);
  VekPenMain_FillList(dialog, kPenIdVekPens, plotter);
  int widest = 0;
  for (const VekPenListEntry& e : plotter) widest = std::max(widest, width(e.text));
  EXPECT_GT(widest, client.right);  // the case this is for
  // The text starts 2 pixels in and must not touch the right edge.
  EXPECT_GE(extent(), widest + 3);
  EXPECT_LE(extent(), widest + 8);
  EXPECT_TRUE(scrolls());

  // An appended wider entry widens it; a refill with short entries narrows
  // it and the bar goes.
  const std::string wider = plotter[1].text + "(more 99)";
  VekPenMain_AppendEntry(dialog, kPenIdVekPens, VekPenListEntry{wider, 99});
  EXPECT_GE(extent(), width(wider) + 3);
  VekPenMain_FillList(dialog, kPenIdVekPens, VekPenList{{" 0 --- ", 0}, {" 1 --- ", 1}});
  EXPECT_LT(extent(), client.right);
  EXPECT_FALSE(scrolls());
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  DestroyWindow(tool);
}

}  // namespace pentest

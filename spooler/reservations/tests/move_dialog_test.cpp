// The Move dialog 170 driven through its controls: the operator's messages
// for a missing choice, then a move that changes the list and its files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/reservations/move_dialog.h"
#include "spooler/reservations/tests/queue_fixture.h"

namespace {

std::vector<std::string> g_boxes;
std::string g_first_line;

int keepBox(HWND, const char* text, const char*, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

void clickOk(HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDOK, static_cast<LPARAM>(GetDlgItem(dialog, IDOK))); }

void drive(HWND dialog, int template_id, void*) {
  if (template_id != kVekMoveDialog) return;
  HWND source = GetDlgItem(dialog, kVekMoveSource);
  HWND destination = GetDlgItem(dialog, kVekMoveDestination);
  char line[200] = "";
  SendMessageA(source, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
  g_first_line = line;
  clickOk(dialog);  // nothing chosen
  SendMessageA(source, LB_SETSEL, TRUE, 2);
  clickOk(dialog);  // no destination
  SendMessageA(destination, LB_SETCURSEL, 1, 0);
  clickOk(dialog);
}

}  // namespace

using MoveDialog = QueueTest;

TEST_F(MoveDialog, ChecksEachChoiceThenMoves) {
  for (const char* name : {"A", "B", "C", "D"}) Queue(name);
  g_boxes.clear();
  Ui_SetMsgBoxResponder(keepBox);
  Ui_SetDialogHook(drive, nullptr);
  EXPECT_EQ(ListMove_SheetList(0), 1);
  Ui_SetDialogHook(nullptr, nullptr);
  Ui_SetMsgBoxResponder(nullptr);
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"移動するシートが選択されていません", "移動先が選択されていません"}));
  EXPECT_EQ(g_first_line.rfind("  1 A-1" + std::string(17, ' ') + "指示待ち    ", 0), 0u) << g_first_line;
  EXPECT_EQ(Names(), (std::vector<std::string>{"A-1", "C-1", "B-1", "D-1"}));
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A-1", "C-1", "B-1", "D-1"}));
}

// The Move dialog 170 driven through its controls: the operator's messages
// for a missing choice, then a move that changes the list and its files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/reservations/move_dialog.h"
#include "spooler/reservations/tests/queue_fixture.h"

namespace {

// Text of each message box shown while keepBox is the responder, in order of display.
std::vector<std::string> g_boxes;
std::string g_first_line;

// Records the text and answers IDOK, so the dialog carries on without a real box waiting for the
// operator.
int keepBox(HWND, const char* text, const char*, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

// Sends the command a click on OK would send, with the button's handle as the lParam.
void clickOk(HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDOK, static_cast<LPARAM>(GetDlgItem(dialog, IDOK))); }

// Reads the first row before any choice. It then presses OK three times: with nothing chosen, with
// only source row 2 (job C) selected, and with destination row 1 chosen as well.
void drive(HWND dialog, int template_id, void*) {
  if (template_id != kVekMoveDialog) return;
  HWND source = GetDlgItem(dialog, kVekMoveSource);
  HWND destination = GetDlgItem(dialog, kVekMoveDestination);
  char line[200] = "";
  SendMessageA(source, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
  g_first_line = line;
  clickOk(dialog);  // nothing chosen
  // LB_SETSEL with TRUE and index 2 adds the third row to the selection of a multi-select list.
  SendMessageA(source, LB_SETSEL, TRUE, 2);
  clickOk(dialog);  // no destination
  SendMessageA(destination, LB_SETCURSEL, 1, 0);
  clickOk(dialog);
}

// The widest row of the source list against its client width, in pixels.
struct RowRoom {
  // widest is the pixel width of the widest row and room is the list's client width. row keeps
  // that widest row's text for the failure message.
  int widest = 0, room = 0;
  std::string row;
};
RowRoom g_room;

void measure(HWND dialog, int template_id, void*) {
  if (template_id != kVekMoveDialog) return;
  HWND source = GetDlgItem(dialog, kVekMoveSource);
  RECT client{};
  GetClientRect(source, &client);
  g_room = RowRoom{0, int(client.right - client.left), ""};
  HDC dc = GetDC(source);
  // The list's own font is selected into the DC so the extents match the drawn rows. The old
  // object goes back before ReleaseDC.
  HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessageA(source, WM_GETFONT, 0, 0)));
  for (LRESULT i = 0; i < SendMessageA(source, LB_GETCOUNT, 0, 0); ++i) {
    char line[200] = "";
    SendMessageA(source, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
    SIZE extent{};
    GetTextExtentPoint32A(dc, line, int(std::strlen(line)), &extent);
    if (extent.cx > g_room.widest) g_room = RowRoom{int(extent.cx), g_room.room, line};
  }
  SelectObject(dc, old);
  ReleaseDC(source, dc);
  // IDCANCEL closes the dialog without moving anything.
  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

using MoveDialog = QueueTest;

// Rows as the list shows them, a paper and the job's three texts after the
// name and state, are shown whole.
TEST_F(MoveDialog, RowsAreShownWhole) {
  for (const char* name : {"LONG-SHEET-NAME-20CH", "B"}) {
    VekSheetJob* job = MakeJob(name);
    VekSheetRecord* first = job->First();
    first->print.file_kb = 40;
    first->print.extent_x = 420;
    first->print.extent_y = 297;
    std::strcpy(first->print.info1, "ABC");
    std::strcpy(first->print.info2, "12");
    ASSERT_EQ(VekQueue_Add(0, job), 1);
  }
  // The hook is cleared right after the call, so later dialogs run undriven.
  Ui_SetDialogHook(measure, nullptr);
  ListMove_SheetList(0);
  Ui_SetDialogHook(nullptr, nullptr);
  // A positive width shows that the hook reached the Move dialog and measured it.
  ASSERT_GT(g_room.room, 0);
  EXPECT_LE(g_room.widest, g_room.room) << g_room.row;
}

TEST_F(MoveDialog, ChecksEachChoiceThenMoves) {
  for (const char* name : {"A", "B", "C", "D"}) Queue(name);
  g_boxes.clear();
  Ui_SetMsgBoxResponder(keepBox);
  Ui_SetDialogHook(drive, nullptr);
  EXPECT_EQ(ListMove_SheetList(0), 1);
  Ui_SetDialogHook(nullptr, nullptr);
  Ui_SetMsgBoxResponder(nullptr);
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"移動するシートが選択されていません", "移動先が選択されていません"}));
  // rfind at 0 tests for a prefix: position, then "A-1" padded to 20 columns, then the state text.
  EXPECT_EQ(g_first_line.rfind("  1 A-1" + std::string(17, ' ') + "指示待ち    ", 0), 0u) << g_first_line;
  EXPECT_EQ(Names(), (std::vector<std::string>{"A-1", "C-1", "B-1", "D-1"}));
  // The list is read back from its save files, so the same order shows the move reached disk.
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A-1", "C-1", "B-1", "D-1"}));
}

// The operator's Move dialog over the list.
#include "spooler/reservations/move_dialog.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/reservations/queue_internal.h"
#include "toolframe/dlg_template.h"
#include "toolframe/printsheet/fixed_text.h"

// Builds one list line for the job at a position (from 1). With no such job, or no buffer, the
// buffer is left empty when it has room. Position 7 prints as "  7 " and is followed by the name
// padded to 20 bytes.
void VekMove_Line(int position, char* out, size_t out_size) {
  const VekQueueNode* node = VekQueue_JobNode(position);
  if (!node || !out || out_size == 0) {
    if (out && out_size) out[0] = 0;
    return;
  }
  char name[40];
  VekSheet_SheetName(VekQueue_SheetRecord(position, 0), name, sizeof name);
  // Cuts the name at the length FixedText_CutLength allows within 20 bytes, so that the %-20s
  // field keeps the columns aligned.
  name[FixedText_CutLength(name, 20)] = 0;
  char display[81];
  VekQueueNode_Display(node, display, sizeof display);
  std::snprintf(out, out_size, "%3d %-20s%s  %s", position, name, VekQueue_MoveStateText(node->state), display);
}

namespace {

void tell(HWND dialog, const char* text) { MessageBoxA(dialog, text, "移動", MB_OK | MB_ICONEXCLAMATION); }

// Both lists get the same lines, so line i of either list is the job at position i + 1. Only the
// source list starts with each job's selected flag shown.
void fill(HWND dialog) {
  HWND source = GetDlgItem(dialog, kVekMoveSource);
  HWND destination = GetDlgItem(dialog, kVekMoveDestination);
  for (int position = 1; position <= VekQueue_Count(); ++position) {
    char line[160];
    VekMove_Line(position, line, sizeof line);
    SendMessageA(source, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    SendMessageA(destination, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    if (VekQueue_JobNode(position)->selected) SendMessageA(source, LB_SETSEL, TRUE, position - 1);
  }
}

// Steps 1 to 5: the checks, each with its message, then the move.
bool MoveJobs(HWND dialog) {
  // The source list's marks are written back into the head nodes' selected flags, which
  // VekQueue_MoveSelected reads. The flags change even when a check below then refuses the move.
  HWND source = GetDlgItem(dialog, kVekMoveSource);
  const int count = VekQueue_Count();
  int picked = 0;
  for (int position = 1; position <= count; ++position) {
    const bool on = SendMessageA(source, LB_GETSEL, position - 1, 0) > 0;
    VekQueue_JobNode(position)->selected = on ? 1 : 0;
    picked += on ? 1 : 0;
  }
  if (picked == 0) return tell(dialog, "移動するシートが選択されていません"), false;
  const VekQueueNode* head = VekQueue_JobNode(1);
  // A selected head may be moved only while it awaits an instruction.
  if (head->selected && head->state != kVekJobInstruction)
    return tell(dialog, "先頭シートが指示待ちではない為、移動できません"), false;
  // With every job picked there is no remaining job to put them behind.
  if (picked == count) return tell(dialog, "全リストが選択されている為、移動できません"), false;
  const LRESULT line = SendMessageA(GetDlgItem(dialog, kVekMoveDestination), LB_GETCURSEL, 0, 0);
  if (line == LB_ERR) return tell(dialog, "移動先が選択されていません"), false;
  return VekQueue_MoveSelected(static_cast<int>(line)) == 1;
}

INT_PTR moveProc(HWND dialog, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG:
      fill(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          // A refused or failed move keeps the dialog open so the operator can change the choice.
          if (MoveJobs(dialog)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        // Choosing a destination moves the focus to OK.
        case kVekMoveDestination:
          if (HIWORD(wparam) == LBN_SELCHANGE &&
              SendMessageA(GetDlgItem(dialog, kVekMoveDestination), LB_GETCURSEL, 0, 0) != LB_ERR)
            SetFocus(GetDlgItem(dialog, IDOK));
          return TRUE;
      }
      // Unhandled commands fall through to FALSE, which leaves them to the default handling.
      break;
  }
  return FALSE;
}

}  // namespace

int ListMove_SheetList(HWND dialog) {
  // With fewer than two jobs there is nothing to reorder, so no dialog is shown.
  if (VekQueue_Count() < 2) return 0;
  // The template has to be registered before the copy can be made from it.
  VekMove_RegisterTemplate();
  // From a copy of the template in the font size that suits the display,
  // as the spooler's other modal dialogs.
  const std::vector<unsigned char> copy = Dlg_TemplateCopyForDisplay(GetModuleHandleA(nullptr), kVekMoveDialog);
  if (copy.empty()) return 0;
  const INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), copy.data(), dialog, moveProc, 0);
  // Only EndDialog(1), after a successful move, counts as a change. Cancel (2) and a failed dialog
  // (-1) give 0.
  return result == 1 ? 1 : 0;
}

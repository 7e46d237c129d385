#include "spooler/reservations/state_slot.h"

#include "spooler/reservations/queue_list.h"
#include "spooler/state/vek_state.h"

void VekState_SetSlot(HWND window, long machine_id, const VekQueueNode* head) {
  if (!head) {
    VekState_SetSlotHead(window, machine_id, 0, nullptr);
    return;
  }
  // The node's record: the node is some queued job's first node, nearly
  // always the head's.
  char name[sizeof(VekSheetRecord::sheet_name) + 1] = "";
  for (int position = 1; position <= VekQueue_Count(); ++position) {
    if (VekQueue_JobNode(position) == head) {
      VekSheet_SheetName(VekQueue_SheetRecord(position, 0), name, sizeof name);
      break;
    }
  }
  VekState_SetSlotHead(window, machine_id, head->state, name);
}

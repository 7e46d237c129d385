// The spooler's slot in the shared state block, written from its list: the
// head job's state and its first sheet's name.
#pragma once

#include "platform/kernel/win_types.h"
#include "toolframe/printsheet/sheet_record.h"

// Claims and fills the machine's slot (VekState_SetSlotHead). `head` is the
// first node of a queued job (normally the head's); null: no job.
void VekState_SetSlot(HWND window, long machine_id, const VekQueueNode* head);

/*
 * Gives the output side access to its machine's slot in the shared block. Init maps the block, and
 * Term unmaps it. The other calls find the first slot holding the machine id, then read or write
 * the stop flag, the driver window, or a request code and value there, without taking the block's
 * mutex. Each getter and setter returns 0 when there is no mapping or no slot for the machine.
 */
#include <cstdio>
#include <cstring>

#include "spooler/state/state_internal.h"

namespace {

// The first slot of the machine, or null.
VekStateSlot* findSlot(VekState* block, long machine_id) {
  // Unlike VekState_FindSlot, this never takes a free slot or the session rule into account; it
  // only finds a slot already holding the id.
  for (auto& slot : block->slots)
    if (slot.machine_id == machine_id) return &slot;
  return nullptr;
}

}  // namespace

int VekState_StopGetInit() {
  if (VekState_View()) return 1;
  if (!VekState_Alloc()) {
    std::fputs("VekState_StopGetInit  !PSM_VekState\n", stdout);
    return 0;
  }
  return 1;
}

void VekState_StopGetTerm() { VekState_Free(); }

int VekState_StopGet(long machine_id) {
  VekState* block = VekState_View();
  if (!block) {
    std::fputs("VekState_StopGet  !PSM_VekState\n", stdout);
    return 0;
  }
  VekStateSlot* slot = findSlot(block, machine_id);
  return slot && VekStateSlot_Stop(slot) ? 1 : 0;
}

int VekState_StopSet(long machine_id, long value) {
  VekState* block = VekState_View();
  if (!block) {
    std::fputs("VekState_StopSet  !PSM_VekState\n", stdout);
    return 0;
  }
  VekStateSlot* slot = findSlot(block, machine_id);
  if (!slot) return 0;
  // Only the low byte is kept: a value of 0x101 stores 1.
  VekStateSlot_SetStop(slot, static_cast<uint8_t>(value & 0xFF));
  return 1;
}

int VekState_SetDrvWindow(long machine_id, HWND window) {
  VekState* block = VekState_View();
  VekStateSlot* slot = block ? findSlot(block, machine_id) : nullptr;
  if (!slot) return 0;
  // The window is kept as 32 bits in the slot, and VekStateSlot_DrvWindow reads it back the same
  // way.
  uint32_t value = window;
  std::memcpy(slot->drv_window, &value, sizeof value);
  return 1;
}

int VekState_SetRequest(long machine_id, int16_t code, int32_t value) {
  VekState* block = VekState_View();
  VekStateSlot* slot = block ? findSlot(block, machine_id) : nullptr;
  if (!slot) return 0;
  std::memcpy(slot->request_code, &code, sizeof code);
  std::memcpy(slot->request_value, &value, sizeof value);
  return 1;
}

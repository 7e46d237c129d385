/*
 * Reads and writes single fields of a shared slot without the block's mutex. The stop flag goes
 * through atomic_ref, and the driver window and request fields are copied bytewise with memcpy
 * into or out of a value of the returned width.
 */
#include <atomic>
#include <cstring>

#include "spooler/state/vek_state.h"

// Other processes store the flag while we read it, without the mutex.
uint8_t VekStateSlot_Stop(const VekStateSlot* slot) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(slot->stop)).load();
}

void VekStateSlot_SetStop(VekStateSlot* slot, uint8_t value) { std::atomic_ref<uint8_t>(slot->stop).store(value); }

uint32_t VekStateSlot_DrvWindow(const VekStateSlot* slot) {
  uint32_t value;
  std::memcpy(&value, slot->drv_window, sizeof value);
  return value;
}

int16_t VekStateSlot_RequestCode(const VekStateSlot* slot) {
  int16_t value;
  std::memcpy(&value, slot->request_code, sizeof value);
  return value;
}

int32_t VekStateSlot_RequestValue(const VekStateSlot* slot) {
  int32_t value;
  std::memcpy(&value, slot->request_value, sizeof value);
  return value;
}

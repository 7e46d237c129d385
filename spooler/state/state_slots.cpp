/*
 * Maintains this process's own slot in the shared block and tells the state monitor when that slot
 * changes. SetSpoolerInfo keeps the device names and devmain handle in process-wide info.
 * SetSlotHead later copies them, with pid, window and sheet state, into the slot chosen by
 * VekState_FindSlot under the block's named mutex. SetSlotHead also remembers the machine id, so
 * that SetStop can find the slot without being given it. ClaimSlot reserves a slot by writing only
 * the machine id. After a change, the post hook (PostMessageA unless replaced) notifies the
 * monitor window, if one is published.
 */
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "spooler/state/state_internal.h"

namespace {

struct SpoolerInfo {
  std::mutex lock;
  std::string device_name;
  std::string short_name;
  HANDLE devmain = 0;
};

SpoolerInfo& info() {
  // Created on first use and never deleted, so calls made while other statics are being destroyed
  // still find it.
  static auto* i = new SpoolerInfo;
  return *i;
}

std::atomic<long> g_machine_id{0};

// The monitor's window may belong to any process of the user: the window
// layer carries the message there, and a window that is gone takes nothing.
void postToWindow(HWND window, UINT message, uint32_t wparam, int32_t lparam) {
  PostMessageA(window, message, wparam, lparam);
}
std::atomic<VekStatePostHook> g_post{postToWindow};

// Copies text into a field of size bytes, cut at a character boundary so
// that no lead byte stands alone before the zero; the rest is zeros.
void copyName(char* field, size_t size, const char* text) {
  // Zeroing the whole field first leaves every byte after the copied name zero; at most size - 1
  // bytes are copied, so the field always ends in a zero.
  std::memset(field, 0, size);
  if (!text) return;
  size_t used = 0;
  for (const char* p = text; *p;) {
    size_t len = Kernel_CharLen(p);
    // With 35 usable bytes, "AB" and sixteen two-byte characters fill 34; a seventeenth would need
    // 36, so it is left out rather than split. A length of 0 also ends the copy.
    if (len == 0 || used + len > size - 1) break;
    used += len;
    p += len;
  }
  std::memcpy(field, text, used);
}

}  // namespace

int VekState_FindSlot(const VekState* block, long machine_id) {
  // The session machine always gets the session slot, whatever that slot holds.
  if (machine_id == VEKSTATE_SESSION_MACHINE) return VEKSTATE_SESSION_SLOT;
  int free_slot = -1;
  for (int i = 0; i < VEKSTATE_SLOTS; ++i) {
    if (i == VEKSTATE_SESSION_SLOT) continue;
    int32_t id = block->slots[i].machine_id;
    if (id == machine_id) return i;
    // Only the first free slot is remembered, but the scan goes on, so a slot already holding the
    // machine further on wins: machine 7 in slot 3 gets 3 even with slot 1 free.
    if (id == 0 && free_slot < 0) free_slot = i;
  }
  // -1 when every slot but the session one holds another machine.
  return free_slot;
}

void VekState_SetSpoolerInfo(const char* device_name, const char* short_name, HANDLE devmain) {
  SpoolerInfo& i = info();
  std::lock_guard<std::mutex> guard(i.lock);
  i.device_name.assign(device_name ? device_name : "");
  i.short_name.assign(short_name ? short_name : "");
  i.devmain = devmain;
}

void VekState_SetPostHook(VekStatePostHook hook) { g_post.store(hook ? hook : postToWindow); }

void VekState_SetSlotHead(HWND window, long machine_id, int32_t head_state, const char* sheet_name) {
  // Stored before any check, so SetStop still targets this machine when the block is unmapped or
  // the lock fails.
  g_machine_id.store(machine_id);
  VekState* block = VekState_View();
  if (!block || machine_id == 0 || !VekState_Lock()) return;
  int index = VekState_FindSlot(block, machine_id);
  // The state monitor publishes its window under the mutex too.
  const HWND monitor = block->monitor_window;
  if (index >= 0) {
    VekStateSlot& slot = block->slots[index];
    SpoolerInfo& i = info();
    std::lock_guard<std::mutex> guard(i.lock);
    slot.pid = GetCurrentProcessId();
    slot.devmain = i.devmain;
    slot.machine_id = static_cast<int32_t>(machine_id);
    copyName(slot.device_name, sizeof slot.device_name, i.device_name.c_str());
    copyName(slot.short_name, sizeof slot.short_name, i.short_name.c_str());
    slot.window = window;
    // Without a sheet name the state becomes 0 and the sheet name is cleared, while the machine id
    // stays; the exit call relies on this.
    slot.state = sheet_name ? head_state : 0;
    copyName(slot.sheet_name, sizeof slot.sheet_name, sheet_name);
  }
  VekState_Unlock();
  // The hook runs after the unlock, so a slow post never holds the block's mutex; there is no post
  // when no slot was found.
  if (index < 0) return;
  if (monitor) g_post.load()(monitor, VEKSTATE_MSG_CHANGED, 0, 0);
}

void VekState_SetStop(uint8_t flag) {
  VekState* block = VekState_View();
  long machine_id = g_machine_id.load();
  if (!block || machine_id == 0) return;
  // No mutex and no FindSlot here: only a slot already holding the remembered machine id is
  // changed, and nothing happens without one.
  for (auto& slot : block->slots) {
    if (slot.machine_id == machine_id) {
      VekStateSlot_SetStop(&slot, flag);
      return;
    }
  }
}

int VekState_ClaimSlot(long machine_id) {
  VekState* block = VekState_View();
  // VEKSTATE_SLOTS, one past the last index, means no slot was claimed.
  if (!block || machine_id == 0 || !VekState_Lock()) return VEKSTATE_SLOTS;
  int index = VekState_FindSlot(block, machine_id);
  // Only the id is written; pid, names and the other fields keep what they held, which is zeros in
  // a new block.
  if (index >= 0) block->slots[index].machine_id = static_cast<int32_t>(machine_id);
  VekState_Unlock();
  return index >= 0 ? index : VEKSTATE_SLOTS;
}

// The shared state block: one 4096-byte named mapping "SHAREMEM_VEKSTATE"
// that every program of the suite on this computer maps. Each machine's
// spooler owns one 128-byte slot and keeps it current; output programs find
// the slot by machine id, poll its stop flag and post their operator
// requests into it. Slot claiming and the spooler's writes run under the
// named mutex "SEM32_VEK_VEKSTATE"; the stop flag, driver window and request
// fields are single stores without the mutex.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/win_types.h"

constexpr int VEKSTATE_SLOTS = 24;
constexpr long VEKSTATE_SESSION_MACHINE = 12001;  // always slot 9
constexpr int VEKSTATE_SESSION_SLOT = 9;
constexpr UINT VEKSTATE_MSG_CHANGED = 0x0400 + 8;  // WM_USER+8 to the state monitor

#pragma pack(push, 1)
struct VekStateSlot {
  int32_t machine_id;         // 0: 0 = free
  char device_name[36];       // 4
  char short_name[12];        // 40
  uint32_t window;            // 52: spooler's main dialog, 0 once it ended
  int32_t state;              // 56: head job: 0 waiting, 1 instruction, 2 printing, 3 error
  char sheet_name[36];        // 60: head job's sheet
  uint32_t pid;               // 96
  uint32_t devmain;           // 100: DEVMAIN process handle
  uint8_t stop;               // 104: touch through std::atomic_ref only
  uint8_t drv_window[4];      // 105: unaligned, memcpy only
  uint8_t request_code[2];    // 109: int16, unaligned
  uint8_t request_value[4];   // 111: int32, unaligned
  uint8_t unused[13];         // 115
};
struct VekState {
  uint32_t monitor_window;    // 0: written by the state monitor alone
  uint8_t unused[1020];       // 4
  VekStateSlot slots[VEKSTATE_SLOTS];  // 1024
};
#pragma pack(pop)
static_assert(offsetof(VekStateSlot, device_name) == 4);
static_assert(offsetof(VekStateSlot, short_name) == 40);
static_assert(offsetof(VekStateSlot, window) == 52);
static_assert(offsetof(VekStateSlot, state) == 56);
static_assert(offsetof(VekStateSlot, sheet_name) == 60);
static_assert(offsetof(VekStateSlot, pid) == 96);
static_assert(offsetof(VekStateSlot, devmain) == 100);
static_assert(offsetof(VekStateSlot, stop) == 104);
static_assert(offsetof(VekStateSlot, drv_window) == 105);
static_assert(offsetof(VekStateSlot, request_code) == 109);
static_assert(offsetof(VekStateSlot, request_value) == 111);
static_assert(sizeof(VekStateSlot) == 128);
static_assert(offsetof(VekState, slots) == 1024);
static_assert(sizeof(VekState) == 4096);

// Field access for the unaligned and shared fields.
uint8_t VekStateSlot_Stop(const VekStateSlot* slot);
void VekStateSlot_SetStop(VekStateSlot* slot, uint8_t value);
uint32_t VekStateSlot_DrvWindow(const VekStateSlot* slot);
int16_t VekStateSlot_RequestCode(const VekStateSlot* slot);
int32_t VekStateSlot_RequestValue(const VekStateSlot* slot);

// Spooler side: the mutex.
int VekPipe_CreateSem_VekState();
int VekState_Lock();  // an abandoned mutex counts as taken
int VekState_Unlock();
void VekState_CloseSem();

// The block: one view per process, kept by VekState_Alloc until
// VekState_Free. A new block is zero-filled by the kernel before any other
// process can open it, so an existing block is never wiped here.
VekState* VekState_Alloc();
void VekState_Free();

// What the spooler's slot shows of its machine (set by the start-up): the
// device names and the DEVMAIN process handle.
void VekState_SetSpoolerInfo(const char* device_name, const char* short_name, HANDLE devmain);

// Claims and fills the machine's slot under the mutex, then tells the state
// monitor (WM_USER+8). sheet_name null: no head job (state 0, empty name).
// Names are cut at a character boundary to fit with their zero.
void VekState_SetSlotHead(HWND window, long machine_id, int32_t head_state, const char* sheet_name);
// Stores the stop flag in the slot of the machine of the last
// VekState_SetSlotHead; nothing when it has none.
void VekState_SetStop(uint8_t flag);

// Claims a slot for a session machine (the document print front ends):
// under the mutex, by the same rule, writing only the machine id. Returns
// the slot, or VEKSTATE_SLOTS when none is free or there is no block.
int VekState_ClaimSlot(long machine_id);

// The slot rule: 12001 takes slot 9; any other machine its own slot, else
// the first free one, never slot 9. -1 when the table is full.
int VekState_FindSlot(const VekState* block, long machine_id);

// The window message post: PostMessage by default; tests may put their own
// hook in its place (null restores the default).
using VekStatePostHook = void (*)(HWND window, UINT message, uint32_t wparam, int32_t lparam);
void VekState_SetPostHook(VekStatePostHook hook);

// Output side.
int VekState_StopGetInit();
void VekState_StopGetTerm();
int VekState_StopGet(long machine_id);
int VekState_StopSet(long machine_id, long value);
int VekState_SetDrvWindow(long machine_id, HWND window);
int VekState_SetRequest(long machine_id, int16_t code, int32_t value);

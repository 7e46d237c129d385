// The shared window table: one mapped file per user in $VEK_RUNDIR/ui/,
// guarded by a robust process-shared mutex. A handle is a slot index (low
// 16 bits) and the slot's reuse counter (high 16 bits, 1..0xFFFE), so no
// handle is 0 or one of the reserved values (HWND_BROADCAST, HWND_TOPMOST,
// HWND_NOTOPMOST, HWND_MESSAGE, HWND_BOTTOM) and a stale handle names nothing.
// Private to the window core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace win {

constexpr int kClassNameMax = 95;

// One window as every process sees it. Rectangles: `rect` is the window in
// its parent's client coordinates (the screen for top-level windows),
// `client` the client area relative to the window's top-left corner.
struct Slot {
  uint32_t state;  // 0 free, 1 live
  uint16_t counter;
  uint16_t flags;  // kSlot* below
  uint32_t pid;
  uint32_t tid;
  uint64_t startTime;
  uint32_t parent;
  uint32_t owner;
  uint32_t style;
  uint32_t exStyle;
  uint64_t id;
  uint32_t menu;
  int32_t showCmd;
  RECT rect;
  RECT client;
  RECT normal;  // restored position of a top-level window (placement)
  int64_t zseq;
  char cls[kClassNameMax + 1];
  char text[kWindowTextMax + 1];
  // The display's window id of a shown top-level window, set by the owning
  // process's presenter (0: not shown), so another process's presenter can
  // make it the owner of its own windows.
  uint32_t xwindow;
  // The index of windows by parent: every live slot sits in one list, that
  // of its parent's slot, of the top-level windows (parent 0) or of the
  // orphans (a parent that names no live slot). Slot indexes, 0 ends a list.
  // Kept by the table's functions only; rebuilt from `parent` when a
  // process died holding the lock.
  uint16_t under;     // the list's parent slot; 0 none, 0xFFFF top level, 0xFFFE orphans
  uint16_t kidFirst;  // first slot of this window's list
  uint16_t sibNext;
  uint16_t sibPrev;
};
enum : uint16_t {
  kSlotMessageOnly = 1,  // parent HWND_MESSAGE: never enumerated or found
  kSlotDestroying = 2,
  kSlotCaptionActive = 4,
};

// The table lock (recursive for the holding thread). Everything that reads
// or writes slots holds it; never call a window procedure while holding it.
class TableLock {
 public:
  TableLock();
  ~TableLock();
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  void* locked_ = nullptr;  // the header whose mutex this holds
};

// Opens (or creates) the table of the current run directory. False when it
// cannot be made.
bool TableReady();
// Reopens the table when the run directory changed (only when this process
// has no windows left: tests switch VEK_RUNDIR). Creation and the reads of
// windows of other processes call it.
void TableFollowRunDir();
// Counts the windows this process keeps records of (+1 kept, -1 gone).
void NoteOwnWindow(int delta);

// Under the lock: the live slot a handle names, null for a stale handle or
// one of a dead process (whose slots are reclaimed on the way).
Slot* FindSlot(HWND hwnd);
HWND HandleOf(const Slot* s);
// Under the lock: a fresh slot for this process and thread, 0 with
// ERROR_NOT_ENOUGH_MEMORY when the table is full.
HWND AllocSlot(DWORD tid);
void FreeSlot(HWND hwnd);
// Under the lock: sets a window's parent and moves it to that parent's list
// (the only way `parent` of a live slot may change).
void SetSlotParent(Slot* s, HWND parent);
// Under the lock: the live children of a window (0: top-level windows) in
// z-order, topmost first. Message-only windows are left out.
std::vector<HWND> ChildrenOf(HWND parent);
// Under the lock: every live slot of this process.
std::vector<HWND> LocalSlots();

// Z-order among siblings: top, bottom, or just below another sibling.
void ZToTop(Slot* s);
void ZToBottom(Slot* s);
void ZAfter(Slot* s, HWND after);

// User-wide state kept in the table header.
HWND GetForegroundSlot();
void SetForegroundSlot(HWND hwnd);
POINT GetCursorSlot();
void SetCursorSlot(POINT pt);

// The id windows of this copy of the window layer carry: the process id,
// and above it the copy's number. A process may hold two copies (a program
// linking the suite and a shared object carrying its own); copy 0 is the
// first, and each copy listens on a socket of its own. Kept (a forked child
// learns its own).
uint32_t MyPid();
constexpr int kPidBits = 22;  // the kernel's largest pid_max is 2^22
inline uint32_t RealPid(uint32_t window_pid) { return window_pid & ((1u << kPidBits) - 1); }
inline uint32_t CopyOf(uint32_t window_pid) { return window_pid >> kPidBits; }
// This process's start time (clock ticks since boot, /proc stat field 22).
uint64_t MyStartTime();
// Whether pid (a window id: its copy ignored) is running and started at
// startTime (zombies count as dead).
bool ProcessAlive(uint32_t pid, uint64_t startTime);

// Tests: allow at most n live slots in the whole table (0: no limit).
void SetTableLimitForTests(int n);
// The table file of the current run directory, and the one open (tests).
std::string TablePath();
std::string OpenTablePath();

}  // namespace win

// The handle table: every kernel object (file, find search, process, thread,
// event, mutex, mapping, pipe, registry key) is reached through a 32-bit
// handle made of a slot index and a generation. A closed handle never names
// a newer object: the slot's generation moves on at every close.
//
// Waits: objects that can be waited on override the signalled state. Every
// change of such a state happens under Kernel_WaitLock() and is followed by
// Kernel_WaitNotify(), so one condition variable serves every wait of the
// process (WaitForSingleObject, WaitForMultipleObjects).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/kernel/errors.h"
#include "platform/kernel/win_types.h"

enum class KernelObjectKind {
  File,
  FindSearch,
  Process,
  Thread,
  Event,
  Mutex,
  Mapping,
  Pipe,
  RegistryKey,
  Other,
};

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual KernelObjectKind kind() const = 0;

  // Waitable objects override these three. isSignaled and acquire are
  // called with Kernel_WaitLock() held; acquire is called once a wait has
  // been satisfied by this object (auto-reset events reset themselves).
  virtual bool isWaitable() const { return false; }
  virtual bool isSignaled() const { return false; }
  virtual void acquire() {}
  // Called when the last handle to the object closes; the object itself
  // may live on while a thread still works with it.
  virtual void onLastHandleClosed() {}
  // Objects shared with other processes are not woken by this process's
  // condition variable: WaitForSingleObject hands the whole wait to them.
  virtual bool waitsByItself() const { return false; }
  virtual DWORD waitByItself(DWORD /*milliseconds*/) { return WAIT_FAILED; }

  // Handles naming this object (kept by the handle table).
  std::atomic<int> handle_refs{0};
};

// Adds an object; returns its handle, or 0 with ERROR_NOT_ENOUGH_MEMORY
// when the table is full.
HANDLE Kernel_HandleAdd(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> Kernel_HandleGet(HANDLE handle);

// The object when it is of the given kind, else null with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> Kernel_HandleGetAs(HANDLE handle, KernelObjectKind kind) {
  auto object = Kernel_HandleGet(handle);
  if (!object) return nullptr;
  if (object->kind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

// Removes a handle from the table. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not open. The object lives on while others still hold it.
BOOL Kernel_HandleRemove(HANDLE handle);

// Number of open handles (tests use it to find leaks).
size_t Kernel_HandleCount();

// The process-wide lock and condition variable behind every wait.
std::mutex& Kernel_WaitLock();
std::condition_variable& Kernel_WaitCondition();
// Wakes every waiter; call after changing a signalled state.
void Kernel_WaitNotify();

// CloseHandle closes any kernel handle.
BOOL CloseHandle(HANDLE handle);

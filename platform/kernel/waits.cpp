/*
 * Implements the Windows wait calls over kernel objects taken from the handle table. Handles are
 * resolved to shared pointers and checked. The wait then polls them under Kernel_WaitLock and
 * sleeps on Kernel_WaitCondition until one is satisfied or the deadline passes. While sleeping, a
 * wait is listed in activeWaits so that Kernel_ReleaseWaitersOf can release it by setting
 * released_index; both the list and that field are touched only with the lock held. An object that
 * waits by itself bypasses all of this and is accepted only alone.
 */
#include <algorithm>
#include <condition_variable>  // steady_clock (<chrono> itself does not compile with CP932 literals)
#include <list>
#include <memory>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/waits_internal.h"

namespace {

// Counts above this fail with ERROR_INVALID_PARAMETER before any handle is looked at.
constexpr DWORD kMaximumWaitObjects = 64;

// A wait in progress, listed (under Kernel_WaitLock) so that a pulse can
// release it.
struct ActiveWait {
  // Points to the caller's local vector, so it is valid only while the wait is listed; the wait is
  // erased from the list before WaitForMultipleObjects returns.
  const std::vector<std::shared_ptr<KernelObject>>* objects;
  bool wait_all;
  // Stays -1 until a pulse sets it to the position of the pulsed object.
  int released_index = -1;
};

std::list<ActiveWait*>& activeWaits() {
  static auto* waits = new std::list<ActiveWait*>;  // outlives threads at exit
  return *waits;
}

// Returns the index of the object that satisfies the wait, or -1.
int satisfied(ActiveWait& wait) {
  const auto& objects = *wait.objects;
  // A pulse-released wait counts even if the object is no longer signaled, and nothing is acquired
  // for it.
  if (wait.released_index >= 0) return wait.released_index;
  // Every object is checked before any is acquired, so a wait-all takes either all of the objects
  // or none of them.
  if (wait.wait_all) {
    for (const auto& object : objects)
      if (!object->isSignaled()) return -1;
    for (const auto& object : objects) object->acquire();
    return 0;
  }
  // The lowest signaled position wins: if objects 1 and 2 are both signaled, only 1 is acquired
  // and 1 is returned.
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->isSignaled()) {
      objects[i]->acquire();
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

size_t Kernel_ReleaseWaitersOf(const KernelObject* object, bool all) {
  size_t released = 0;
  for (ActiveWait* wait : activeWaits()) {
    // Wait-all waits are never released by a pulse, and a wait that is already released is not
    // counted a second time.
    if (wait->wait_all || wait->released_index >= 0) continue;
    const auto& objects = *wait->objects;
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i].get() == object) {
        wait->released_index = static_cast<int>(i);
        ++released;
        break;
      }
    }
    // Waits are appended at the end of the list, so a single release goes to the longest-listed
    // wait-any.
    if (released && !all) break;
  }
  return released;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds) {
  if (count == 0 || count > kMaximumWaitObjects || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KernelObject>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = Kernel_HandleGet(handles[i]);
    // An object with its own wait is used only when it is the sole handle; mixed with others the
    // call fails.
    if (object && object->waitsByItself()) {
      if (count == 1) return object->waitByItself(milliseconds);
      SetLastError(ERROR_NOT_SUPPORTED);
      return WAIT_FAILED;
    }
    if (!object || !object->isWaitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // Duplicates are allowed in a wait-any, where the first position wins.
    if (wait_all && std::find(objects.begin(), objects.end(), object) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);  // as Windows: one object twice in a wait-all
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }

  ActiveWait wait{&objects, wait_all != 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock<std::mutex> lock(Kernel_WaitLock());
  // Checked once before listing, so a zero timeout polls without ever sleeping.
  int index = satisfied(wait);
  if (index < 0 && milliseconds != 0) {
    auto& list = activeWaits();
    auto me = list.insert(list.end(), &wait);
    auto& condition = Kernel_WaitCondition();
    // Rechecked after every wake, since notifications are shared by all objects and may be
    // spurious.
    while ((index = satisfied(wait)) < 0) {
      if (milliseconds == INFINITE) {
        condition.wait(lock);
      } else if (condition.wait_until(lock, deadline) == std::cv_status::timeout) {
        // A final check at the deadline means an object signaled just then still counts.
        index = satisfied(wait);
        break;
      }
    }
    list.erase(me);
  }
  if (index < 0) return WAIT_TIMEOUT;
  // For example, index 2 gives WAIT_OBJECT_0 + 2, which is 2.
  return WAIT_OBJECT_0 + static_cast<DWORD>(index);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

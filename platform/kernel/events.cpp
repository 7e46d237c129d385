#include <memory>

#include "platform/kernel/handles.h"
#include "platform/kernel/named_internal.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/waits_internal.h"

namespace {

class EventObject : public KernelObject {
 public:
  EventObject(bool manual, bool initial) : manual_reset(manual), signaled(initial) {}
  KernelObjectKind kind() const override { return KernelObjectKind::Event; }
  bool isWaitable() const override { return true; }
  bool isSignaled() const override { return signaled; }
  void acquire() override {
    if (!manual_reset) signaled = false;
  }

  const bool manual_reset;
  bool signaled;  // guarded by Kernel_WaitLock()
};

std::shared_ptr<EventObject> getEvent(HANDLE handle) {
  return Kernel_HandleGetAs<EventObject>(handle, KernelObjectKind::Event);
}

}  // namespace

HANDLE CreateEvent(void*, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
  if (name && *name) return Kernel_CreateNamedEvent(manual_reset, initial_state, name);
  HANDLE handle = Kernel_HandleAdd(std::make_shared<EventObject>(manual_reset != 0, initial_state != 0));
  if (handle) SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL SetEvent(HANDLE handle) {
  if (BOOL result; Kernel_NamedEventControl(handle, NamedEventOp::Set, &result)) return result;
  auto event = getEvent(handle);
  if (!event) return FALSE;
  {
    std::lock_guard<std::mutex> guard(Kernel_WaitLock());
    event->signaled = true;
  }
  Kernel_WaitNotify();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  if (BOOL result; Kernel_NamedEventControl(handle, NamedEventOp::Reset, &result)) return result;
  auto event = getEvent(handle);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(Kernel_WaitLock());
  event->signaled = false;
  return TRUE;
}

// Releases the threads waiting at this moment (all of them for a manual
// event, one for an auto event) and leaves the event reset. Waiters that
// test the state later would miss a plain set-then-reset, so the waits are
// released directly.
BOOL PulseEvent(HANDLE handle) {
  if (BOOL result; Kernel_NamedEventControl(handle, NamedEventOp::Pulse, &result)) return result;
  auto event = getEvent(handle);
  if (!event) return FALSE;
  {
    std::lock_guard<std::mutex> guard(Kernel_WaitLock());
    Kernel_ReleaseWaitersOf(event.get(), event->manual_reset);
    event->signaled = false;
  }
  Kernel_WaitNotify();
  return TRUE;
}

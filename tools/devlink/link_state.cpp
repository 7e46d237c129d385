// Opening and closing the link.
#include <cstdio>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "base/devdef/device_def.h"
#include "platform/kernel/named_objects.h"
#include "toolframe/nmp/nmp.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/devlink_internal.h"

// One process-wide link state, made on first use and shared by every function here.
DevLinkState& DevLink_State() {
  static DevLinkState state;
  return state;
}

// The name is formed and handed out even when the pipe or mutex fails; machine 101, kind 31 gives
// \PIPE\DMI101-31 and mutex SEM32_VEK_DMI101-31.
int Dev_to_MainWatchInit(int machine_id, int kind, char* out_name) {
  DevLinkState& s = DevLink_State();
  char name[kDevPipeNameSize] = {};
  std::snprintf(name, sizeof name, "%s%ld-%ld", "\\PIPE\\DMI", long(machine_id), long(kind));
  if (out_name) std::memcpy(out_name, name, sizeof name);
  std::lock_guard<std::mutex> hold(s.lock);
  std::memcpy(s.pipe_name, name, sizeof name);
  s.pipe = Nmp_MakePipe(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_WRITE_THROUGH, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE,
                        kDevStatusSize);
  if (s.pipe == INVALID_HANDLE_VALUE) DbgPrt_Printf("Dev_to_MainWatchInit  !Nmp_MakePipe\n");
  char mutex_name[kDevPipeNameSize + 8];
  std::snprintf(mutex_name, sizeof mutex_name, "%s%ld-%ld", "SEM32_VEK_DMI", long(machine_id), long(kind));
  // TRUE asks for initial ownership, so the calling thread holds the mutex until the watch takes
  // it.
  s.mutex = CreateMutexA(nullptr, TRUE, mutex_name);
  if (!s.mutex) DbgPrt_Printf("Dev_to_MainWatchInit  !CreateMutex szBuffer[%s]\n", mutex_name);
  return s.pipe != INVALID_HANDLE_VALUE && s.mutex ? 1 : 0;
}

// Init's answer is ignored, so orders work even without a status pipe; the definition buffer is
// zeroed first, and its byte 52 becomes the device byte.
int Dev_to_MainLink(int machine_id, int kind) {
  Dev_to_MainWatchInit(machine_id, kind, nullptr);
  unsigned char definition[kVekDeviceDefSize] = {};
  device_machine_read(machine_id, definition);
  DevLinkState& s = DevLink_State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.machine_id = machine_id;
  s.kind = kind;
  s.device_byte = definition[52];
  return 1;
}

// Handles are taken out and cleared under the lock, so a second close finds nothing; the waiting
// happens outside the lock.
void Dev_to_MainWatchClose() {
  DevLinkState& s = DevLink_State();
  HANDLE pipe, mutex, thread;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    pipe = s.pipe;
    mutex = s.mutex;
    thread = s.thread;
    s.pipe = INVALID_HANDLE_VALUE;
    s.mutex = 0;
    s.thread = 0;
  }
  // Closing the pipe fails the call the watch may still block in (a peer
  // that connected and went silent), so the join below is bounded.
  if (pipe != INVALID_HANDLE_VALUE) Nmp_Close(pipe);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  // The mutex goes last, after the watch thread that may hold it has ended.
  if (mutex) CloseHandle(mutex);
}

// The unlink needs the running watch and its pipe, so it must come before the close.
int Dev_to_MainClose(int machine_id, int kind) {
  Dev_to_MainWatchUnLink(machine_id, kind);
  Dev_to_MainWatchClose();
  DevLinkState& s = DevLink_State();
  // The atomics sit outside what the state's lock covers, so they are reset before taking it.
  s.running = false;
  s.target = 0;
  std::lock_guard<std::mutex> hold(s.lock);
  s.machine_id = 0;
  s.kind = 0;
  s.pipe_name[0] = '\0';
  s.device_byte = 0;
  return 1;
}

int DevLink_MachineId() {
  DevLinkState& s = DevLink_State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.machine_id;
}

const char* DevLink_StatusPipeName() {
  // The name changes only when the link opens or closes, on the thread
  // that owns the link.
  return DevLink_State().pipe_name;
}

bool DevLink_WatchRunning() { return DevLink_State().alive; }

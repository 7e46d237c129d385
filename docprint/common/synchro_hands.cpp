#include "docprint/common/synchro_hands.h"

#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"

namespace {

// The kernel's WaitForMultipleObjects refuses shared objects, so the event
// is waited on in slices and the further handles are looked at in between.
constexpr DWORD kSliceMs = 50;
constexpr size_t kPrefixMax = 100;

std::string objectName(const char* prefix, const char* base) {
  std::string name;
  if (prefix) {
    name.assign(prefix);
    if (name.size() > kPrefixMax) name.resize(kPrefixMax);
    for (char& c : name)
      if (c == '\\') c = '_';
  }
  return name + base;
}

// 1 when the event was set, 0 when a further handle ended first or the
// wait failed.
int waitEventOrFurther(HANDLE event, const HANDLE* further, int further_count) {
  for (;;) {
    const DWORD r = WaitForSingleObject(event, kSliceMs);
    if (r == WAIT_OBJECT_0) return 1;
    if (r != WAIT_TIMEOUT) return 0;
    for (int i = 0; further && i < further_count; ++i) {
      const DWORD f = WaitForSingleObject(further[i], 0);
      if (f == WAIT_OBJECT_0 || f == WAIT_ABANDONED || f == WAIT_FAILED) return 0;
    }
  }
}

// One side of the meeting: its own mutex keeps a second waiter (or
// signaller) out until this meeting is over.
int meet(const char* prefix, bool waiting, const HANDLE* further, int further_count) {
  const std::string mutex_name = objectName(prefix, waiting ? "ZEZ_SYNCHROHANDS_MTX1." : "ZEZ_SYNCHROHANDS_MTX2.");
  HANDLE mutex = CreateMutexA(nullptr, TRUE, mutex_name.c_str());
  if (!mutex) return 0;
  if (GetLastError() == ERROR_ALREADY_EXISTS) WaitForSingleObject(mutex, INFINITE);
  HANDLE evt1 = CreateEventA(nullptr, FALSE, FALSE, objectName(prefix, "ZEZ_SYNCHROHANDS_EVT1.").c_str());
  HANDLE evt2 = CreateEventA(nullptr, FALSE, FALSE, objectName(prefix, "ZEZ_SYNCHROHANDS_EVT2.").c_str());
  int result = 0;
  if (evt1 && evt2) {
    if (waiting) {
      result = waitEventOrFurther(evt1, further, further_count);
      SetEvent(evt2);
    } else {
      SetEvent(evt1);
      result = waitEventOrFurther(evt2, further, further_count);
    }
  }
  if (evt1) CloseHandle(evt1);
  if (evt2) CloseHandle(evt2);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return result;
}

}  // namespace

std::string SynchroHands_ProcessPrefix() { return std::to_string(GetCurrentProcessId()) + "."; }

int SynchroHands_Wait(const char* prefix, const HANDLE* further, int further_count) {
  return meet(prefix, true, further, further_count);
}

int SynchroHands_Signal(const char* prefix, const HANDLE* further, int further_count) {
  return meet(prefix, false, further, further_count);
}

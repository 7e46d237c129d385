// Time, the computer and the user, and the error mode.
#pragma once

#include "platform/kernel/scoped_fact.h"
#include "platform/kernel/win_types.h"

void Sleep(DWORD milliseconds);
// Monotonic milliseconds, wrapping at 32 bits.
DWORD GetTickCount();
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
// The host name before the first dot, upper-cased, at most 15 bytes.
BOOL GetComputerName(LPSTR buffer, DWORD* size);
// size in: the buffer; out: the count with the zero.
BOOL GetUserName(LPSTR buffer, DWORD* size);

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// The mode is kept only; the previous value is returned.
UINT SetErrorMode(UINT mode);

// Beeps make no sound of their own. A sink, when set, sees every beep (the
// display's bell, tests); null removes it. The log hook is the window
// layer's, set as it starts, which writes "Beep f d" to the UI event log and
// the trace; it sees every beep too, whatever the sink.
BOOL Beep(DWORD frequency, DWORD duration);
using BeepSink = void (*)(DWORD frequency, DWORD duration);
void Beep_SetSink(BeepSink sink);
void Beep_SetLogHook(BeepSink hook);

// The system version the suite sees: Windows NT (platform 2) 5.1, build
// 2600, no service pack. The suite's branches for older systems are never
// taken.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// False (ERROR_INSUFFICIENT_BUFFER) when the size field is too small.
BOOL GetVersionExA(OSVERSIONINFOA* info);
// Low byte major, next byte minor, high word the build (NT: top bit clear).
DWORD GetVersion();

// The computer as raster planning sizes its work. dwNumberOfProcessors counts
// the processors this process may run on (its affinity mask), not the
// machine's, so a program started under taskset plans for what it gets.
struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  uintptr_t dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;
void GetSystemInfo(SYSTEM_INFO* info);

// Chosen processor count for in-process tests, restored when it ends. The
// environment variable VEK_TEST_CPUS does the same for a real program run by
// an integration test; the scoped value wins over it.
class Kernel_ScopedProcessorCount : public Kernel_ScopedFact<DWORD> {
 public:
  explicit Kernel_ScopedProcessorCount(DWORD count);
};

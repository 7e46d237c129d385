/*
 * Holds the stage's process-wide state: the build it runs as, and one stop-flag session with the
 * machine id it reads. Wraps system calls for message boxes, version checks, named shared memory
 * and window styles, and turns their results into 0 or a negative code. DrvStop_Open must come
 * before DrvStop_SetId and DrvStop_Get count for anything, and DrvStop_Close ends the session that
 * DrvStop_Open began. The four style helpers share one path through ChangeLong and differ only in
 * style index, direction and error codes.
 */
#include "driver/printout/prn_util.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/os_version.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/system.h"
#include "platform/print/devmode.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"

namespace {

const DrvPrnVariant* g_variant = &kDrvPrnVariant;
bool g_stopOpen = false;
long g_stopId = 0;

}  // namespace

void DrvPrn_SetVariant(const DrvPrnVariant& variant) { g_variant = &variant; }
const DrvPrnVariant& DrvPrn_Variant() { return *g_variant; }
const char* DrvPrn_ProgramName() { return g_variant->documentBuild ? "drvvkprt" : "drvvkprn"; }

void DrvStop_Open() {
  // A second open keeps the session and machine id it already has.
  if (g_stopOpen) return;
  VekState_StopGetInit();
  g_stopOpen = true;
  g_stopId = 0;
}

void DrvStop_SetId(long machine_id) {
  if (g_stopOpen) g_stopId = machine_id;
}

int DrvStop_Get() {
  // An id of 0 or below means no machine is chosen yet, so the flag reads as not set.
  if (!g_stopOpen || g_stopId < 1) return 0;
  return VekState_StopGet(g_stopId) ? 1 : 0;
}

void DrvStop_Close() {
  // The state block's session is ended only if this module began it; the id is cleared either way.
  if (g_stopOpen) VekState_StopGetTerm();
  g_stopOpen = false;
  g_stopId = 0;
}

void DrvPrn_MessageBox(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf cuts on a byte: keep a whole last character.
  char cut[512];
  Prn_CopyText(cut, sizeof cut, text);
  MessageBoxA(0, cut, g_variant->caption, MB_ICONHAND | MB_SYSTEMMODAL);
}

int DrvPrn_IsNT5() {
  DWORD major = 0, platform = 0;
  // A failed version query answers 0, as an older system would.
  if (Os_GetVersion(&major, nullptr, nullptr, &platform, nullptr) != 0) return 0;
  return platform == VER_PLATFORM_WIN32_NT && major >= 5 ? 1 : 0;
}

void* VekShm_Open(const char* name, DWORD size, HANDLE* handle) {
  if (!name || !handle) return nullptr;
  *handle = 0;
  HANDLE mapping;
  if (size > 0) {
    // A name already in use still yields a handle and sets ERROR_ALREADY_EXISTS, so the error is
    // cleared first and an existing mapping is refused.
    SetLastError(0);
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    if (!mapping) return nullptr;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(mapping);
      return nullptr;
    }
  } else {
    mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (!mapping) return nullptr;
  }
  // A length of 0 maps the whole object, so size 0 opens whatever size its creator chose.
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    CloseHandle(mapping);
    return nullptr;
  }
  *handle = mapping;
  return view;
}

int VekShm_Close(void* view, HANDLE handle) {
  if (!view || !handle) return 0;
  BOOL unmapped = UnmapViewOfFile(view);
  CloseHandle(handle);
  return unmapped ? 1 : 0;
}

namespace {

int ChangeLong(HWND window, int index, LONG add, LONG remove, int refresh, int bad_window, int failed) {
  if (!IsWindow(window)) return bad_window;
  LONG old = GetWindowLongA(window, index);
  // Example: old 0x10, add 0x04, remove 0x10 gives 0x04; remove wins where a bit is in both.
  LONG now = (old | add) & ~remove;
  SetLastError(0);
  // SetWindowLongA returns the old value, which may be 0, so only 0 together with a nonzero last
  // error counts as failure.
  if (SetWindowLongA(window, index, now) == 0 && GetLastError() != 0) return failed;
  if (refresh && VekWnd_ApplyFrameChange(window) != 0) return failed;
  return 0;
}

}  // namespace

int VekWnd_AddExStyle(HWND window, LONG bits, int refresh) {
  return ChangeLong(window, GWL_EXSTYLE, bits, 0, refresh, -9516, -9517);
}
int VekWnd_RemoveExStyle(HWND window, LONG bits, int refresh) {
  return ChangeLong(window, GWL_EXSTYLE, 0, bits, refresh, -9518, -9519);
}
int VekWnd_AddStyle(HWND window, LONG bits, int refresh) {
  return ChangeLong(window, GWL_STYLE, bits, 0, refresh, -9466, -9467);
}
int VekWnd_RemoveStyle(HWND window, LONG bits, int refresh) {
  return ChangeLong(window, GWL_STYLE, 0, bits, refresh, -9468, -9469);
}

int VekWnd_ApplyFrameChange(HWND window) {
  // SWP_FRAMECHANGED makes a style change take effect without moving, sizing or reordering the
  // window.
  return SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED) ? 0
                                                                                                          : -9477;
}

int VekWnd_SetTopmost(HWND window, int topmost) {
  return SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)
             ? 0
             : -9388;
}

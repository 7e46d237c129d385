/*
 * Sets window class icons from a resource library that the first call loads into a handle shared
 * by the whole process under a mutex; the handle stays until ResDll_Free releases it and clears
 * it, so a later call loads the library again.
 */
#include "tools/controls/res_dll.h"

#include <mutex>

#include "platform/kernel/modules.h"
#include "toolframe/wnd_misc.h"

namespace {

std::mutex g_lock;
HMODULE g_library = 0;

}  // namespace

int ResDll_SetClassIcon(HWND hwnd, int icon_id) {
  HMODULE library = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_library) g_library = LoadLibraryA(kResDllName);
    library = g_library;
  }
  if (!library) return 0;
  return Wnd_SetClassIcon(hwnd, library, icon_id);
}

int ResDll_SetToolIcon(HWND hwnd) { return ResDll_SetClassIcon(hwnd, kResDllToolIcon); }

void ResDll_Free() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_library) FreeLibrary(g_library);
  g_library = 0;
}

void ResDll_Release() { ResDll_Free(); }

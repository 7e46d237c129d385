// The list of top-level windows and cascading a chosen few of them.
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/user/window.h"
#include "spooler/vek_str.h"
#include "spooler/wndhelp/wndhelp.h"

namespace {

// Appends each handle and returns TRUE, so EnumWindows visits every top-level window.
BOOL Collect(HWND window, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopWindows() {
  std::vector<HWND> windows;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace

HGLOBAL VekWnd_EnumTopWindows() {
  std::vector<HWND> windows = TopWindows();
  // VekWndList declares one slot, so an empty list still gets a block of offset + 1 * sizeof(HWND)
  // bytes, with count 0.
  size_t slots = windows.empty() ? 1 : windows.size();
  HGLOBAL block = GlobalAlloc(GPTR, offsetof(VekWndList, windows) + slots * sizeof(HWND));
  if (!block) return nullptr;
  auto* list = static_cast<VekWndList*>(block);
  list->count = static_cast<LONG>(windows.size());
  if (!windows.empty()) std::memcpy(list->windows, windows.data(), windows.size() * sizeof(HWND));
  return block;
}

int VekWnd_ListTopWindows(long* count, HWND** windows) {
  // Both outputs must be given; once they are, they are cleared first, so every later failure
  // leaves count 0 and a null array.
  if (!count || !windows) return -9430;
  *count = 0;
  *windows = nullptr;
  HGLOBAL block = VekWnd_EnumTopWindows();
  if (!block) return -9430;
  const auto* list = static_cast<const VekWndList*>(block);
  long n = list->count;
  HWND* array = nullptr;
  // With no windows no array is made, and the caller gets null with a count of 0.
  if (n > 0) {
    array = static_cast<HWND*>(GlobalAlloc(GMEM_FIXED, static_cast<size_t>(n) * sizeof(HWND)));
    if (!array) {
      GlobalFree(block);
      return -9430;
    }
    std::memcpy(array, list->windows, static_cast<size_t>(n) * sizeof(HWND));
  }
  // The VekWndList block is freed on each path; only the copied array goes to the caller.
  GlobalFree(block);
  *count = n;
  *windows = array;
  return 0;
}

int VekWnd_CascadeByTitle(HWND parent, const RECT* rect, const char* title_part) {
  long count = 0;
  HWND* windows = nullptr;
  // A list failure (-9430) is passed back unchanged, and nothing is cascaded.
  if (int rc = VekWnd_ListTopWindows(&count, &windows)) return rc;
  std::vector<HWND> kept;
  for (long i = 0; i < count; ++i) {
    HWND w = windows[i];
    if (!IsWindowEnabled(w)) continue;
    if (title_part && *title_part) {
      // GetWindowTextA stores at most 254 bytes plus the zero here, so a longer title is matched
      // on that prefix only.
      char title[255] = {};
      GetWindowTextA(w, title, sizeof title);
      if (!VekStr_Contains(title, title_part)) continue;
    }
    kept.push_back(w);
  }
  // Freed before cascading; kept holds its own copies of the handles.
  if (windows) GlobalFree(windows);
  // CascadeWindows is not called at all when no window is kept.
  if (!kept.empty()) CascadeWindows(parent, 0, rect, static_cast<UINT>(kept.size()), kept.data());
  return 0;
}

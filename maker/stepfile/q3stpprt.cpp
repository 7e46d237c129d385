/*
 * Implements the Q3STPPRT.DLL entries on top of the SFC reader and renderer. stp_Load reads a file
 * into an SfcDrawing and files it under a fresh number in a table guarded by one mutex, and the
 * other handle entries look that number up. VekStp_Register exports all five entries by name into
 * the kernel's module table. Each entry records a refusal in a thread-local string and, when a
 * trace listener is present, on the debug trace; a successful call clears that string. stp_Draw
 * works on a shared_ptr copied out of the table, so drawing runs without the lock held.
 */
#include "maker/stepfile/q3stpprt.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "maker/stepfile/sfc_drawing.h"
#include "maker/stepfile/sfc_render.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/trace_pipe.h"

namespace {

// Kept per thread, so VekStp_LastError on one thread never shows another thread's refusal.
thread_local std::string t_last_error;

// Loaded drawings by handle. A drawing is shared while drawn, so a Free from
// another thread during a Draw leaves the drawing alive until it ends.
std::mutex g_lock;
std::map<STPHANDLE, std::shared_ptr<const SfcDrawing>> g_drawings;
// The next number to hand out; it is guarded by g_lock together with g_drawings.
STPHANDLE g_next = 1;

void Refuse(const char* path, const std::string& why) {
  t_last_error = why;
  // The trace line is only built when a listener is present.
  if (!Kernel_TraceListening()) return;
  const std::string line = std::string("Q3STPPRT: ") + (path ? path : "") + ": " + why + "\n";
  Kernel_TraceSend(line.c_str());
}

// Copies the shared pointer while the lock is held, so the caller keeps the drawing alive after
// the lock is released, even if stp_Free then erases the entry.
std::shared_ptr<const SfcDrawing> Find(STPHANDLE handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  const auto it = g_drawings.find(handle);
  return it == g_drawings.end() ? nullptr : it->second;
}

// The entries have different signatures, so a caller must cast the FARPROC back to the exact one
// before calling it.
template <typename F>
FARPROC Proc(F f) {
  return reinterpret_cast<FARPROC>(f);
}

}  // namespace

STPHANDLE stp_Load(const char* path) {
  std::string bytes, error;
  auto drawing = std::make_shared<SfcDrawing>();
  // The file is read and parsed before the lock is taken, so a slow load does not block the other
  // entries.
  if (!Sfc_LoadFile(path, &bytes, &error) || !Sfc_Read(bytes, drawing.get(), &error)) {
    Refuse(path, error);
    return 0;
  }
  t_last_error.clear();
  std::lock_guard<std::mutex> guard(g_lock);
  // Handles are not reused while the counter lasts; 0 is never one.
  while (g_next == 0 || g_drawings.count(g_next) != 0) ++g_next;
  // After the counter wraps to 0, the loop above steps past 0 and past any number still in the
  // table before one is taken.
  const STPHANDLE handle = g_next++;
  g_drawings.emplace(handle, std::move(drawing));
  return handle;
}

int stp_GetPaperSize(STPHANDLE handle, double* width, double* height) {
  const auto drawing = Find(handle);
  if (drawing == nullptr || width == nullptr || height == nullptr) {
    Refuse(nullptr, "no such drawing, or no place for the size");
    return -1;
  }
  *width = drawing->paperWidth;
  *height = drawing->paperHeight;
  t_last_error.clear();
  return 0;
}

int stp_Draw(STPHANDLE handle, HDC dc, int angle, double cornerX, double cornerY, double unitX, double unitY,
             double scale, COLORREF key, COLORREF background) {
  const auto drawing = Find(handle);
  // GetMapMode returning 0 is taken to mean that dc is not a usable device context.
  if (drawing == nullptr || GetMapMode(dc) == 0) {
    Refuse(nullptr, "no such drawing or device context");
    return -1;
  }
  SfcPlacement placement;
  placement.angleDeg = angle;
  placement.cornerX = cornerX;
  placement.cornerY = cornerY;
  placement.unitX = unitX;
  placement.unitY = unitY;
  placement.scale = scale;
  placement.key = key;
  placement.background = background;
  std::string error;
  if (!Sfc_Draw(dc, *drawing, placement, &error)) {
    Refuse(nullptr, error);
    return -2;
  }
  t_last_error.clear();
  return 0;
}

int stp_Free(STPHANDLE handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  // erase returns the number of entries removed. A Draw that is still running keeps its own
  // pointer, so the drawing lives on until that Draw ends.
  return g_drawings.erase(handle) == 1 ? 0 : -1;
}

int stp_GetPaperSizeFast(const char* path, double* width, double* height) {
  std::string bytes, error;
  double w = 0, h = 0;
  if (width == nullptr || height == nullptr) {
    Refuse(path, "no place for the size");
    return -1;
  }
  // Sfc_ReadPaper checks only the framing and the sheet feature, so the other features of the file
  // are not validated here.
  if (!Sfc_LoadFile(path, &bytes, &error) || !Sfc_ReadPaper(bytes, &w, &h, &error)) {
    Refuse(path, error);
    return -1;
  }
  *width = w;
  *height = h;
  t_last_error.clear();
  return 0;
}

std::string VekStp_LastError() { return t_last_error; }

HMODULE VekStp_Register() {
  const HMODULE module = Kernel_AddBuiltinModule(kStpModuleName);
  if (module == 0) return 0;
  // These strings are the names callers pass to GetProcAddress, and they match the declarations in
  // the header.
  const std::pair<const char*, FARPROC> entries[] = {
      {"stp_Load", Proc(&stp_Load)},
      {"stp_GetPaperSize", Proc(&stp_GetPaperSize)},
      {"stp_Draw", Proc(&stp_Draw)},
      {"stp_Free", Proc(&stp_Free)},
      {"stp_GetPaperSizeFast", Proc(&stp_GetPaperSizeFast)},
  };
  for (const auto& [name, proc] : entries) Kernel_AddModuleProc(module, name, proc);
  return module;
}

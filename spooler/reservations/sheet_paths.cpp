// Names of received sheets: a new base in the spool folder and the names of
// a sheet's images.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/kernel/crt.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "spooler/reservations/queue_internal.h"
#include "platform/kernel/path_split.h"
#include "toolframe/printsheet/fixed_text.h"

std::string Queue_BaseOf(const char* path) {
  PathParts parts = Path_Split(path ? path : "");
  return parts.drive + parts.dir + parts.name;
}

namespace {

// A 32-bit generator per thread: the reception and tools may draw at once.
uint32_t draw() {
  static thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<uint32_t>(generator());
}

constexpr int kAttempts = 1000;
constexpr size_t kDrawingPathSize = sizeof(VekSheetRecord::drawing_path);

void withExtension(const char* path, const char* prefix, long n, char* out) {
  const std::string base = Queue_BaseOf(path);
  std::snprintf(out, 260, "%s%s%lX", base.c_str(), prefix, n);
}

}  // namespace

namespace {

enum class Claim { kMade, kTaken, kFailed };

// Draws bases until one is free. make(drawing path) creates the drawing
// exclusively, so the name is this caller's even when another thread or
// process draws the same number at the same moment; unmake() gives it back
// (closes what make kept open) before it is deleted.
template <class Make, class Unmake>
int claimBase(char* drawing_path, char* ps_path, Make make, Unmake unmake) {
  if (!drawing_path || !ps_path) return 0;
  drawing_path[0] = ps_path[0] = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const unsigned long number = draw();
    char path[300];
    const int n = std::snprintf(path, sizeof path, "%s\\%lX%s", VekQueue_SpoolDir(), number, ".001");
    // The record's field holds the name with its zero.
    if (n < 0 || static_cast<size_t>(n) >= kDrawingPathSize) return 0;
    const Claim claim = make(path);
    if (claim == Claim::kTaken) continue;
    if (claim == Claim::kFailed) return 0;
    char ps[300];
    std::snprintf(ps, sizeof ps, "%s\\%lX%s", VekQueue_SpoolDir(), number, ".PS");
    if (GetFileAttributes(ps) != INVALID_FILE_ATTRIBUTES) {  // a base in use by a leftover print sheet
      unmake();
      DeleteFile(path);
      continue;
    }
    std::strcpy(drawing_path, path);
    std::strcpy(ps_path, ps);
    return 1;
  }
  return 0;
}

}  // namespace

int VekQueue_NewSheetPaths(char* drawing_path, char* ps_path) {
  auto make = [](const char* path) {
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return Claim::kMade;
    }
    return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS ? Claim::kTaken
                                                                                          : Claim::kFailed;
  };
  return claimBase(drawing_path, ps_path, make, [] {});
}

FILE* Queue_NewSheetFile(char* drawing_path, char* ps_path) {
  FILE* file = nullptr;
  auto make = [&file](const char* path) {
    file = crt_fopen(path, "wbx");
    if (file) return Claim::kMade;
    // A name there already (a read-only one is refused before the create).
    return errno == EEXIST || GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ? Claim::kTaken : Claim::kFailed;
  };
  auto unmake = [&file] {
    std::fclose(file);
    file = nullptr;
  };
  return claimBase(drawing_path, ps_path, make, unmake) ? file : nullptr;
}

void VekQueue_BitmapName(const char* path, long n, char* out) { withExtension(path, ".B", n, out); }

void VekQueue_ExiName(const char* path, long n, char* out) { withExtension(path, ".E", n, out); }

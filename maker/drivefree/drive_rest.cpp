/*
 * Reports the total and free megabytes of a computer's spool drive. A per-index override map,
 * guarded by a mutex, is consulted first. Otherwise index 0 or this computer's net id is measured
 * with GetDiskFreeSpaceEx on the spool folder, and any other index gets the largest long value.
 * Every non-null out pointer is written, even on failure.
 */
#include "maker/drivefree/drive_rest.h"

#include <map>
#include <mutex>

#include "maker/settings/settings.h"
#include "platform/kernel/files.h"

namespace {

constexpr long kUnknownRoom = 2147483647;

std::mutex g_override_lock;
std::map<int, long>& Overrides() {
  static std::map<int, long> overrides;
  return overrides;
}

bool IsThisComputer(int index) {
  if (index == 0) return true;
  USHORT own = 0;
  // A net id of 0 never matches, so when no net id is set only index 0 names this computer.
  return VekIni_SovGetNetID(&own) && own != 0 && own == index;
}

}  // namespace

void VekApCal_SetDriveRestForTests(int index, long free_megabytes) {
  std::lock_guard<std::mutex> hold(g_override_lock);
  if (free_megabytes < 0)
    Overrides().erase(index);
  else
    Overrides()[index] = free_megabytes;
}

int VekApCal_DriveRest_Rep(int mode, int index, int items, long* out_total, long* out_free, long* out_third) {
  (void)mode;
  (void)items;
  long total = 0, room = 0;
  int result = 0;
  {
    std::lock_guard<std::mutex> hold(g_override_lock);
    auto found = Overrides().find(index);
    if (found != Overrides().end()) {
      total = room = found->second;
      // Marking the index -2 skips the measuring branch, and the lock is released before any disk
      // access.
      index = -2;  // answered
    }
  }
  if (index != -2) {
    if (!IsThisComputer(index)) {
      total = room = kUnknownRoom;
    } else {
      char spool[MAX_PATH];
      ULARGE_INTEGER caller{}, all{}, all_free{};
      if (VekIni_GetSpoolDir(0, spool) && GetDiskFreeSpaceEx(spool, &caller, &all, &all_free)) {
        auto megabytes = [](unsigned long long bytes) {
          // Shifting by 20 divides by 1048576 and rounds down; for example, 5000000000 bytes give
          // 4768, and anything above the long maximum is clamped to it.
          unsigned long long mb = bytes >> 20;
          return static_cast<long>(mb > static_cast<unsigned long long>(kUnknownRoom) ? kUnknownRoom : mb);
        };
        total = megabytes(all.QuadPart);
        room = megabytes(caller.QuadPart);
      } else {
        result = -1;
      }
    }
  }
  if (out_total) *out_total = total;
  if (out_free) *out_free = room;
  if (out_third) *out_third = 0;
  return result;
}

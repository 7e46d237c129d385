// The last machine's device record, kept so that a dialog refilling its
// controls does not read the machine files every time.
#include <cstring>
#include <mutex>

#include "base/devdef/device_def.h"
#include "spooler/machine/machine.h"

namespace {
std::mutex g_lock;
long g_cached_mid = 0;
bool g_cached = false;
unsigned char g_def[kVekDeviceDefSize];
}  // namespace

int device_cache_read(long machine_id, void* out_def) {
  if (!out_def) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_cached || g_cached_mid != machine_id) {
    unsigned char def[kVekDeviceDefSize];
    if (!device_machine_read(static_cast<int>(machine_id), def)) return 0;
    std::memcpy(g_def, def, sizeof def);
    g_cached_mid = machine_id;
    g_cached = true;
  }
  std::memcpy(out_def, g_def, sizeof g_def);
  return 1;
}

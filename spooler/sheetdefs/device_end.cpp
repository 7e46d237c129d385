/*
 * Forwards the spooler's end-of-job status and the device end order to the device link layer, and
 * supplies a device-stop hook that does nothing.
 */
#include "spooler/sheetdefs/device_end.h"

#include <cstring>

#include "tools/devlink/devlink.h"

void VekSpool_PostEndStatus(HWND window, int value) {
  DevStatus_PostJobEnd(window, static_cast<int16_t>(value));
}

int DevMain_SendEnd(HWND window) {
  int machine_id = DevLink_MachineId();
  // With no linked machine there is nowhere to send, so the result is 1 and no order is built.
  if (machine_id == 0) return 1;
  DevOrder order;
  std::memset(&order, 0, sizeof order);
  order.head.kind = kDevOrderEnd;
  std::strncpy(order.head.status_pipe, DevLink_StatusPipeName(), kDevPipeNameSize - 1);
  return Main2DevOrder(window, machine_id, &order) ? 0 : 1;
}

int VekSpool_StopDeviceHook(HWND window, const VekSheetRecord* record) {
  (void)window;
  (void)record;
  return 0;
}

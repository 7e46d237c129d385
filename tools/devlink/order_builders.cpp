// The order builders: each fills one DevOrder, exchanges it, and answers the
// reply word or kDevOrderFailed.
#include <cstdio>
#include <cstring>

#include "drawlib/pen_attr.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/devlink_internal.h"

namespace {

// The pen setting of this holder kind carries the reading mode.
constexpr int kReadModePenKind = 13;

struct LinkView {
  int machine_id;
  uint8_t device_byte;
};

// A new order of the kind, carrying the status pipe name of the link.
LinkView Begin(DevOrder* order, int16_t kind) {
  std::memset(order, 0, sizeof *order);
  order->head.kind = kind;
  DevLinkState& s = DevLink_State();
  std::lock_guard<std::mutex> hold(s.lock);
  std::memcpy(order->head.status_pipe, s.pipe_name, kDevPipeNameSize);
  return {s.machine_id, s.device_byte};
}

// Copies a path into its field; false when it does not fit with its zero.
bool PutPath(char* field, size_t size, const char* path) {
  if (!path) return false;
  size_t length = std::strlen(path);
  if (length >= size) return false;
  std::memcpy(field, path, length + 1);
  return true;
}

void PutPort(DevOrderPort* out, int machine_id, const DevPortInfo& port) {
  out->port_kind = port.kind;
  out->port_number = port.number;
  out->machine_id = machine_id;
  out->if_value = port.if_value;
  std::memcpy(out->if_bytes, port.if_bytes, 4);
}

// Sends an order whose reply is not used: 0 once answered.
uint16_t SendPlain(HWND window, int16_t kind) {
  DevOrder order;
  LinkView link = Begin(&order, kind);
  return Main2DevOrder(window, link.machine_id, &order) ? 0 : kDevOrderFailed;
}

uint16_t SendManual(HWND window, DevOrder* order, int machine_id) {
  if (!Main2DevOrder(window, machine_id, order)) return kDevOrderFailed;
  return static_cast<uint16_t>(order->manual.reply);
}

}  // namespace

uint16_t DevOrder_PrintJob(HWND window, const char* sheet_path, const char* drawing_path, int unused,
                           int flag) {
  (void)unused;
  DevOrder order;
  LinkView link = Begin(&order, kDevOrderPrintJob);
  DevPortInfo port;
  uint16_t answer = kDevOrderFailed;
  // A path that does not fit would reach the device cut off: nothing is sent.
  if (PutPath(order.print.sheet_path, kDevPathSize, sheet_path) &&
      PutPath(order.print.drawing_path, kDevPathSize, drawing_path) &&
      DevLink_LookUpPort(window, link.machine_id, &port)) {
    order.print.device_byte = link.device_byte;
    order.print.port_kind = port.kind;
    order.print.port_number = port.number;
    order.print.machine_id = link.machine_id;
    order.print.if_value = port.if_value;
    std::memcpy(order.print.if_bytes, port.if_bytes, 4);
    order.print.window = static_cast<uint32_t>(window);
    order.print.one = 1;
    order.print.flag = static_cast<uint8_t>(flag);
    if (Main2DevOrder(window, link.machine_id, &order)) answer = static_cast<uint16_t>(order.print.reply);
  }
  // No job runs whose end the device would report: the window gets the end
  // of a failed job now instead of waiting for ever.
  if (answer != 0) Dev_to_MainPostEnd(window);
  return answer;
}

uint16_t DevOrder_CoordReadBegin(HWND window, const VekSheetRecord* record) {
  DevOrder order;
  LinkView link = Begin(&order, kDevOrderCoordBegin);
  int mode = 1, slot = 0;
  if (!record || !VekDev_FindSheetPen(record, kReadModePenKind, &mode, &slot)) mode = 1;
  DevPortInfo port;
  if (!DevLink_LookUpPort(window, link.machine_id, &port)) return kDevOrderFailed;
  PutPort(&order.coord.port, link.machine_id, port);
  order.coord.mode = static_cast<int16_t>(mode);
  if (!Main2DevOrder(window, link.machine_id, &order)) return kDevOrderFailed;
  return static_cast<uint16_t>(order.coord.reply);
}

uint16_t DevOrder_CoordReadNext(HWND window) { return SendPlain(window, kDevOrderCoordNext); }

uint16_t DevOrder_CoordReadEnd(HWND window) { return SendPlain(window, kDevOrderCoordEnd); }

uint16_t DevOrder_ManualOpen(HWND window, const VekPrintCondition* condition) {
  DevOrder order;
  LinkView link = Begin(&order, kDevOrderManualBegin);
  char folder[MAX_PATH] = {};
  VekIni_GetSpoolDir(link.machine_id, folder);
  char path[MAX_PATH + 16];
  std::snprintf(path, sizeof path, "%s\\MANUAL.PS", folder);
  DevPortInfo port;
  if (!condition || !PutPath(order.manual_begin.path, kDevManualPathSize, path) ||
      !DevLink_LookUpPort(window, link.machine_id, &port))
    return kDevOrderFailed;
  PutPort(&order.manual_begin.port, link.machine_id, port);
  if (!VekPrn_MakePrintSheet(path, condition)) return kDevOrderFailed;
  DevLinkState& s = DevLink_State();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.manual_path = path;
  }
  uint16_t reply = kDevOrderFailed;
  if (Main2DevOrder(window, link.machine_id, &order)) {
    reply = static_cast<uint16_t>(order.manual_begin.reply);
    if (reply == 0) return 0;
  }
  // Manual operation never began (undelivered, or refused by the device):
  // no close follows, so its condition file goes now.
  DeleteFile(path);
  std::lock_guard<std::mutex> hold(s.lock);
  s.manual_path.clear();
  return reply;
}

uint16_t DevOrder_ManualMove(HWND window, double x, double y) {
  DevOrder order;
  LinkView link = Begin(&order, kDevOrderManual);
  order.manual.sub_command = kDevManualMove;
  std::memcpy(order.bytes + 1026, &x, sizeof x);
  std::memcpy(order.bytes + 1034, &y, sizeof y);
  return SendManual(window, &order, link.machine_id);
}

uint16_t DevOrder_ManualSwitch(HWND window, int flag) {
  DevOrder order;
  LinkView link = Begin(&order, kDevOrderManual);
  order.manual.sub_command = kDevManualLimitSwitch;
  order.manual.argument[0] = static_cast<uint8_t>(flag);
  return SendManual(window, &order, link.machine_id);
}

uint16_t DevOrder_ManualClose(HWND window) {
  uint16_t answer = SendPlain(window, kDevOrderManualEnd);
  DevLinkState& s = DevLink_State();
  std::string path;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    path.swap(s.manual_path);
  }
  if (!path.empty()) DeleteFile(path.c_str());
  return answer;
}

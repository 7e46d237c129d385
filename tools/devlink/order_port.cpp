// Where the device sits: the port lookup before the orders that carry it.
#include <cstring>
#include <mutex>

#include "maker/ports/sov_ports.h"
#include "maker/settings/settings.h"
#include "toolframe/msg_box.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/devlink_internal.h"

namespace {

std::mutex answer_lock;
std::function<int(int, int)> port_answer;

int PortCode(int machine_id, int netid) {
  {
    std::lock_guard<std::mutex> hold(answer_lock);
    if (port_answer) return port_answer(machine_id, netid);
  }
  return SovGetWhereVEKDevice(machine_id, netid);
}

}  // namespace

void DevLink_SetPortAnswer(std::function<int(int, int)> answer) {
  std::lock_guard<std::mutex> hold(answer_lock);
  port_answer = std::move(answer);
}

bool DevLink_LookUpPort(HWND window, int machine_id, DevPortInfo* port) {
  USHORT netid = 0;
  VekIni_SovGetNetID(&netid);
  int code = static_cast<int16_t>(PortCode(machine_id, netid));
  unsigned char record[kSovIfRecordSize] = {};
  // Code 0 means the device is not attached to this computer: there is no
  // port to name (the number "less one" of an earlier port would wrap).
  if (code == 0 || SovGetLocalIFDevice(2, code, kSovIfRecordSize, record) != 0) {
    Msg_PrintError(window, "ポート設定に登録されていません");
    return false;
  }
  DevPortInfo found;
  found.kind = code < 0 ? 2 : 1;
  found.number = static_cast<uint8_t>(code < 0 ? -code - 1 : code - 1);
  std::memcpy(&found.if_value, record + 22, 4);
  int16_t line;
  std::memcpy(&line, record + 34, 2);
  found.if_bytes[0] = record[27];
  found.if_bytes[1] = record[26];
  found.if_bytes[2] = record[32];
  found.if_bytes[3] = static_cast<uint8_t>(line == 1 ? 2 : line == 2 ? 1 : line);
  DevLinkState& s = DevLink_State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.port = found;
  *port = found;
  return true;
}

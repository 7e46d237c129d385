#include "exprn/manual_orders.h"

#include <cstddef>
#include <cstring>

#include "platform/kernel/text.h"
#include "tools/devlink/devlink.h"

namespace {

constexpr int16_t kTextElementA = 7;
constexpr int16_t kTextElementB = 8;

// A manual order with the sub-code, and the link's status pipe name with
// its NUL; every other byte 0.
void Begin(DevOrder* order, int16_t sub_command) {
  std::memset(order, 0, sizeof *order);
  order->head.kind = kDevOrderManual;
  const char* pipe = DevLink_StatusPipeName();
  size_t length = pipe ? std::strlen(pipe) : 0;
  if (length >= sizeof order->head.status_pipe) length = sizeof order->head.status_pipe - 1;
  if (length) std::memcpy(order->head.status_pipe, pipe, length);
  order->manual.sub_command = sub_command;
}

uint16_t Send(HWND window, DevOrder* order) {
  const int machine_id = DevLink_MachineId();
  // Without a link there is no machine to send to, and no status pipe the
  // device would accept.
  if (machine_id == 0) return kDevOrderFailed;
  if (!Main2DevOrder(window, machine_id, order)) return kDevOrderFailed;
  return static_cast<uint16_t>(order->manual.reply);
}

}  // namespace

int ManualText_Length(const char* text) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  int end = 0;
  while (end < kManualTextRoom && bytes[end] != 0) {
    const int step = Kernel_IsLeadByte(bytes[end]) ? 2 : 1;
    // A double-byte character that would not fit whole, or whose trail byte
    // is the NUL, is left out.
    if (end + step > kManualTextRoom || (step == 2 && bytes[end + 1] == 0)) break;
    end += step;
  }
  return end;
}

uint16_t DevOrder_SendManualPen(HWND window, uint16_t stocker) {
  DevOrder order;
  Begin(&order, kDevManualPen);
  std::memcpy(order.manual.argument, &stocker, sizeof stocker);
  return Send(window, &order);
}

uint16_t DevOrder_SendManualDraw(HWND window, const void* element, const void* attributes, const char* text) {
  DevOrder order;
  Begin(&order, kDevManualElement);
  if (element) std::memcpy(order.manual.element, element, kManualElementSize);
  if (attributes) std::memcpy(order.manual.params, attributes, kManualAttrSize);
  if (text) {
    int16_t kind = 0;
    std::memcpy(&kind, order.manual.element, sizeof kind);
    if (kind == kTextElementA || kind == kTextElementB) {
      // The text with its NUL: at 1668 when it fills all 80 bytes. A buffer
      // without a NUL is never read past its 81 bytes.
      const int length = ManualText_Length(text);
      std::memcpy(order.manual.extra, text, size_t(length));
      order.bytes[offsetof(DevOrderManual, extra) + size_t(length)] = 0;
    } else {
      std::memcpy(order.manual.extra, text, kManualTextRoom);
      order.manual.extra_flag = static_cast<uint8_t>(text[kManualTextRoom]);
    }
  }
  return Send(window, &order);
}

uint16_t DevOrder_SendManualExec(HWND window, int value) {
  (void)value;
  DevOrder order;
  Begin(&order, kDevManualExecute);
  return Send(window, &order);
}

uint16_t DevOrder_ManualPen(HWND window, uint16_t stocker) { return DevOrder_SendManualPen(window, stocker); }

uint16_t DevOrder_ManualDraw(HWND window, const void* element, const void* attributes, const char* text) {
  return DevOrder_SendManualDraw(window, element, attributes, text);
}

uint16_t DevOrder_ManualExec(HWND window, int value) { return DevOrder_SendManualExec(window, value); }

// The two records of the device link: the 2048-byte order a requester
// writes into "\PIPE\MD<mid>" (the answer comes back in the same block), and
// the 646-byte status message the device main program writes into the
// requester's "\PIPE\DMI<mid>-<kind>".
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

constexpr int kDevOrderSize = 2048;
constexpr int kDevStatusSize = 646;
constexpr int kDevPipeNameSize = 60;
constexpr int kDevPathSize = 260;
constexpr int kDevManualPathSize = 81;  // room before the reply at 157

enum DevOrderKind : int16_t {
  kDevOrderPrintJob = 1,
  kDevOrderCoordBegin = 2,
  kDevOrderCoordEnd = 3,
  kDevOrderManualBegin = 4,
  kDevOrderManual = 5,
  kDevOrderManualEnd = 6,
  kDevOrderCoordNext = 11,
  kDevOrderEnd = 255,
};

// Sub-commands of kind 5.
enum DevManualCommand : int16_t {
  kDevManualPen = 1,
  kDevManualElement = 2,
  kDevManualMove = 3,
  kDevManualExecute = 4,
  kDevManualLimitSwitch = 5,
};

struct DevOrderHead {
  int16_t kind;                      // 0
  char status_pipe[kDevPipeNameSize];  // 2  where the device main program reports
};
static_assert(sizeof(DevOrderHead) == 62);

// Where the device sits, as the port lookup found it (kinds 2 and 4 at 62).
struct DevOrderPort {
  uint8_t port_kind;       // 1 local, 2 the other kind
  uint8_t port_number;
  int32_t machine_id;
  int32_t if_value;        // interface record i32 at 22
  uint8_t if_bytes[4];     // record bytes 27, 26, 32, and the i16 at 34 with 1 and 2 swapped
};
static_assert(sizeof(DevOrderPort) == 14);

struct DevOrderPrintJob {          // kind 1
  DevOrderHead head;
  uint8_t device_byte;             // 62  byte 52 of the device definition
  uint8_t port_kind;               // 63
  uint8_t port_number;             // 64
  int32_t machine_id;              // 65
  int32_t if_value;                // 69
  uint8_t if_bytes[4];             // 73
  char sheet_path[kDevPathSize];   // 77  print-sheet file
  char drawing_path[kDevPathSize]; // 337
  uint32_t window;                 // 597 the requester's window
  uint8_t one;                     // 601 always 1
  uint8_t flag;                    // 602 the caller's flag
  int16_t reply;                   // 603
  uint8_t rest[kDevOrderSize - 605];
};

struct DevOrderCoordBegin {        // kind 2
  DevOrderHead head;
  DevOrderPort port;               // 62
  int16_t mode;                    // 76 reading mode
  int16_t reply;                   // 78
  uint8_t rest[kDevOrderSize - 80];
};

struct DevOrderManualBegin {       // kind 4
  DevOrderHead head;
  DevOrderPort port;               // 62
  char path[kDevManualPathSize];   // 76 the manual print condition
  int16_t reply;                   // 157
  uint8_t rest[kDevOrderSize - 159];
};

struct DevOrderManual {            // kind 5
  DevOrderHead head;
  int16_t sub_command;             // 62
  int16_t reply;                   // 64
  uint8_t unused66[960];
  // 1026: the argument of sub-commands 1 (u16 pen), 3 (f64 x at 1026 and y
  // at 1034, across the element's first bytes) and 5 (u8 switch).
  uint8_t argument[4];             // 1026
  uint8_t element[512];            // 1030 the element's data record (first u16: its type)
  int32_t params[11];              // 1542
  int16_t param16;                 // 1586
  char extra[80];                  // 1588 the text of text elements (7, 8)
  uint8_t extra_flag;              // 1668
  uint8_t rest[kDevOrderSize - 1669];
};

union DevOrder {
  DevOrderHead head;
  DevOrderPrintJob print;
  DevOrderCoordBegin coord;
  DevOrderManualBegin manual_begin;
  DevOrderManual manual;
  uint8_t bytes[kDevOrderSize];
};
static_assert(sizeof(DevOrder) == kDevOrderSize);
static_assert(offsetof(DevOrderPrintJob, device_byte) == 62);
static_assert(offsetof(DevOrderPrintJob, machine_id) == 65);
static_assert(offsetof(DevOrderPrintJob, if_bytes) == 73);
static_assert(offsetof(DevOrderPrintJob, sheet_path) == 77);
static_assert(offsetof(DevOrderPrintJob, drawing_path) == 337);
static_assert(offsetof(DevOrderPrintJob, window) == 597);
static_assert(offsetof(DevOrderPrintJob, flag) == 602);
static_assert(offsetof(DevOrderPrintJob, reply) == 603);
static_assert(offsetof(DevOrderCoordBegin, port) + offsetof(DevOrderPort, machine_id) == 64);
static_assert(offsetof(DevOrderCoordBegin, port) + offsetof(DevOrderPort, if_value) == 68);
static_assert(offsetof(DevOrderCoordBegin, port) + offsetof(DevOrderPort, if_bytes) == 72);
static_assert(offsetof(DevOrderCoordBegin, mode) == 76);
static_assert(offsetof(DevOrderCoordBegin, reply) == 78);
static_assert(offsetof(DevOrderManualBegin, path) == 76);
static_assert(offsetof(DevOrderManualBegin, reply) == 157);
static_assert(offsetof(DevOrderManual, reply) == 64);
static_assert(offsetof(DevOrderManual, argument) == 1026);
static_assert(offsetof(DevOrderManual, element) == 1030);
static_assert(offsetof(DevOrderManual, params) == 1542);
static_assert(offsetof(DevOrderManual, param16) == 1586);
static_assert(offsetof(DevOrderManual, extra) == 1588);
static_assert(offsetof(DevOrderManual, extra_flag) == 1668);

// Writes the reply word where the order's kind keeps it (the kinds that
// carry none are left as they are).
inline void DevOrder_SetReply(DevOrder* order, int16_t value) {
  switch (order->head.kind) {
    case kDevOrderPrintJob: order->print.reply = value; break;
    case kDevOrderCoordBegin: order->coord.reply = value; break;
    case kDevOrderManualBegin: order->manual_begin.reply = value; break;
    case kDevOrderManual: order->manual.reply = value; break;
    default: break;
  }
}

enum : int16_t { kDevStatusKind = 11 };
enum DevState : int16_t {
  kDevStateJobEnd = 3,       // sub-state 0 done, 5 failed
  kDevStateLimit = 5,
  kDevStateRead = 7,         // code 6: a read coordinate
  kDevStateWatchEnd = 255,
};
constexpr int16_t kDevCodeCoordinate = 6;

struct DevStatusMsg {
  int16_t kind;        // 0  11 = status
  uint8_t lead;        // 2  the window gets the address of this byte
  int16_t state;       // 3
  int16_t sub_state;   // 5
  int16_t value7;      // 7
  int16_t code;        // 9
  int32_t value11;     // 11
  int16_t value15;     // 15
  double read_x;       // 17 state 7, code 6: the point read, device mm
  double read_y;       // 25
  uint8_t rest[kDevStatusSize - 33];
};
static_assert(sizeof(DevStatusMsg) == kDevStatusSize);
static_assert(offsetof(DevStatusMsg, state) == 3);
static_assert(offsetof(DevStatusMsg, sub_state) == 5);
static_assert(offsetof(DevStatusMsg, code) == 9);
static_assert(offsetof(DevStatusMsg, value11) == 11);
static_assert(offsetof(DevStatusMsg, value15) == 15);
static_assert(offsetof(DevStatusMsg, read_x) == 17);
static_assert(offsetof(DevStatusMsg, read_y) == 25);

#pragma pack(pop)

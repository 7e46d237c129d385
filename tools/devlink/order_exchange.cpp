// One order exchange with the device main program.
#include <atomic>
#include <cstdio>

#include "drawlib/pipe_error_box.h"
#include "toolframe/msg_box.h"
#include "toolframe/nmp/nmp.h"
#include "tools/devlink/devlink.h"

namespace {

std::atomic<DWORD> order_timeout{kDevOrderTimeoutMs};

void PipeReport(HWND window, const char* format, int a, int b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  VekPipe_ErrorBox(window, text);
}

}  // namespace

void DevLink_SetOrderTimeout(DWORD ms) { order_timeout = ms ? ms : kDevOrderTimeoutMs; }

int Main2DevOrder(HWND window, int machine_id, DevOrder* order) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%ld", "\\PIPE\\MD", long(machine_id));
  // A device main program that hangs must not hang its requester: opening
  // and each transfer give up after the order time.
  DWORD limit = order_timeout;
  HANDLE pipe = Nmp_OpenTimeout(name, limit);
  if (pipe == INVALID_HANDLE_VALUE) {
    std::printf("Main2DevOrder ! Nmp_Open szBuffer[%s]\n", name);
    std::fflush(stdout);
    return 0;
  }
  Nmp_SetTimeout(pipe, limit);
  DWORD count = 0;
  if (!Nmp_Write(pipe, order->bytes, kDevOrderSize, &count)) {
    Nmp_Close(pipe);
    if (count == 0) Msg_PrintError(window, "ﾄﾞﾗｲﾊﾞに指令を送れません");
    else PipeReport(window, "Main2DevOrder  Write src=%d dst=%d", kDevOrderSize, int(count));
    return 0;
  }
  // A short read is an answer cut off by a peer that went: the bytes behind
  // it are still the order's own, never a reply, so it counts as no answer.
  BOOL read = Nmp_Read(pipe, order->bytes, kDevOrderSize, &count);
  Nmp_Close(pipe);
  if (!read && count == 0) {
    PipeReport(window, "Main2DevOrder  !Read PipeBytesRead=%d", int(count), 0);
    return 0;
  }
  if (count != kDevOrderSize) {
    PipeReport(window, "Main2DevOrder  Read src=%d dst=%d", kDevOrderSize, int(count));
    return 0;
  }
  return 1;
}

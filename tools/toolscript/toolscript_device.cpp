// Status messages into the tool's own status pipe, as the device main
// program writes them: a read point (digitize=) or a bare state (status=).
#include <cstdio>

#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "toolframe/nmp/nmp.h"
#include "tools/devlink/dev_records.h"
#include "tools/devlink/status_ring.h"
#include "tools/toolscript/toolscript_internal.h"

namespace {

constexpr DWORD kPipeTimeoutMs = 10000;
// The watch posts the message right after its echo: the step waits this
// long for it, so the next step sees the message handled.
constexpr int kPostWaitMs = 2000;

bool statusPosted() {
  MSG message;
  return PeekMessageA(&message, 0, kDevStatusWindowMessage, kDevStatusWindowMessage, PM_NOREMOVE) != FALSE;
}

}  // namespace

ToolScriptStatus ToolScript_SendStatus(int state, int code, double x, double y, std::string* reason) {
  const ToolScriptState& s = ToolScript_State();
  if (!s.machine_id || !s.listener_kind) {
    *reason = "the tool has no device link";
    return ToolScriptStatus::kFailed;
  }
  char name[kDevPipeNameSize];
  std::snprintf(name, sizeof name, "\\PIPE\\DMI%d-%d", s.machine_id, s.listener_kind);
  HANDLE pipe = Nmp_OpenTimeout(name, kPipeTimeoutMs);
  if (pipe == INVALID_HANDLE_VALUE) {
    *reason = std::string("no watch serves ") + name;
    return ToolScriptStatus::kFailed;
  }
  Nmp_SetTimeout(pipe, kPipeTimeoutMs);
  DevStatusMsg message{};
  message.kind = kDevStatusKind;
  message.state = int16_t(state);
  message.code = int16_t(code);
  message.read_x = x;
  message.read_y = y;
  DevStatusMsg echo{};
  DWORD count = 0;
  const bool sent = Nmp_Write(pipe, &message, sizeof message, &count) && count == sizeof message;
  const bool echoed = sent && Nmp_Read(pipe, &echo, sizeof echo, &count) && count == sizeof echo;
  Nmp_Close(pipe);
  if (!echoed) {
    *reason = std::string(sent ? "no echo on " : "cannot write into ") + name;
    return ToolScriptStatus::kFailed;
  }
  const DWORD start = GetTickCount();
  while (!statusPosted() && GetTickCount() - start < DWORD(kPostWaitMs)) Sleep(1);
  return ToolScriptStatus::kDone;
}

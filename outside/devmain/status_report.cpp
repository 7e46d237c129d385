#include "outside/devmain/devmain.h"
#include "toolframe/nmp/nmp.h"

namespace {
constexpr DWORD kStatusTimeoutMs = 10000;
}

bool DevMain_SendStatus(const char* pipe_name, const DevStatusMsg& message) {
  HANDLE pipe = Nmp_OpenTimeout(pipe_name, kStatusTimeoutMs);
  if (pipe == INVALID_HANDLE_VALUE) return false;
  Nmp_SetTimeout(pipe, kStatusTimeoutMs);
  DWORD count = 0;
  DevStatusMsg echo;
  bool ok = Nmp_Write(pipe, &message, sizeof message, &count) && Nmp_Read(pipe, &echo, sizeof echo, &count) &&
            count == sizeof echo;
  Nmp_Close(pipe);
  return ok;
}

/*
 * Sends one status message to the named pipe through Nmp_SendEchoed, with a ten-second limit.
 */
#include "outside/devmain/devmain.h"
#include "toolframe/nmp/nmp.h"

namespace {
constexpr DWORD kStatusTimeoutMs = 10000;
}

bool DevMain_SendStatus(const char* pipe_name, const DevStatusMsg& message) {
  return Nmp_SendEchoed(pipe_name, &message, sizeof message, kStatusTimeoutMs);
}

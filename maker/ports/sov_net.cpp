/*
 * Grants network access only when a nonzero net id is configured, and writes debug-trace lines for
 * a refused check and a failed transfer. The handshake query answers 0 for every kind.
 */
#include "maker/ports/sov_net.h"

#include <cstdio>

#include "maker/settings/settings.h"
#include "platform/kernel/trace_pipe.h"

int SovNet_NetWark_Access_OKandMSG(int code, int kind, int flags) {
  USHORT own = 0;
  // A net id of 0 counts as none.
  if (VekIni_SovGetNetID(&own) && own != 0) return 1;
  char line[128];
  // snprintf shortens the line to fit 128 bytes.
  std::snprintf(line, sizeof line, "SovNet_NetWark_Access_OKandMSG(0x%X,%d,%d) no net id\n", code, kind, flags);
  Kernel_TraceSend(line);
  return 0;
}

int SovNet_NetWark_QueryHandShake(int kind) {
  (void)kind;
  return 0;
}

void SovNet_HandShake_OutMsg(int kind) {
  char line[96];
  std::snprintf(line, sizeof line, "SovNet_HandShake_OutMsg(%d) transfer to another computer failed\n", kind);
  Kernel_TraceSend(line);
}

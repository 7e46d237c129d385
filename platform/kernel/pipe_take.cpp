// Handing an accepted client over to a handle of its own.
#include "platform/kernel/errors.h"
#include "platform/kernel/pipe_internal.h"

// Moves the connection a server pipe holds into a new pipe object under the server's lock, then
// registers that object as its own handle. A non-server handle fails with ERROR_INVALID_FUNCTION;
// a missing or broken connection fails with ERROR_PIPE_LISTENING.
HANDLE Kernel_PipeTakeClient(HANDLE server) {
  auto pipe = Kernel_HandleGetAs<KernelPipe>(server, KernelObjectKind::Pipe);
  if (!pipe) return INVALID_HANDLE_VALUE;
  if (!pipe->server) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return INVALID_HANDLE_VALUE;
  }
  auto client = std::make_shared<KernelPipe>();
  {
    std::lock_guard<std::mutex> guard(pipe->lock);
    if (!pipe->conn || pipe->conn->broken) {
      SetLastError(ERROR_PIPE_LISTENING);
      return INVALID_HANDLE_VALUE;
    }
    client->conn = std::move(pipe->conn);
  }
  HANDLE h = Kernel_HandleAdd(std::move(client));
  if (h == 0) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return h;
}

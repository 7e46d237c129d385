#include "platform/kernel/trace_pipe.h"

#include <cstring>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/pipes.h"

namespace {

// How long a trace may wait for the monitor, to open and to write.
constexpr DWORD kTraceLimitMs = 200;

}  // namespace

int Kernel_TraceSend(const char* text, size_t length) {
  if (!text) return -1;
  // The client open wants the local name with its machine part.
  std::string name("\\\\.");
  name.append(kKernelTracePipeName);
  HANDLE pipe = Kernel_PipeOpen(name.c_str(), kTraceLimitMs);
  if (pipe == INVALID_HANDLE_VALUE) return -1;
  Kernel_PipeSetTimeout(pipe, kTraceLimitMs);
  // Text and zero go out in one write, so the monitor reads them together.
  std::string message(text, length);
  message.push_back('\0');
  DWORD written = 0;
  BOOL ok = WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
  if (ok) ok = FlushFileBuffers(pipe);
  CloseHandle(pipe);
  return ok ? static_cast<int>(written) - 1 : -1;
}

int Kernel_TraceSend(const char* text) { return text ? Kernel_TraceSend(text, std::strlen(text)) : -1; }

#include "toolframe/nmp/nmp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

namespace {

// Working buffers of the layer: the full name with its zero must fit.
constexpr size_t kClientBuffer = 100;
constexpr size_t kServerBuffer = 260;
constexpr size_t kLocalPrefix = 3;  // "\\."

// Only the text is uppercased, so prefixes must be given in uppercase; a text that ends early
// fails on its zero.
bool startsNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char a = *text, b = *prefix;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// The full name in out, or false with the last error set.
bool fullName(const char* name, size_t buffer, char* out) {
  if (!name) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const size_t length = std::strlen(name);
  // The second character tells a name with a machine part.
  const bool remote = name[0] == '\\' && name[1] == '\\';
  if (remote) {
    const char* end = std::strchr(name + 2, '\\');
    // A remote name needs a non-empty machine part followed by PIPE\, as in \\host\PIPE\x.
    if (!end || end == name + 2 || !startsNoCase(end + 1, "PIPE\\")) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  } else if (!startsNoCase(name, "\\PIPE\\")) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // \PIPE\a has 7 characters and needs 7 + 3 + 1 = 11 bytes.
  const size_t needed = length + (remote ? 0 : kLocalPrefix) + 1;
  if (needed > buffer) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // A local \PIPE\a becomes \\.\PIPE\a; a remote name is copied as it is.
  std::snprintf(out, buffer, remote ? "%s" : "\\\\.%s", name);
  return true;
}

}  // namespace

HANDLE Nmp_OpenTimeout(const char* name, DWORD ms) {
  char full[kClientBuffer];
  if (!fullName(name, sizeof full, full)) return INVALID_HANDLE_VALUE;
  return Kernel_PipeOpen(full, ms);
}

HANDLE Nmp_Open(const char* name) {
  char full[kClientBuffer];
  if (!fullName(name, sizeof full, full)) return INVALID_HANDLE_VALUE;
  for (;;) {
    HANDLE h = CreateFile(full, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (h != INVALID_HANDLE_VALUE) return h;
    // The kernel waits for a busy pipe itself; the loop stays for a layer
    // that would not.
    if (GetLastError() != ERROR_PIPE_BUSY) return INVALID_HANDLE_VALUE;
    // After a successful wait the open is tried again, since another client may take the pipe
    // first.
    if (!WaitNamedPipe(full, NMPWAIT_WAIT_FOREVER)) return INVALID_HANDLE_VALUE;
  }
}

int Nmp_WaitPipeTimeout(const char* name, DWORD ms) {
  char full[kClientBuffer];
  if (!fullName(name, sizeof full, full)) return 0;
  // WaitNamedPipe reads 0 as "the default"; a caller's 0 means "do not wait".
  return WaitNamedPipe(full, ms == 0 ? 1 : ms) ? 1 : 0;
}

int Nmp_WaitPipe(const char* name) {
  char full[kClientBuffer];
  if (!fullName(name, sizeof full, full)) return 0;
  return WaitNamedPipe(full, NMPWAIT_WAIT_FOREVER) ? 1 : 0;
}

HANDLE Nmp_MakePipe(const char* name, DWORD open_mode, DWORD pipe_mode, DWORD buffer_size) {
  char full[kServerBuffer];
  // Only the form with one leading backslash passes, and it is checked before fullName, which
  // would accept a machine part.
  if (!name || name[0] != '\\' || name[1] == '\\') {
    // The server end is always local.
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  if (!fullName(name, sizeof full, full)) return INVALID_HANDLE_VALUE;
  // Security attributes: the kernel makes every pipe owner-only.
  return CreateNamedPipe(full, open_mode, pipe_mode, 1, buffer_size, buffer_size, NMPWAIT_WAIT_FOREVER, nullptr);
}

BOOL Nmp_Connect(HANDLE pipe) { return ConnectNamedPipe(pipe, nullptr); }

BOOL Nmp_Read(HANDLE pipe, void* buffer, DWORD count, DWORD* read) {
  return ReadFile(pipe, buffer, count, read, nullptr);
}

BOOL Nmp_Write(HANDLE pipe, const void* buffer, DWORD count, DWORD* written) {
  if (!WriteFile(pipe, buffer, count, written, nullptr)) return FALSE;
  // A write succeeds only when the flush succeeds as well.
  return FlushFileBuffers(pipe);
}

BOOL Nmp_DisConnect(HANDLE pipe) { return DisconnectNamedPipe(pipe); }

BOOL Nmp_Close(HANDLE pipe) { return CloseHandle(pipe); }

BOOL Nmp_SetTimeout(HANDLE pipe, DWORD ms) { return Kernel_PipeSetTimeout(pipe, ms); }

BOOL Nmp_GetPeer(HANDLE pipe, NmpPeer* out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelPipePeer peer;
  if (!Kernel_PipeGetPeer(pipe, &peer)) return FALSE;
  // Zeroed first; snprintf cuts the address to fit and ends it with a zero.
  std::memset(out, 0, sizeof *out);
  out->remote = peer.remote ? 1 : 0;
  out->uid = peer.uid;
  out->pid = peer.pid;
  std::snprintf(out->address, sizeof out->address, "%s", peer.address.c_str());
  return TRUE;
}

BOOL Nmp_SendEchoed(const char* name, const void* message, DWORD size, DWORD ms) {
  HANDLE pipe = Nmp_OpenTimeout(name, ms);
  if (pipe == INVALID_HANDLE_VALUE) return FALSE;
  // The same ms also bounds the read and write.
  Nmp_SetTimeout(pipe, ms);
  std::vector<uint8_t> echo(size);
  DWORD count = 0;
  // count is reused, so the final test counts the echoed bytes; their contents are not compared
  // with the message.
  BOOL ok = Nmp_Write(pipe, message, size, &count) && Nmp_Read(pipe, echo.data(), size, &count) && count == size;
  Nmp_Close(pipe);
  return ok;
}

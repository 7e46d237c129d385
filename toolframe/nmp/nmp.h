// The Nmp_ layer: the eight pipe operations every process of the suite
// talks through, and the limited forms for callers that must not hang.
//
// Names: "\PIPE\x" is local and gets "\\." in front; "\\host\PIPE\x" is used
// as it is. Client names fit a 100-byte buffer (local up to 96 bytes, remote
// up to 99), server names a 260-byte one (up to 256). Longer names return -1
// with ERROR_FILENAME_EXCED_RANGE; other forms -1 with ERROR_INVALID_NAME.
//
// Reads and writes move the whole count or fail: a short count means the
// peer has gone. Nothing is buffered here; data goes straight to the
// caller's buffer.
#pragma once

#include <cstdint>

#include "platform/kernel/pipes.h"
#include "platform/kernel/win_types.h"

// Opens the client end; waits without limit while the pipe is busy. -1
// (INVALID_HANDLE_VALUE) at once when no server lives.
HANDLE Nmp_Open(const char* name);
// 1 once the server takes connections, else 0.
int Nmp_WaitPipe(const char* name);
// Creates the server end (one instance, the given modes and buffer size).
HANDLE Nmp_MakePipe(const char* name, DWORD open_mode, DWORD pipe_mode, DWORD buffer_size);
BOOL Nmp_Connect(HANDLE pipe);
BOOL Nmp_Read(HANDLE pipe, void* buffer, DWORD count, DWORD* read);
// Writes, then flushes; the flush's result (no flush after a failed write).
BOOL Nmp_Write(HANDLE pipe, const void* buffer, DWORD count, DWORD* written);
BOOL Nmp_DisConnect(HANDLE pipe);
BOOL Nmp_Close(HANDLE pipe);

// Nmp_Open that gives up after ms (-1 with ERROR_SEM_TIMEOUT).
HANDLE Nmp_OpenTimeout(const char* name, DWORD ms);
// Nmp_WaitPipe that gives up after ms.
int Nmp_WaitPipeTimeout(const char* name, DWORD ms);
// Read and write limit of a connection, 0 for none. A call that runs out of
// time fails and drops the connection: its stream would be out of step.
BOOL Nmp_SetTimeout(HANDLE pipe, DWORD ms);
// One message to a server that answers with its echo, as status pipes do:
// opened, written and the echo read within ms each. TRUE when all went
// through and the echo was whole.
BOOL Nmp_SendEchoed(const char* name, const void* message, DWORD size, DWORD ms);

// The other end: a local peer's uid and pid, or a remote peer's address.
struct NmpPeer {
  int remote;         // 1: came through the relay (or is a remote server)
  uint32_t uid;
  int32_t pid;
  char address[64];   // remote: numeric address
};
BOOL Nmp_GetPeer(HANDLE pipe, NmpPeer* out);

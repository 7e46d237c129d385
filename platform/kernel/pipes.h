// Named pipes: AF_UNIX stream sockets in the run directory, and remote names
// over TCP through the relay `vekpiped`.
//
// Names: "\PIPE\x", "\\.\PIPE\x" and "\\host\PIPE\x" (host = this computer:
// [NETPIPE] SELF, else the host name, without case) are local. A local name
// folds ASCII letters to lower case (never a trail byte) and lives in the run
// directory as the socket "pipe.<enc>" beside its lock "pipe.<enc>.lock".
// Other hosts are looked up in [NETPIPE_HOSTS] ("<host> = <address>:<port>").
//
// One server instance per name, byte mode, blocking. Sockets are owner-only
// and peers of another uid are dropped. Every descriptor is close-on-exec, so
// no child keeps a server's name.
//
// Clients are opened with CreateFile (files.h) on a pipe name; ReadFile,
// WriteFile, FlushFileBuffers and CloseHandle work on both ends. Reads and
// writes loop until the whole count is through: a short count means the peer
// has gone (ERROR_BROKEN_PIPE on reads, ERROR_NO_DATA on writes). Closing a
// handle fails any call blocked on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/handles.h"
#include "platform/kernel/win_types.h"

// Open modes (the file flags beside them are accepted and ignored).
constexpr DWORD PIPE_ACCESS_INBOUND = 0x1;
constexpr DWORD PIPE_ACCESS_OUTBOUND = 0x2;
constexpr DWORD PIPE_ACCESS_DUPLEX = 0x3;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

// Pipe modes: only 0 (byte type, byte reads, blocking) is supported.
constexpr DWORD PIPE_WAIT = 0x0;
constexpr DWORD PIPE_NOWAIT = 0x1;
constexpr DWORD PIPE_READMODE_BYTE = 0x0;
constexpr DWORD PIPE_READMODE_MESSAGE = 0x2;
constexpr DWORD PIPE_TYPE_BYTE = 0x0;
constexpr DWORD PIPE_TYPE_MESSAGE = 0x4;

constexpr DWORD PIPE_UNLIMITED_INSTANCES = 255;

// WaitNamedPipe times.
constexpr DWORD NMPWAIT_USE_DEFAULT_WAIT = 0x0;
constexpr DWORD NMPWAIT_WAIT_FOREVER = 0xFFFFFFFFu;

// The server end. One instance only, pipe mode 0; the buffer sizes are hints
// and the security attributes are ignored (sockets are owner-only anyway).
// ERROR_PIPE_BUSY while another server of the name lives.
HANDLE CreateNamedPipe(LPCSTR name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances,
                       DWORD out_buffer_size, DWORD in_buffer_size, DWORD default_timeout,
                       void* security);
inline HANDLE CreateNamedPipeA(LPCSTR name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances,
                               DWORD out_buffer_size, DWORD in_buffer_size, DWORD default_timeout,
                               void* security) {
  return CreateNamedPipe(name, open_mode, pipe_mode, max_instances, out_buffer_size, in_buffer_size,
                         default_timeout, security);
}

// Waits for a client and accepts it. A client still held from before is
// dropped first. Probes (WaitNamedPipe) are answered and do not count.
BOOL ConnectNamedPipe(HANDLE pipe, void* overlapped);
// Drops the client; the server keeps listening.
BOOL DisconnectNamedPipe(HANDLE pipe);

// TRUE once the server takes a connection (it answers a probe); FALSE at once
// with ERROR_FILE_NOT_FOUND when no server lives, FALSE with ERROR_SEM_TIMEOUT
// after the time. NMPWAIT_USE_DEFAULT_WAIT and NMPWAIT_WAIT_FOREVER wait
// without limit.
BOOL WaitNamedPipe(LPCSTR name, DWORD milliseconds);
inline BOOL WaitNamedPipeA(LPCSTR name, DWORD milliseconds) { return WaitNamedPipe(name, milliseconds); }

// ---- For the kernel's own layers, the Nmp_ layer and tests ----

// TRUE when CreateFile must take the name as a pipe name.
bool Kernel_IsPipeName(LPCSTR name);

// Opens the client end as CreateFile does, waiting at most timeout_ms
// (INFINITE: no limit) for the server to take the connection; after the time
// INVALID_HANDLE_VALUE with ERROR_SEM_TIMEOUT.
HANDLE Kernel_PipeOpen(LPCSTR name, DWORD timeout_ms);

// Read and write limit of a connection in milliseconds, 0 for none. A call
// that runs out of time fails with ERROR_SEM_TIMEOUT and drops the
// connection, whose stream would be out of step.
BOOL Kernel_PipeSetTimeout(HANDLE pipe, DWORD milliseconds);

// Who is at the other end of a connection.
struct KernelPipePeer {
  bool remote = false;   // through the relay (or a remote client end)
  uint32_t uid = 0;      // local peers
  int32_t pid = 0;       // local peers
  std::string address;   // remote peers: the numeric address
};
BOOL Kernel_PipeGetPeer(HANDLE pipe, KernelPipePeer* peer);

// Socket file name ("pipe.<enc>") of a local pipe name, or empty with
// ERROR_INVALID_NAME (not a pipe name) or ERROR_BAD_NETPATH (another host).
std::string Kernel_PipeFileName(std::string_view name);

// Test seam: every socket read and write of the pipe layer and the relay
// moves at most this many bytes per system call (0: no limit). Also set
// from $VEK_PIPE_IO_LIMIT when a process starts its first pipe I/O.
void Kernel_PipeSetIoLimit(size_t max_bytes);

// The dispatch of the file calls (files.cpp) for pipe objects.
BOOL Kernel_PipeRead(KernelObject& pipe, void* buffer, DWORD to_read, DWORD* read);
BOOL Kernel_PipeWrite(KernelObject& pipe, const void* buffer, DWORD to_write, DWORD* written);
BOOL Kernel_PipeFlush(KernelObject& pipe);

// Relay helpers (vekpiped), kept here so they are tested with the kernel.
// A peer address against an ALLOW list ("127.0.0.1, 10.0.0.0/8, ::1"):
// empty list allows none.
bool Kernel_RelayAllowed(const std::string& allow_list, const std::string& address);
// A pipe name ("\PIPE\...") against an EXPORT list; a trailing "*" matches
// the rest, names compare without case.
bool Kernel_RelayExported(const std::string& export_list, std::string_view name);
inline constexpr const char* kRelayDefaultExport = "\\PIPE\\VEK\\APM*, \\PIPE\\VEK\\LST*, \\PIPE\\VEK\\ALLLIST";

// Moves the client a server end has just accepted (ConnectNamedPipe) into a
// handle of its own, so one server can keep several clients at once; the
// server end listens again at once. Reads, writes, CloseHandle and the peer
// query work on the new handle. INVALID_HANDLE_VALUE with
// ERROR_PIPE_LISTENING when no client is held.
HANDLE Kernel_PipeTakeClient(HANDLE server);

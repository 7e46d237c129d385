// Inside the pipe layer: names, the socket I/O seam, the hello and the pipe
// object. Used by the pipe files of the kernel and by vekpiped.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/pipes.h"

// ---- Names ----

struct PipeName {
  bool remote = false;
  std::string host;         // remote: the host as written (CP932)
  std::string local_form;   // "\PIPE\<rest>" as written: what a relay gets
  std::string folded_rest;  // local: the rest after "\pipe\", folded
};

// Longest full name the layer takes (the Windows path limit less the zero).
inline constexpr size_t kPipeNameMax = 259;

// Parses a pipe name; false with ERROR_INVALID_NAME or
// ERROR_FILENAME_EXCED_RANGE.
bool Pipe_ParseName(std::string_view name, PipeName& out);
// "pipe.<enc>" for a folded rest.
std::string Pipe_SocketFile(std::string_view folded_rest);
// 128-bit FNV-1a of the bytes as 32 lower-case hex digits.
std::string Pipe_Hash128(std::string_view bytes);

// The socket of a local pipe in the run directory. A path longer than
// sun_path goes through /proc/self/fd/<run directory>/<file>.
struct PipeAddress {
  PipeAddress() = default;
  PipeAddress(const PipeAddress&) = delete;
  PipeAddress& operator=(const PipeAddress&) = delete;
  ~PipeAddress();
  sockaddr_un addr{};
  socklen_t length = 0;
  int dir_fd = -1;
  std::string path;  // the plain path (for unlink, chmod, the lock file)
};
// false with ERROR_PATH_NOT_FOUND when there is no usable run directory.
bool Pipe_Address(const std::string& socket_file, PipeAddress& out);

// ---- Time and waits ----

int64_t Pipe_NowMs();
// poll(2) for the pipe layer's waits: a wait that may last looks again for
// up to a few hundred microseconds before it sleeps (pipe_io.cpp says why
// and how long).
int Pipe_Poll(pollfd* fds, nfds_t count, int timeout_ms);
// Milliseconds left until deadline (-1: none): -1 for none, else >= 0.
int Pipe_Remaining(int64_t deadline);

// ---- I/O seam: every socket read and write goes through these ----

ssize_t Pipe_SysSend(int fd, const void* buffer, size_t count, int flags);
ssize_t Pipe_SysRecv(int fd, void* buffer, size_t count, int flags);

enum class PipeIo { Ok, Eof, Error, Timeout, Woken };
// Whole-count loops, for blocking and non-blocking sockets alike.
// timeout_ms < 0: wait without limit; else that limit holds over the whole
// call. wake_fd (or -1) ends a wait when readable. done gets the bytes that
// passed. shut_wakes: whatever writes wake_fd also shuts fd down (a pipe's
// connection), so a read without limit may sleep in the receive itself.
PipeIo Pipe_SendAll(int fd, const void* buffer, size_t count, size_t& done, int timeout_ms,
                    int wake_fd = -1);
PipeIo Pipe_RecvAll(int fd, void* buffer, size_t count, size_t& done, int timeout_ms,
                    int wake_fd = -1, bool shut_wakes = false);
// Whether a wait should look again before it sleeps: more than one
// processor, and not every one of them taken by runnable tasks.
bool Pipe_SpinPays();
// For tests: Never makes every wait sleep at once, as on a busy machine.
enum class PipeSpin { Auto, Never };
void Pipe_SetSpin(PipeSpin spin);

void Pipe_SetBlocking(int fd, bool blocking);

// ---- Handshake ----

#pragma pack(push, 1)
struct PipeHello {
  char magic[4];       // "VKPH"
  uint16_t version;    // 1
  uint8_t probe;       // 1: only asks whether the server takes connections
  uint8_t origin;      // 0 local, 1 remote through the relay
  char address[48];    // remote: the peer's numeric address, zero-ended
};
#pragma pack(pop)
static_assert(sizeof(PipeHello) == 56);

inline constexpr char kPipeAccept = 'A';
inline constexpr char kPipeFree = 'F';     // answer to a probe
inline constexpr char kPipeRefused = 'R';  // a claim to be relayed that is not the relay's

// Relay request: "VKR1", flags (bit 0 probe), name length (2 bytes, little
// endian), the name "\PIPE\...". Answers: accepted, no such pipe, refused.
inline constexpr char kRelayAccepted = 'A';
inline constexpr char kRelayNoPipe = 'N';
inline constexpr char kRelayRefused = 'R';

// Connects to a local pipe and waits until the server takes the connection
// (or answers the probe). origin_address non-empty marks a relayed client,
// which the server takes only from the registered relay (else
// ERROR_ACCESS_DENIED).
// abort_fd (or -1) readable or hung up gives up with ERROR_OPERATION_ABORTED
// semantics (error ERROR_ACCESS_DENIED). Returns the connected descriptor
// (blocking, close-on-exec) or -1 with error set: ERROR_FILE_NOT_FOUND at
// once when no server lives, ERROR_SEM_TIMEOUT after timeout_ms (< 0: none).
int Pipe_ConnectLocal(const PipeName& name, bool probe, const std::string& origin_address,
                      int timeout_ms, int abort_fd, DWORD& error);
// The same for another host through its relay.
int Pipe_ConnectRemote(const PipeName& name, bool probe, int timeout_ms, std::string& address,
                       DWORD& error);

// Shuts the sending side, reads what still comes for a short while, closes:
// a TCP close with unread bytes would reset the connection and lose data the
// peer has not read yet.
void Pipe_DrainClose(int fd, int ms);
// The same without the close.
void Pipe_Drain(int fd, int ms);

// ---- The relay's registration ----

// The relay of a run directory holds this lock file and writes its pid into
// it: only that process may hand the pipe servers a remote peer.
inline constexpr const char* kRelayLockFile = "vekpiped.lock";
// Takes the run directory's relay lock and writes our pid into it. The lock
// descriptor (kept open for the relay's life), or -1 with errno set
// (EWOULDBLOCK: another relay lives).
int Pipe_RelayRegister(const std::string& rundir);
// The pid of the live relay registered in our run directory, or 0 when none
// is (no lock file, or nobody holds its lock: a relay that died).
pid_t Pipe_RelayPid();

// ---- The object ----

// One connection of a pipe end. Calls hold it while they use its
// descriptor, so the descriptor is closed only once the last of them lets
// go: a number closed under a blocked call could come back from the next
// accept, and the call would read a stranger's bytes.
class PipeConnection {
 public:
  PipeConnection(int fd, bool tcp) : fd(fd), tcp(tcp) {}
  ~PipeConnection();
  PipeConnection(const PipeConnection&) = delete;
  PipeConnection& operator=(const PipeConnection&) = delete;

  // Ends the conversation for both sides at once: a call blocked on it in
  // any thread returns, the peer reads the end and its writes fail.
  void shutDown();
  // shutDown() because this end let the client go (DisconnectNamedPipe, a
  // new ConnectNamedPipe): calls still on it fail as not connected.
  void drop();

  const int fd;
  const bool tcp;                     // drained before the shutdown
  KernelPipePeer peer;                // set before the connection is shared
  std::atomic<bool> dropped{false};
  std::atomic<bool> broken{false};    // a call failed or timed out: the stream is out of step
};

// A connection a server accepted whose hello has not come in whole yet.
// The server waits for many of these at once, each until its own deadline,
// so a client that connects and says nothing holds up no other.
struct PipePending {
  int fd = -1;
  int64_t deadline = 0;  // Pipe_NowMs() by which the hello is whole, or it goes
  ucred cred{};
  PipeHello hello{};
  size_t got = 0;  // bytes of the hello in so far
};

class KernelPipe : public KernelObject {
 public:
  KernelPipe();
  ~KernelPipe() override;
  KernelPipe(const KernelPipe&) = delete;
  KernelPipe& operator=(const KernelPipe&) = delete;
  KernelObjectKind kind() const override { return KernelObjectKind::Pipe; }
  void onLastHandleClosed() override;

  bool server = false;
  std::string socket_path;  // server: unlinked at close
  int listen_fd = -1;       // server
  int lock_fd = -1;         // server: holds the name
  const int wake_fd;        // eventfd, readable once closed

  std::mutex lock;          // guards conn
  std::shared_ptr<PipeConnection> conn;

  // Server: one ConnectNamedPipe at a time; guards pending, which lives on
  // from call to call (connections in the order accepted).
  std::mutex accepting;
  std::vector<PipePending> pending;
  void closePendingLocked();

  std::atomic<bool> closed{false};
  std::atomic<int> timeout_ms{0};

  // Lets the client go (under lock).
  void dropConnectionLocked();
};

// List publishing: a spooler with a net id sends its reservation list to
// subscribers (monitors and other spoolers) and takes a few remote commands,
// over its list pipe "\PIPE\VEK\LST<mid>".
//
// The server thread only answers requests and changes the subscriber list;
// it never walks the dialog's list. A subscription is posted to the dialog
// (WM_USER+9, 1, 0), which publishes on its own thread. Publishing builds the
// record on the caller's thread and hands the newest one to a sender thread,
// so one dead subscriber never holds up the dialog or the others: every open
// and exchange is bounded, and a subscriber is dropped after three failed
// sends in a row.
//
// Remote commands (11..15) are taken from local peers and from addresses in
// vek.conf [spool] list_commands only; the stop request (-2) is never taken
// from the pipe: the server is stopped from this process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/user/user_types.h"
#include "toolframe/nmp/nmp.h"

#pragma pack(push, 1)

// Written by a client to the list pipe; answered with its first 4 bytes.
struct ListMailRequest {
  int32_t id;              // 0    1 subscribe, 2 unsubscribe, 11..15 commands
  int32_t machine_id;      // 4    the subscriber's machine
  int16_t net_id;          // 8    the subscriber's computer
  uint8_t unused10[2];     // 10
  uint16_t param_high;     // 12
  uint16_t param_low;      // 14
  uint8_t unused16[112];   // 16
};

constexpr int kListMailMaxEntries = 199;
constexpr size_t kListMailEntrySize = 120;

// Sent to each subscriber's "\PIPE\VEK\ALLLIST".
struct ListMailRecord {
  int32_t kind;            // 0    3 list, 4 the spooler is closing
  int32_t machine_id;      // 4
  int16_t net_id;          // 8
  uint16_t count;          // 10   entries, at most 199
  uint16_t head_state;     // 12
  uint8_t unused14[114];   // 14
  char entries[kListMailMaxEntries][kListMailEntrySize];  // 128: entry i at 8 + 120 i
  uint8_t unused24008[120];
};

#pragma pack(pop)

static_assert(sizeof(ListMailRequest) == 128);
static_assert(offsetof(ListMailRequest, net_id) == 8);
static_assert(offsetof(ListMailRequest, param_high) == 12);
static_assert(offsetof(ListMailRequest, param_low) == 14);
static_assert(sizeof(ListMailRecord) == 24128);
static_assert(offsetof(ListMailRecord, count) == 10);
static_assert(offsetof(ListMailRecord, head_state) == 12);
static_assert(offsetof(ListMailRecord, entries) == 128);
static_assert(offsetof(ListMailRecord, unused24008) == 24008);

constexpr int32_t kListMailSubscribe = 1;
constexpr int32_t kListMailUnsubscribe = 2;
constexpr int32_t kListMailStop = -2;
constexpr int32_t kListMailKindList = 3;
constexpr int32_t kListMailKindClosing = 4;
constexpr int kListMailMaxSubscribers = 64;
constexpr int kListMailDropAfter = 3;
constexpr unsigned kListMailMessage = 0x400 + 9;  // WM_USER+9
constexpr const char* kListMailPipePrefix = "\\PIPE\\VEK\\LST";
constexpr const char* kListMailAllList = "\\PIPE\\VEK\\ALLLIST";

// --- Server ---------------------------------------------------------------

// Creates "\PIPE\VEK\LST<mid>" and starts the server thread, posting to
// dialog. 1 when the server runs; 0 (traced) when the pipe cannot be made.
int AllListMailOpen(HWND dialog, int machine_id);
// Stops the server thread (closing its pipe fails the call that waits) and
// the sender thread. Records not yet sent are dropped.
void VekSpool_ListServerStop(int machine_id);

// What one request does, decided without the pipe (the server thread, tests
// and fuzzing). Subscriber changes happen here.
struct ListMailAction {
  bool post = false;       // WM_USER+9 to the dialog with these
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  bool refused = false;    // answered, traced, not acted on
};
ListMailAction ListMail_HandleRequest(const ListMailRequest& request, const NmpPeer& peer);

// --- Publishing -----------------------------------------------------------

// With a dialog: the list record (kind 3) of the reservation list, handed
// to the sender thread; without: the closing record (kind 4), sent before
// returning. Nothing when the net id is 0 or nobody subscribes.
void VekSpool_PublishList(HWND dialog);
// Sends the record to every subscriber in order, each exchange bounded
// (open 2 s, read and write 5 s); a failure does not stop the others. 1 when
// every subscriber took it, else 0.
int SpoolListMailSend(const ListMailRecord* record);
// The list record of the reservation list (kind 3), or the closing record.
void VekSpool_BuildListRecord(ListMailRecord* out, bool closing);

// --- Subscribers ----------------------------------------------------------

struct ListMailSubscriber {
  int machine_id;
  int net_id;
  std::string pipe;        // where the record goes
  int failures;            // failed sends in a row
};
// Newest first.
std::vector<ListMailSubscriber> ListMail_Subscribers();
void ListMail_ClearSubscribers();

// Test seams: the machine and net id the server publishes for (set by
// AllListMailOpen), the pipe a subscriber is sent to, and where the posts go
// (default PostMessage to the dialog).
void ListMail_Configure(int machine_id, int net_id);
void ListMail_SetPipeNamer(std::function<std::string(int machine_id, int net_id)> namer);
void ListMail_SetPoster(std::function<void(WPARAM, LPARAM)> poster);
// Waits until the sender thread has nothing pending (tests); 1 when idle
// within ms.
int ListMail_WaitIdle(unsigned ms);

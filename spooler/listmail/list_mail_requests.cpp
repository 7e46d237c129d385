// The list pipe's requests and the subscriber list they change.
#include <cstdio>
#include <mutex>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/pipes.h"
#include "spooler/listmail/list_mail_internal.h"

namespace {

// All readers and writers of these fields take lock. PipeOf reads namer without locking, and its
// only caller already holds lock.
struct Subscribers {
  std::mutex lock;
  std::vector<ListMailSubscriber> list;  // newest first
  int machine_id = 0;
  int net_id = 0;
  std::function<std::string(int, int)> namer;
};

// A function-local static, so the state is built once on first use, whichever thread calls first.
Subscribers& S() {
  static Subscribers subscribers;
  return subscribers;
}

// "\PIPE\VEK\ALLLIST" on this computer, "\\<name>\PIPE\VEK\ALLLIST" on
// another; empty when the net id names no computer.
std::string PipeOf(int machine_id, int net_id, int own_net_id) {
  Subscribers& s = S();
  // A set namer decides every subscriber's pipe, net id 0 included; the tests use it to point
  // subscribers at pipes of their own.
  if (s.namer) return s.namer(machine_id, net_id);
  // Net id 0 and this spooler's own net id both mean the local pipe, without a computer name.
  if (net_id == 0 || net_id == own_net_id) return kListMailAllList;
  char name[MAX_PATH];
  // An unknown net id or an empty name yields the empty string, which the subscribe case refuses.
  if (!VekIni_SovGetNetName(net_id, name) || !name[0]) return "";
  return std::string("\\\\") + name + kListMailAllList;
}

// Commands change the list of this spooler: only local peers and the
// addresses the configuration names may give them.
bool MayCommand(const NmpPeer& peer) {
  // Local peers may always command. A remote peer may only if Kernel_RelayAllowed accepts its
  // address against list_commands, which is passed as an empty string when the key is absent.
  if (!peer.remote) return true;
  std::string allowed = Kernel_ConfigGet("spool", "list_commands").value_or("");
  return Kernel_RelayAllowed(allowed, peer.address);
}

}  // namespace

void ListMail_Configure(int machine_id, int net_id) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().machine_id = machine_id;
  S().net_id = net_id;
}

int ListMail_MachineId() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().machine_id;
}

int ListMail_NetId() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().net_id;
}

void ListMail_SetPipeNamer(std::function<std::string(int, int)> namer) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().namer = std::move(namer);
}

std::vector<ListMailSubscriber> ListMail_Subscribers() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().list;
}

void ListMail_ClearSubscribers() {
  std::lock_guard<std::mutex> hold(S().lock);
  S().list.clear();
}

void ListMail_NoteSend(const ListMailSubscriber& subscriber, bool sent) {
  Subscribers& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  // Only an entry matching all three of machine, net id and pipe counts. An entry that was
  // unsubscribed during the send is not touched. Example: two failed sends take failures from 0 to
  // 2, and the third reaches kListMailDropAfter (3) and erases the entry. A success in between
  // resets it to 0.
  for (auto it = s.list.begin(); it != s.list.end(); ++it) {
    if (it->machine_id != subscriber.machine_id || it->net_id != subscriber.net_id || it->pipe != subscriber.pipe)
      continue;
    if (sent) {
      it->failures = 0;
    } else if (++it->failures >= kListMailDropAfter) {
      DbgPrt_Printf("SpoolListMailSend drop mid=%d net=%d [%s]\n", it->machine_id, it->net_id, it->pipe.c_str());
      // erase invalidates it, which is why the function returns straight afterwards.
      s.list.erase(it);
    }
    return;
  }
}

ListMailAction ListMail_HandleRequest(const ListMailRequest& request, const NmpPeer& peer) {
  ListMailAction action;
  Subscribers& s = S();
  switch (request.id) {
    case kListMailStop:
      // Stopping is this process's own business (VekSpool_ListServerStop).
      DbgPrt_Printf("AllListMailRecv stop request from the pipe refused\n");
      action.refused = true;
      return action;
    case kListMailSubscribe: {
      std::lock_guard<std::mutex> hold(s.lock);
      // The pipe is worked out before the list changes. A subscriber whose net id names no
      // computer is refused, and any entry it already has stays.
      std::string pipe = PipeOf(request.machine_id, request.net_id, s.net_id);
      if (pipe.empty()) {
        DbgPrt_Printf("AllListMailRecv subscriber net=%d has no computer name\n", request.net_id);
        action.refused = true;
        return action;
      }
      // Removing an earlier entry for the same machine and net id keeps each pair at most once. It
      // also lets a re-subscription move to the front on a full list: with 64 entries, erasing one
      // leaves 63 and the insert brings it back to 64.
      for (auto it = s.list.begin(); it != s.list.end(); ++it) {
        if (it->machine_id == request.machine_id && it->net_id == request.net_id) {
          s.list.erase(it);
          break;
        }
      }
      // Only a pair not yet listed can meet a full list; it is refused and the list stays as it
      // was.
      if (static_cast<int>(s.list.size()) >= kListMailMaxSubscribers) {
        DbgPrt_Printf("AllListMailRecv subscribers full mid=%d net=%d\n", request.machine_id, request.net_id);
        action.refused = true;
        return action;
      }
      // Inserting at the front keeps the list newest first; the new entry starts with no failures.
      s.list.insert(s.list.begin(), ListMailSubscriber{request.machine_id, request.net_id, pipe, 0});
      action.post = true;  // the dialog publishes for the newcomer
      action.wparam = kListMailSubscribe;
      action.lparam = 0;
      return action;
    }
    // An unknown pair is no error: nothing changes, nothing is posted, and refused stays false.
    case kListMailUnsubscribe: {
      std::lock_guard<std::mutex> hold(s.lock);
      for (auto it = s.list.begin(); it != s.list.end(); ++it) {
        if (it->machine_id == request.machine_id && it->net_id == request.net_id) {
          s.list.erase(it);
          break;
        }
      }
      return action;
    }
    default:
      // Only ids 11..15 are checked against the peer. Any other id that reaches here, such as 0 or
      // 77, is posted whoever sent it.
      if (request.id >= 11 && request.id <= 15 && !MayCommand(peer)) {
        DbgPrt_Printf("AllListMailRecv command %d from %s refused\n", request.id, peer.address);
        action.refused = true;
        return action;
      }
      action.post = true;
      action.wparam = static_cast<WPARAM>(static_cast<uint32_t>(request.id));
      // The parameter as the unsigned 32-bit value it is on the wire.
      action.lparam = static_cast<LPARAM>((static_cast<uint32_t>(request.param_high) << 16) | request.param_low);
      return action;
  }
}

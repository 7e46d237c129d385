// The list pipe's server thread: one client at a time, every exchange
// bounded, every connection ended, and the requests decided by
// ListMail_HandleRequest. It never touches the reservation list.
#include <atomic>
#include <cstdio>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/user/message.h"
#include "spooler/listmail/list_mail_internal.h"

namespace {

constexpr DWORD kRequestLimitMs = 5000;
constexpr int kConnectFailuresBeforePause = 10;

struct Server {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HWND dialog = 0;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::function<void(WPARAM, LPARAM)> poster;
};

Server& MailServer() {
  static Server server;
  return server;
}

void Post(WPARAM wparam, LPARAM lparam) {
  Server& s = MailServer();
  if (s.poster) {
    s.poster(wparam, lparam);
  } else if (!s.dialog || !PostMessageA(s.dialog, kListMailMessage, wparam, lparam)) {
    DbgPrt_Printf("AllListMailRecv !PostMessage %lu\n", static_cast<unsigned long>(wparam));
  }
}

void Serve() {
  Server& s = MailServer();
  int failures = 0;
  while (!s.stopping) {
    if (!Nmp_Connect(s.pipe)) {
      if (s.stopping) break;
      DbgPrt_Printf("AllListMailRecv !ConnectPipe\n");
      // A pipe that keeps failing must not spin the processor.
      if (++failures >= kConnectFailuresBeforePause) {
        failures = 0;
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
      continue;
    }
    failures = 0;
    Nmp_SetTimeout(s.pipe, kRequestLimitMs);
    ListMailRequest request{};
    DWORD moved = 0;
    if (!Nmp_Read(s.pipe, &request, sizeof request, &moved) || moved != sizeof request) {
      DbgPrt_Printf("AllListMailRecv !Read=%ld id=%ld\n", static_cast<long>(moved), static_cast<long>(request.id));
      Nmp_DisConnect(s.pipe);
      continue;
    }
    NmpPeer peer{};
    if (!Nmp_GetPeer(s.pipe, &peer)) {
      // Unknown peers are treated as remote ones without a listed address.
      peer = NmpPeer{};
      peer.remote = 1;
    }
    // The reply counts once its bytes are out: a client that read it and
    // went may fail the flush, and it expects the request to be acted on.
    moved = 0;
    Nmp_Write(s.pipe, &request, 4, &moved);
    if (moved != 4) {
      DbgPrt_Printf("AllListMailRecv !Write=%ld\n", static_cast<long>(moved));
      Nmp_DisConnect(s.pipe);
      continue;
    }
    Nmp_DisConnect(s.pipe);
    ListMailAction action = ListMail_HandleRequest(request, peer);
    if (action.post) Post(action.wparam, action.lparam);
  }
}

}  // namespace

int AllListMailOpen(HWND dialog, int machine_id) {
  Server& s = MailServer();
  if (s.thread.joinable()) return 0;
  char name[64];
  std::snprintf(name, sizeof name, "%s%ld", kListMailPipePrefix, static_cast<long>(machine_id));
  HANDLE pipe = Nmp_MakePipe(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_WRITE_THROUGH, 0, sizeof(ListMailRequest));
  if (pipe == INVALID_HANDLE_VALUE) {
    DbgPrt_Printf("AllListMailOpen !MakePipe[%s]\n", name);
    return 0;
  }
  USHORT net_id = 0;
  VekIni_SovGetNetID(&net_id);
  ListMail_Configure(machine_id, net_id);
  s.pipe = pipe;
  s.dialog = dialog;
  s.stopping = false;
  s.thread = std::thread(Serve);
  return 1;
}

void VekSpool_ListServerStop(int /*machine_id*/) {
  Server& s = MailServer();
  s.stopping = true;
  if (s.pipe != INVALID_HANDLE_VALUE) Nmp_Close(s.pipe);
  if (s.thread.joinable()) s.thread.join();
  s.pipe = INVALID_HANDLE_VALUE;
  ListMail_StopSender();
}

void ListMail_SetPoster(std::function<void(WPARAM, LPARAM)> poster) { MailServer().poster = std::move(poster); }

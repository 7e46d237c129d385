// Opens, holds and commits: the part of the manager that decides which
// drawing a request works on.
#include "outside/dbserve/dbsv_server.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "outside/dbserve/dbsv_state.h"

using namespace dbsv;

namespace {

constexpr int16_t kOpen = -109;
constexpr int16_t kOpenLong = -112;
constexpr int16_t kClose = 2;
constexpr int16_t kSessionBegin = 978;
constexpr int16_t kSessionEnd = 979;
constexpr size_t kPathField = 256;  // 290..545
constexpr size_t kTagAt = 546;
constexpr size_t kOpenResult = 550;
constexpr size_t kCloseResult = 294;

// A holder that died but is not reaped yet (a zombie) still answers a
// signal probe; its state says it is gone, so its drawing is free.
bool processAlive(int32_t pid) {
  if (pid <= 0) return true;  // unknown peer: cannot tell, keep the hold
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  const char state = Kernel_ProcessState(static_cast<DWORD>(pid));
  return state != 'Z' && state != 'X';
}

bool isAlive(const DbsvServer& s, int32_t pid) {
  return s.options.alive ? s.options.alive(pid) : processAlive(pid);
}

void closeOpen(DbsvServer& s, std::map<uint32_t, DbsvOpen>::iterator it, int* result);

// Opens of processes that are gone are closed as their own DB_CLOSE would;
// holds end with them.
void sweepDead(DbsvServer& s) {
  for (auto it = s.opens.begin(); it != s.opens.end();) {
    auto next = std::next(it);
    if (!isAlive(s, it->second.pid)) closeOpen(s, it, nullptr);
    it = next;
  }
}

void closeOpen(DbsvServer& s, std::map<uint32_t, DbsvOpen>::iterator it, int* result) {
  DbsvOpen& o = it->second;
  std::shared_ptr<DbsvFile> f = o.file;
  int rc = 0;
  f->opens--;
  if ((o.changed || f->opens == 0) && f->dirty) rc = Dbsv_CommitFile(*f);
  for (auto h = s.holds.begin(); h != s.holds.end();) {
    if (h->second == o.id) h = s.holds.erase(h);
    else ++h;
  }
  if (f->opens == 0) s.files.erase(f->key);
  s.opens.erase(it);
  if (result) *result = rc;
}

// The working state of a path, loaded on first use. nullptr when the path
// cannot be a drawing (no name, a malformed file).
std::shared_ptr<DbsvFile> fileFor(DbsvServer& s, const std::string& path) {
  auto native = Kernel_MapPath(path, PathMust::MayCreate);
  if (!native || native->empty()) return nullptr;
  uint64_t dev = 0, ino = 0;
  bool exists = Kernel_FileIdentity(path.c_str(), &dev, &ino);
  auto found = s.files.find(*native);
  if (found == s.files.end() && exists) {
    // The same file under another spelling (case, links) is the same drawing.
    for (auto it = s.files.begin(); it != s.files.end(); ++it)
      if (it->second->on_disk && it->second->device == dev && it->second->inode == ino) found = it;
  }
  if (found != s.files.end()) {
    Dbsv_TakeOverHeader(*found->second);
    return found->second;
  }
  auto f = std::make_shared<DbsvFile>();
  f->key = *native;
  f->path = path;
  if (exists) {
    std::string error;
    if (!DrawDb_Load(path, &f->draw, &error)) {
      DbgPrt_Printf("dbserve  load failed [%s] %s\n", path.c_str(), error.c_str());
      return nullptr;
    }
    f->on_disk = true;
    f->device = dev;
    f->inode = ino;
    f->disk_header = f->draw.header;
  } else {
    DrawDb_InitEmpty(&f->draw);
    f->dirty = true;  // a new drawing is written at its close
  }
  s.files[f->key] = f;
  return f;
}

void handleOpen(DbsvServer& s, const DbsvPeer& peer, DbsvBlock& b) {
  std::string path;
  int32_t tag = i32(b, kTagAt);
  std::memset(b.data() + kDbcb, 0, kDbcbSize);
  put<int32_t>(b, kOpenResult, 1);
  // The path field ends where the client tag starts: a length byte that
  // claims more is refused, never read past.
  if (!getPascal(b, kArgs, kPathField, &path) || path.empty() || path.find('\0') != std::string::npos)
    return;
  sweepDead(s);
  std::shared_ptr<DbsvFile> f;
  bool monitor = false;
  if (path[0] == '*') {
    auto h = s.holds.find(tag);
    if (tag == 0 || h == s.holds.end()) {
      put<int32_t>(b, kOpenResult, 2);
      return;
    }
    f = s.opens.at(h->second).file;
    Dbsv_TakeOverHeader(*f);
    monitor = true;
  } else {
    f = fileFor(s, path);
    if (!f) {
      put<int32_t>(b, kOpenResult, 3);
      return;
    }
  }
  DbsvOpen o;
  o.id = s.next_id++;
  if (s.next_id == 0) s.next_id = 1;
  o.token = s.rng() | 1;
  o.file = f;
  o.tag = tag;
  o.pid = peer.pid;
  o.monitor = monitor;
  f->opens++;
  if (!monitor && tag != 0 && s.holds.find(tag) == s.holds.end()) s.holds[tag] = o.id;
  std::memcpy(b.data() + kOpenMagic, "DBSV", 4);
  put<uint32_t>(b, kOpenId, o.id);
  put<uint64_t>(b, kOpenToken, o.token);
  put<int32_t>(b, kRecordPos, encodePosition(1));
  b[kEndFlag] = DrawDb_ElementCount(f->draw) == 0 ? 1 : 0;
  b[kMonitorFlag] = monitor ? 1 : 0;
  s.opens[o.id] = std::move(o);
  put<int32_t>(b, kOpenResult, 0);
}

// Agreed only when nobody else would lose the manager: every drawing still
// held belongs to the asker (or to a process that is gone) and no other
// connection is open (a session, or a request waiting for the lock).
void handleEndUnused(DbsvServer& s, const DbsvPeer& peer, DbsvBlock& b) {
  sweepDead(s);
  bool used = s.connections > 1;
  for (const auto& [id, o] : s.opens) used = used || o.pid != peer.pid;
  if (used) {
    DbgPrt_Printf("dbserve  asked to end by %d: in use, staying\n", static_cast<int>(peer.pid));
    put<int32_t>(b, kDbEndAnswer, kDbInUse);
    return;
  }
  s.leave_failed = Dbsv_CommitAll(&s);
  s.leaving = true;
  DbgPrt_Printf("dbserve  asked to end by %d: ending\n", static_cast<int>(peer.pid));
  put<int32_t>(b, kDbEndAnswer, s.leave_failed ? kDbEndingUnsaved : kDbEnding);
}

std::map<uint32_t, DbsvOpen>::iterator openOf(DbsvServer& s, const DbsvBlock& b) {
  if (std::memcmp(b.data() + kOpenMagic, "DBSV", 4) != 0) return s.opens.end();
  auto it = s.opens.find(get<uint32_t>(b, kOpenId));
  if (it == s.opens.end() || it->second.token != get<uint64_t>(b, kOpenToken)) return s.opens.end();
  return it;
}

}  // namespace

void Dbsv_RefuseInto(DbsvBlock& b, int16_t code) {
  switch (code) {
    case kClose: put<int32_t>(b, kCloseResult, 1); break;
    case 11: case 12: case 13: case 17: case 977: b[kEndFlag] = 1; break;
    case 14: case 15:
      b[kEndFlag] = 1;
      put<int32_t>(b, kFinishResult, kFinishRefused);
      break;
    case 409: case 416: put<int32_t>(b, 314, -1); break;
    case 411: case 415: case 421: case 422: put<int32_t>(b, 332, -1); break;
    case 408: put<int16_t>(b, 336, 0); break;
    case 413: case 414: put<int32_t>(b, 294, -1); break;
    case 417: put<int32_t>(b, 307, -1); break;
    case 432: put<int32_t>(b, 302, -1); break;
    case 31: put<int16_t>(b, 292, 0); break;
    case 33: put<int16_t>(b, 318, 0); break;
    case 35: put<int16_t>(b, 294, 0); break;
    case 37: case 39: case 41: put<int16_t>(b, 302, 0); break;
    case 1302: put<int32_t>(b, 372, 1); break;
    case 1323: put<int32_t>(b, 564, 1); break;
    case 1324: case 1325: put<int32_t>(b, 315, 1); break;
    case 1326: put<int32_t>(b, 376, 1); break;
    case 1410: put<int32_t>(b, 560, 1); break;
    case 1427: put<int32_t>(b, 298, 1); break;
    case 1428: put<int32_t>(b, 302, 1); break;
    case 1432: put<int32_t>(b, 311, 0); break;
    case 1433: case 1435: put<int32_t>(b, 311, 1); break;
    case 1407: put<int32_t>(b, 322, 1); break;
    case 1408: put<int32_t>(b, 326, 1); break;
    case 971: b[290] = 0; break;
    case 132: case 133: put<int32_t>(b, 294, 1); break;
    case 1461: put<int32_t>(b, 348, 0); break;
    case 1446: case 1447: case 1448: case 1449: case 1450: put<int32_t>(b, 348, 1); break;
    default: break;
  }
}

DbsvServer* Dbsv_Create(const DbsvOptions& options) {
  auto* s = new DbsvServer;
  s->options = options;
  std::random_device rd;
  s->rng.seed((static_cast<uint64_t>(rd()) << 32) ^ rd());
  return s;
}

void Dbsv_Destroy(DbsvServer* server) {
  if (!server) return;
  Dbsv_CommitAll(server);
  delete server;
}

int Dbsv_CommitAll(DbsvServer* server) {
  int failed = 0;
  for (auto& [key, f] : server->files)
    if (f->dirty && Dbsv_CommitFile(*f) != 0) failed++;
  return failed;
}

bool Dbsv_Leaving(const DbsvServer* server) { return server->leaving; }
void Dbsv_Leave(DbsvServer* server) {
  if (server->options.leave) server->options.leave(server->leave_failed);
  server->leaving = false;
}
void Dbsv_ConnectionBegins(DbsvServer* server) { server->connections++; }
void Dbsv_ConnectionEnds(DbsvServer* server) { server->connections--; }

size_t Dbsv_OpenCount(const DbsvServer* server) { return server->opens.size(); }
size_t Dbsv_FileCount(const DbsvServer* server) { return server->files.size(); }

void Dbsv_Handle(DbsvServer* server, const DbsvPeer& peer, DbsvBlock& b, std::vector<DbsvBlock>* packets,
                 std::vector<uint8_t>* lead) {
  DbsvServer& s = *server;
  const int16_t code = i16(b, kCode);
  if (code == kOpen || code == kOpenLong) {
    handleOpen(s, peer, b);
    return;
  }
  if (code == kDbEndUnused) {
    handleEndUnused(s, peer, b);
    return;
  }
  auto it = openOf(s, b);
  if (code == kSessionBegin || code == kSessionEnd) {
    // The connection itself is the session; the flag tells the client.
    b[kSessionFlag] = code == kSessionBegin ? 1 : 0;
    return;
  }
  if (it == s.opens.end()) {
    Dbsv_RefuseInto(b, code);
    return;
  }
  DbsvOpen& o = it->second;
  if (code == kClose) {
    int rc = 0;
    closeOpen(s, it, &rc);
    put<int32_t>(b, kCloseResult, rc);
    return;
  }
  if (code == 301 || code == 302) return;  // bracket of a multi-step edit: nothing to do
  if (Dbsv_ElementRequest(s, o, b, packets)) return;
  if (Dbsv_TableRequest(s, o, b)) return;
  if (Dbsv_SearchRequest(s, o, b, lead)) return;
  if (Dbsv_GeometryRequest(s, o, b)) return;
  if (Dbsv_CoordRequest(s, o, b)) return;
  DbgPrt_Printf("dbserve  unknown request %d\n", code);
  Dbsv_RefuseInto(b, code);
}

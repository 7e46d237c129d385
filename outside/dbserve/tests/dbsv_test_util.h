// Helpers of the manager's tests: raw request blocks against an in-process
// handler, in a temporary suite root.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/dbserve/dbsv_server.h"
#include "platform/kernel/config.h"

// mkdtemp makes a unique folder. VEK_ROOT and VEK_RUNDIR are overwritten and the configuration
// reloaded, so a manager created afterwards works inside it.
struct DbsvTestDir {
  std::string dir;
  DbsvTestDir() {
    char templ[] = "/tmp/dbsvXXXXXX";
    dir = mkdtemp(templ);
    setenv("VEK_ROOT", dir.c_str(), 1);
    setenv("VEK_RUNDIR", dir.c_str(), 1);
    Kernel_ConfigReload();
  }
  ~DbsvTestDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
};

// A zeroed block with the code at offset 0. When a source block is given, its control-block region
// is copied in so the request names that open.
inline DbsvBlock DbsvRequest(int16_t code, const DbsvBlock* dbcb_from = nullptr) {
  DbsvBlock b{};
  dbsv::put<int16_t>(b, 0, code);
  if (dbcb_from) std::memcpy(b.data() + dbsv::kDbcb, dbcb_from->data() + dbsv::kDbcb, dbsv::kDbcbSize);
  return b;
}

// One open of a fresh drawing in a fresh manager, with the element and
// data requests the tests use.
struct DbsvOneOpen {
  // Declared first, so the environment is set before Dbsv_Create runs.
  DbsvTestDir dir;
  DbsvServer* s = Dbsv_Create();
  std::string path = dir.path("ONE.DRW");
  DbsvBlock db{};
  DbsvOneOpen() { open(); }
  ~DbsvOneOpen() { Dbsv_Destroy(s); }
  void open() {
    DbsvBlock b = DbsvRequest(-109);
    dbsv::putPascal(b, 290, 256, path);
    db = send(b);
  }
  int32_t close() { return dbsv::i32(send(req(2)), 294); }
  // Packets go to a local vector unless the caller asks for them; the reply comes back in the
  // block itself.
  DbsvBlock send(DbsvBlock b, std::vector<DbsvBlock>* packets = nullptr) {
    std::vector<DbsvBlock> local;
    Dbsv_Handle(s, DbsvPeer{}, b, packets ? packets : &local);
    return b;
  }
  DbsvBlock req(int16_t code) const { return DbsvRequest(code, &db); }
  void keep(const DbsvBlock& reply) { std::memcpy(db.data() + dbsv::kDbcb, reply.data() + dbsv::kDbcb, dbsv::kDbcbSize); }
  // Writes in pieces of at most 256 bytes: 600 bytes go as 256, 256 and 88. Each reply's control
  // block is kept, so the next write continues where the last one ended.
  void data(const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size(); at += 256) {
      DbsvBlock w = req(18);
      uint16_t n = static_cast<uint16_t>(std::min<size_t>(256, bytes.size() - at));
      dbsv::put<uint16_t>(w, 290, n);
      std::memcpy(w.data() + 292, bytes.data() + at, n);
      keep(send(w));
    }
  }
  void seek(int32_t n) {
    DbsvBlock b = req(11);
    dbsv::put<int32_t>(b, 290, n);
    keep(send(b));
  }
  // Appends a whole record (raw path); its element number.
  int32_t append(const std::vector<uint8_t>& record) {
    keep(send(req(13)));
    data(record);
    keep(send(req(14)));
    int32_t p = dbsv::i32(db, dbsv::kRecordPos);
    return p - p / 128 - 1;
  }
  // Both ends count: a start of 10 and an end of 19 give 10 bytes.
  int dataLength() const { return dbsv::u16(db, dbsv::kDataEnd) - dbsv::u16(db, dbsv::kDataStart) + 1; }
  // Reads in pieces of at most 256 bytes, keeping each reply's control block so the next read
  // carries on from there.
  std::vector<uint8_t> read(size_t n) {
    std::vector<uint8_t> out;
    while (out.size() < n) {
      uint16_t piece = static_cast<uint16_t>(std::min<size_t>(256, n - out.size()));
      DbsvBlock b = req(17);
      dbsv::put<uint16_t>(b, 290, piece);
      b = send(b);
      keep(b);
      out.insert(out.end(), b.begin() + 292, b.begin() + 292 + piece);
    }
    return out;
  }
};


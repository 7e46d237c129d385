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
    std::filesystem::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
};

inline DbsvBlock DbsvRequest(int16_t code, const DbsvBlock* dbcb_from = nullptr) {
  DbsvBlock b{};
  dbsv::put<int16_t>(b, 0, code);
  if (dbcb_from) std::memcpy(b.data() + dbsv::kDbcb, dbcb_from->data() + dbsv::kDbcb, dbsv::kDbcbSize);
  return b;
}

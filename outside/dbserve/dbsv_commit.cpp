// Writing a working state back: a new version beside the old file, renamed
// over it, never over a file that was replaced or removed since we loaded it.
#include <signal.h>

#include <cstdlib>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/files.h"
#include "outside/dbserve/dbsv_state.h"

namespace {

// Whether f.path still holds the file we loaded (not replaced, not removed).
bool stillTheLoadedFile(const DbsvFile& f) {
  uint64_t dev = 0, ino = 0;
  return Kernel_FileIdentity(f.path.c_str(), &dev, &ino) && dev == f.device && ino == f.inode;
}

// Reads the header block of the file at f.path, when it is still the file
// we loaded. False otherwise (replaced, removed, short).
bool readDiskHeader(const DbsvFile& f, std::array<uint8_t, kDrawDbBlock>* out) {
  if (!stillTheLoadedFile(f)) return false;
  HANDLE h = CreateFile(f.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  BOOL ok = ReadFile(h, out->data(), kDrawDbBlock, &got, nullptr);
  CloseHandle(h);
  // Only a whole block is a header block to take over.
  return ok && got == kDrawDbBlock;
}

void stopHalfway() {
  const char* hook = std::getenv(kDbsvStopInCommitEnv);
  if (hook && *hook && std::strcmp(hook, "0") != 0) ::raise(SIGSTOP);
}

}  // namespace

void Dbsv_TakeOverHeader(DbsvFile& f) {
  if (!f.on_disk || f.header_changed) return;
  std::array<uint8_t, kDrawDbBlock> now{};
  if (!readDiskHeader(f, &now) || now == f.disk_header) return;
  f.draw.header = now;
  DrawDb_MirrorPaperRect(&f.draw);
  f.disk_header = now;
}

int Dbsv_CommitFile(DbsvFile& f) {
  if (!f.dirty) return 0;
  if (f.on_disk) {
    if (!stillTheLoadedFile(f)) {
      DbgPrt_Printf("dbserve  not written: [%s] was replaced or removed since it was loaded\n", f.path.c_str());
      return 2;
    }
    Dbsv_TakeOverHeader(f);
  } else {
    uint64_t dev = 0, ino = 0;
    // Someone else created a file at the path meanwhile: it is not ours.
    if (Kernel_FileIdentity(f.path.c_str(), &dev, &ino)) {
      DbgPrt_Printf("dbserve  not written: [%s] appeared since it was opened\n", f.path.c_str());
      return 2;
    }
  }
  std::string error;
  if (!DrawDb_Save(f.path, f.draw, &error, stopHalfway)) {
    DbgPrt_Printf("dbserve  write failed [%s] %s\n", f.path.c_str(), error.c_str());
    return 3;
  }
  uint64_t dev = 0, ino = 0;
  if (Kernel_FileIdentity(f.path.c_str(), &dev, &ino)) {
    f.device = dev;
    f.inode = ino;
    f.on_disk = true;
  }
  f.disk_header = f.draw.header;
  f.header_changed = false;
  f.dirty = false;
  return 0;
}

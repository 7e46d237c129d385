// Peer process of the named object tests. Commands (READY is a file the
// peer writes its findings to, then it stays until killed or 60 s pass):
//   hold-mutex NAME READY          creates NAME owned
//   hold-event NAME READY          creates the event NAME
//   hold-mapping NAME TEXT READY   creates the 4096-byte mapping NAME and
//                                  writes TEXT at its start; READY gets
//                                  "new" or "exists" and the text it found
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/named_objects.h"
#include "platform/kernel/text.h"

namespace {

void writeReady(const char* path, const std::string& text) {
  std::string tmp = std::string(path) + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
  ::rename(tmp.c_str(), path);
}

[[noreturn]] void stay() {
  std::this_thread::sleep_for(std::chrono::seconds(60));
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc < 2) return 2;
  std::string command = argv[1];
  if (command == "hold-mutex" && argc == 4) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, argv[2]);
    if (!mutex) return 3;
    writeReady(argv[3], GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "new");
    stay();
  }
  if (command == "hold-event" && argc == 4) {
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, argv[2]);
    if (!event) return 3;
    writeReady(argv[3], GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "new");
    stay();
  }
  if (command == "hold-mapping" && argc == 5) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, argv[2]);
    if (!mapping) return 3;
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view) return 4;
    std::string found(view, strnlen(view, 4096));
    std::strncpy(view, argv[3], 4095);
    writeReady(argv[4], std::string(existed ? "exists " : "new ") + found);
    stay();
  }
  return 2;
}

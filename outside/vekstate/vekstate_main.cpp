// vekstate: the state monitor. Shows the slots of the shared state block as
// tab-separated UTF-8 lines; without arguments it watches the block (and
// creates it when it is missing) until SIGINT or SIGTERM, with --once it
// prints the block as it stands.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/named_objects.h"
#include "platform/kernel/text.h"
#include "spooler/state/vek_state.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

const char* stateName(int32_t state) {
  static const char8_t* const names[] = {u8"待機中", u8"指示待ち", u8"印刷中", u8"エラー発生"};
  if (state < 0 || state > 3) return "?";
  return reinterpret_cast<const char*>(names[state]);
}

void appendByte(std::string& out, unsigned char c) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
  out += escaped;
}

// A CP932 field as UTF-8; bytes that are no character, and control
// characters (the tab included, it separates the fields), as \xNN so that
// nothing in the block can drive the terminal.
std::string showText(const char* field, size_t size) {
  std::string out;
  size_t i = 0;
  while (i < size && field[i]) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    size_t len = Kernel_IsLeadByte(c) && i + 1 < size && field[i + 1] ? 2 : 1;
    if (len == 1 && (c < 0x20 || c == 0x7F)) {
      appendByte(out, c);
    } else if (len == 1 && c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (auto utf8 = Kernel_Cp932ToUtf8(std::string_view(field + i, len))) {
      out += *utf8;
    } else {
      for (size_t k = 0; k < len; ++k) appendByte(out, static_cast<unsigned char>(field[i + k]));
    }
    i += len;
  }
  return out;
}

void print(const VekState* block) {
  std::printf("monitor\t0x%08X\n", block->monitor_window);
  for (int i = 0; i < VEKSTATE_SLOTS; ++i) {
    const VekStateSlot& slot = block->slots[i];
    if (slot.machine_id == 0) continue;
    std::printf("%d\t%d\t%s\t%s\t0x%08X\t%d\t%s\t%s\t%u\t0x%08X\t%u\t0x%08X\t%d\t%d\n", i, slot.machine_id,
                showText(slot.device_name, sizeof slot.device_name).c_str(),
                showText(slot.short_name, sizeof slot.short_name).c_str(), slot.window, slot.state,
                stateName(slot.state), showText(slot.sheet_name, sizeof slot.sheet_name).c_str(), slot.pid,
                slot.devmain, VekStateSlot_Stop(&slot), VekStateSlot_DrvWindow(&slot),
                VekStateSlot_RequestCode(&slot), VekStateSlot_RequestValue(&slot));
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  const bool once = argc == 2 && std::strcmp(argv[1], "--once") == 0;
  if (argc > 1 && !once) {
    std::fputs("usage: vekstate [--once]\n", stderr);
    return 2;
  }
  HANDLE mapping = once ? OpenFileMappingA(FILE_MAP_READ, FALSE, "SHAREMEM_VEKSTATE")
                        : CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(VekState),
                                             "SHAREMEM_VEKSTATE");
  if (!mapping) {
    std::fputs("vekstate: no shared state block\n", stderr);
    return 1;
  }
  const auto* block = static_cast<const VekState*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(VekState)));
  if (!block) {
    std::fputs("vekstate: no shared state block\n", stderr);
    return 1;
  }
  print(block);
  if (!once) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::vector<char> seen(reinterpret_cast<const char*>(block), reinterpret_cast<const char*>(block) + sizeof(VekState));
    while (!g_stop) {
      for (int i = 0; i < 10 && !g_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::memcmp(seen.data(), block, seen.size()) != 0) {
        std::memcpy(seen.data(), block, seen.size());
        print(block);
      }
    }
  }
  UnmapViewOfFile(block);
  CloseHandle(mapping);
  return 0;
}

// vekstate: the state monitor. Shows the slots of the shared state block as
// tab-separated UTF-8 lines; without arguments it watches the block (and
// creates it when it is missing) until SIGINT or SIGTERM, with --once it
// prints the block as it stands. While it watches, its hidden window's
// handle is at offset 0 of the block, so the spoolers tell it of their
// changes (WM_USER+8, shown as a line "changed"); changes nobody announces
// (stop flags, driver windows) are seen by comparing the block.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"
#include "spooler/state/vek_state.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

bool g_told = false;

LRESULT monitorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == VEKSTATE_MSG_CHANGED) {
    g_told = true;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND createMonitorWindow() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = monitorProc;
  wc.lpszClassName = "VekStateMonitor";
  if (!RegisterClassExA(&wc)) return 0;
  return CreateWindowExA(0, "VekStateMonitor", "vekstate", WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, 0, nullptr);
}

std::atomic_ref<uint32_t> monitorField(VekState* block) { return std::atomic_ref<uint32_t>(block->monitor_window); }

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

const KernelProgram kVekstate{"vekstate",
                              "usage: vekstate          watch the shared state block (made when missing) until "
                              "Ctrl-C;\n"
                              "                         the first line names the monitor window it published\n"
                              "       vekstate --once   print the block as it stands\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekstate);
  const bool once = argc >= 2 && std::strcmp(argv[1], "--once") == 0;
  if (argc > (once ? 2 : 1)) return Kernel_BadArgument(kVekstate, argv[once ? 2 : 1]);
  if (std::string problem = Kernel_RunDirProblem(); !problem.empty())
    return Kernel_PrintError("vekstate", "cannot start: " + problem);
  HANDLE mapping = once ? OpenFileMappingA(FILE_MAP_READ, FALSE, "SHAREMEM_VEKSTATE")
                        : CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(VekState),
                                             "SHAREMEM_VEKSTATE");
  if (!mapping) {
    // Reading needs a block some spooler (or a watching vekstate) has made.
    if (once && GetLastError() == ERROR_FILE_NOT_FOUND) return Kernel_PrintError("vekstate", "no shared state block");
    return Kernel_PrintError("vekstate", std::string(once ? "cannot open" : "cannot make") +
                                             " the shared state block: " + Kernel_ErrorText(GetLastError()));
  }
  auto* block = static_cast<VekState*>(
      MapViewOfFile(mapping, once ? FILE_MAP_READ : FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(VekState)));
  if (!block) {
    return Kernel_PrintError("vekstate", "cannot map the shared state block: " + Kernel_ErrorText(GetLastError()));
  }
  if (once) print(block);
  if (!once) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    HWND window = createMonitorWindow();
    if (window) {
      // Under the block's mutex: a spooler reads the field while it holds
      // it, so it never posts to a window half published or taken back.
      const bool locked = VekState_Lock();
      monitorField(block).store(window);
      if (locked) VekState_Unlock();
    } else {
      Kernel_PrintError("vekstate", "no monitor window (" + Kernel_ErrorText(GetLastError()) +
                                        "); changes are seen by polling only");
    }
    // The first line shows the window just published, for the spoolers to be
    // matched against.
    print(block);
    std::vector<char> seen(reinterpret_cast<const char*>(block), reinterpret_cast<const char*>(block) + sizeof(VekState));
    while (!g_stop) {
      for (int i = 0; i < 25 && !g_stop && !g_told; ++i) {
        Ui_Pump();
        if (!g_told) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (g_told) {
        g_told = false;
        std::puts("changed");
      }
      if (std::memcmp(seen.data(), block, seen.size()) != 0) {
        std::memcpy(seen.data(), block, seen.size());
        print(block);
      }
      std::fflush(stdout);
    }
    if (window) {
      // Another monitor may have taken the field since.
      const bool locked = VekState_Lock();
      uint32_t mine = window;
      monitorField(block).compare_exchange_strong(mine, 0);
      if (locked) VekState_Unlock();
      DestroyWindow(window);
    }
  }
  UnmapViewOfFile(block);
  CloseHandle(mapping);
  return 0;
}

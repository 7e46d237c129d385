// spoolnode: a test spooler without the spooler's dialog. It restores its
// reservation list, serves its job and list pipes and acts on what they post
// as the main dialog would: queue and publish each job (or forward it to
// another machine and discard it once taken), finish every K-th head.
// SIGTERM stops it in order: reception stopped, closing record, list saved.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/listmail/list_mail.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/transfer/throw_control.h"
#include "spooler/transfer/throw_remote.h"
#include "spooler/transfer/throw_sheet.h"
#include "spooler/machine/machine.h"
#include "toolframe/printsheet/sheet_links.h"

namespace {

const KernelProgram kSpoolnode{
    "spoolnode",
    "usage: spoolnode MID [--forward MID2 --to NAME] [--finish-every K] [--dump]\n"
    "  a test spooler of machine MID; --dump prints its saved list and exits\n"
    "  (only while no spooler serves MID: it reads the list as a start does)\n"};

// A job message carries the received VekSheetJob in lparam, and TakeJob then decides whether it is
// queued or discarded.
constexpr UINT kJobMessage = 0x400;          // WM_USER: a received job
constexpr UINT kStopMessage = 0x400 + 100;   // SIGTERM arrived
constexpr int kExitSecondInstance = 3;

// Settings parsed once in main; queued counts only jobs the list accepted, so forwarded or refused
// jobs do not advance the finish cycle.
struct Node {
  long machine_id = 0;
  long forward_to = 0;
  int forward_net = 0;
  int finish_every = 0;
  int queued = 0;
} g_node;

// Each line is flushed at once, so a process killed right after still leaves it in the log the
// kill-loop test reads.
void Line(const char* format, long number, const char* text) {
  std::printf(format, number, text);
  std::fflush(stdout);
}

// The name is cut to what fits 40 bytes with its terminator.
std::string SheetName(const VekSheetRecord* record) {
  char name[40] = "";
  VekSheet_SheetName(record, name, sizeof name);
  return name;
}

// Every sheet is readdressed to the forward machine and net before the send; only a result of 1
// counts as taken.
bool Forward(HWND window, VekSheetJob* job) {
  for (VekSheetRecord* r = job->First(); r; r = VekSheet_Next(r)) {
    r->print.machine_id = static_cast<int32_t>(g_node.forward_to);
    r->print.remote = static_cast<int8_t>(g_node.forward_net);
  }
  char prefix[MAX_PATH];
  return ThrowRemote(window, prefix, job->First(), nullptr) == 1;
}

void TakeJob(HWND window, VekSheetJob* job) {
  std::string name = SheetName(job->First());
  // A failed forward falls through to queueing the job here, so it is kept rather than lost.
  if (g_node.forward_to && Forward(window, job)) {
    // The number is read before the discard, which ends the job.
    long number = job->number;
    VekQueue_Discard(job);  // the line after the files are gone
    Line("forwarded %ld %s\n", number, name.c_str());
    return;
  }
  long number = job->number;
  if (!VekQueue_Add(window, job)) {
    Line("refused %ld %s\n", number, name.c_str());
    VekQueue_Discard(job);
    return;
  }
  // The number is read from the list's last position, not from job.
  Line("queued %ld %s\n", VekQueue_JobSheets(VekQueue_Count())->number, name.c_str());
  // With K = 3 the third, sixth and so on accepted job finishes the head at position 1, which may
  // be an older job than the one just queued.
  if (g_node.finish_every > 0 && ++g_node.queued % g_node.finish_every == 0) {
    long head = VekQueue_JobSheets(1)->number;
    std::string head_name = SheetName(VekQueue_SheetRecord(1, 0));
    // "finishing" before the delete, so a kill between the two still shows
    // which job was on its way out.
    Line("finishing %ld %s\n", head, head_name.c_str());
    // The finished line appears only when the delete succeeds, so a finishing line without it
    // marks a job that may still be listed.
    if (VekQueue_Delete(1)) Line("finished %ld %s\n", head, head_name.c_str());
  }
  // Subscribers get the list after every job, including after a finish.
  VekSpool_PublishList(window);
}

LRESULT NodeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kJobMessage:
      TakeJob(window, reinterpret_cast<VekSheetJob*>(lparam));
      return 0;
    case kListMailMessage:
      if (wparam == kListMailSubscribe) VekSpool_PublishList(window);
      return 0;
    // Reception stops first, so no job arrives after the closing record or the save;
    // PostQuitMessage then passes 0 or 1 from the save out as the exit code.
    case kStopMessage:
      ThrowControl_Stop();
      VekSpool_PublishList(0);
      VekSpool_ListServerStop(static_cast<int>(g_node.machine_id));
      PostQuitMessage(VekSpool_QueueSave() ? 0 : 1);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

// Prints every listed job, then each of its sheets, then each file in the drawing's folder with
// the drawing's base name and any extension; the kill-loop test parses these job, sheet and file
// lines.
int Dump() {
  for (int p = 1; p <= VekQueue_Count(); ++p) {
    std::printf("job %d %ld state %d sheets %zu\n", p, VekQueue_JobSheets(p)->number,
                VekQueue_JobNode(p)->state, VekQueue_JobSheets(p)->Count());
    // The sheets of a job are walked until the first index without a record.
    for (int s = 0; VekQueue_SheetRecord(p, s); ++s) {
      const VekSheetRecord* record = VekQueue_SheetRecord(p, s);
      char path[100] = "";
      VekSheet_DrawingPath(record, path, sizeof path);
      std::printf("sheet %s %s\n", SheetName(record).c_str(), path);
      const std::string pattern = Path_WithExt(path, ".*");
      // The folder prefix is kept because the found names carry no folder.
      const std::string folder = pattern.substr(0, Path_NameStart(pattern));
      WIN32_FIND_DATA found;
      HANDLE search = FindFirstFile(pattern.c_str(), &found);
      if (search == INVALID_HANDLE_VALUE) continue;
      do {
        std::printf("file %s%s\n", folder.c_str(), found.cFileName);
      } while (FindNextFile(search, &found));
      FindClose(search);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kSpoolnode);
  bool dump = false;
  std::string to;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Consumes the next argument and accepts it only if all of it is a decimal number above zero.
    auto number = [&](long* out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      *out = std::strtol(argv[++i], &end, 10);
      return *argv[i] && !*end && *out > 0;
    };
    long value = 0;
    if (arg == "--dump") {
      dump = true;
    } else if (arg == "--forward") {
      if (!number(&g_node.forward_to)) return Kernel_UsageError(kSpoolnode, "--forward needs a machine id");
    } else if (arg == "--to") {
      if (++i >= argc) return Kernel_UsageError(kSpoolnode, "--to needs a computer name");
      to = argv[i];
    } else if (arg == "--finish-every") {
      if (!number(&value)) return Kernel_UsageError(kSpoolnode, "--finish-every needs a count");
      g_node.finish_every = static_cast<int>(value);
    } else if (g_node.machine_id == 0 && arg[0] != '-') {
      char* end = nullptr;
      g_node.machine_id = std::strtol(argv[i], &end, 10);
      if (*end || g_node.machine_id <= 0) return Kernel_BadArgument(kSpoolnode, argv[i]);
    } else {
      return Kernel_BadArgument(kSpoolnode, argv[i]);
    }
  }
  if (g_node.machine_id == 0) return Kernel_UsageError(kSpoolnode, "no machine id given");
  if (!to.empty()) {
    // A negative net id means the name is unknown.
    g_node.forward_net = VekThrow_NetIdOfName(to.c_str());
    if (g_node.forward_net < 0) return Kernel_UsageError(kSpoolnode, "unknown computer '" + to + "'");
  }
  if (g_node.forward_to && to.empty()) g_node.forward_net = 0;

  // SIGTERM is taken by a thread of its own, which hands it to the window.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // Both SIGTERM and SIGINT are blocked before any thread starts, so every later thread inherits
  // the mask and only sigwait receives them.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // The dump reads the list as a start does (renaming save files, removing
  // leftovers), so it too needs the machine to itself: it holds the job
  // pipe meanwhile, and refuses while a spooler serves the machine.
  if (!ThrowControlInit(static_cast<int>(g_node.machine_id))) {
    Kernel_PrintError("spoolnode", "machine " + std::to_string(g_node.machine_id) + " is served by another spooler" +
                                       (dump ? ": stop it before --dump" : ""));
    // Exit code 3 tells a second instance apart from a usage or setup failure.
    return kExitSecondInstance;
  }
  if (!VekQueue_ConfigureFromSettings(static_cast<int>(g_node.machine_id)))
    return Kernel_PrintError("spoolnode", "no spool folder for machine " + std::to_string(g_node.machine_id));
  if (VekSpool_QueueRestore() != 1) return Kernel_PrintError("spoolnode", "the reservation list cannot be read");
  if (dump) {
    const int code = Dump();
    // Stopping releases the job pipe held since the init.
    ThrowControl_Stop();
    return code;
  }
  // One restored line per start; the kill-loop test waits on their count.
  Line("restored %ld%s\n", VekQueue_Count(), "");

  WNDCLASSA node_class{};
  node_class.lpfnWndProc = NodeProc;
  node_class.lpszClassName = "VekSpoolNode";
  RegisterClassA(&node_class);
  HWND window = CreateWindowExA(0, "VekSpoolNode", "spoolnode", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  if (!window) return Kernel_PrintError("spoolnode", "the node's window cannot be made");
  // The thread waits for one signal and posts the stop message; being detached, it needs no join
  // at exit.
  std::thread([window, stop_signals] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    PostMessageA(window, kStopMessage, 0, 0);
  }).detach();
  // Reception starts only once the window exists, so every received job has a window to be posted
  // to.
  ThrowControl_Start(window);
  AllListMailOpen(window, static_cast<int>(g_node.machine_id));
  VekSpool_PublishList(window);

  MSG message;
  while (GetMessageA(&message, 0, 0, 0) > 0) DispatchMessageA(&message);
  // After WM_QUIT, wParam holds the code given to PostQuitMessage.
  return static_cast<int>(message.wParam);
}

// The spooler's one send-status window: made for the machine's printer
// queue when the main dialog asks for it or a print run holds the queue,
// kept for the life of the process.
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>

#include "base/devdef/device_def.h"
#include "maker/devinfo/devinfo.h"
#include "maker/settings/settings.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/printers/port_binding.h"
#include "spooler/splemu/splemu_object.h"
#include "spooler/splemu/splemu_queue.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

constexpr int kPdfMachine = 12003;
constexpr int kPrinterSize = 256;

// Creation runs under the lock, so two threads never make two windows; the
// object, once made, lives until SplEmu_Destroy and, past it, until the
// last hold using it has returned. Nothing under the lock waits for the
// dialog's thread: the main dialog is looked up before it is taken (the
// dialog answers for its title).
std::mutex g_lock;
std::condition_variable g_holds_done;
SplEmuWindow* g_emu = nullptr;
int g_machine = 0;
int g_holds = 0;

SplEmuWindow* Current() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_emu;
}

// The machine's device definition; false when it cannot be read.
bool ReadCommon(int machine_id, VekDeviceDef* def) {
  int status = -1;
  device_common_read(machine_id, &def->common, &status);
  return status == 0;
}

// The printer named by the machine's default property file, when it reads.
void PrinterFromPpt(int machine_id, char* printer) {
  char path[MAX_PATH] = {};
  if (!VekPrn_CabinetPptPath(machine_id, 1, 0, path)) return;
  DEVMODEA* devmode = nullptr;
  if (!VekPrn_PptRead(path, &devmode)) return;
  char name[kPrinterSize] = {};
  if (VekPrn_PptPrinterName(devmode, name) == 0 && name[0]) std::snprintf(printer, kPrinterSize, "%s", name);
  std::free(devmode);
}

// The window for the machine's queue, shown above `main`. The queue lookup
// tells the operator why it failed when `messages` is 1 (never from a print
// thread: its box would stand alone beside the dialog).
int CreateLocked(int machine_id, HWND main, int messages) {
  if (g_emu) return 0;
  VekDeviceDef def{};
  bool known = ReadCommon(machine_id, &def);
  const char* name = known ? VekDevDef_Name(&def) : "";
  char printer[kPrinterSize] = {};
  if (VekPort_FindPrinterForDevice(machine_id, printer, messages) != 0) return 0;
  char title[128];
  if (VekIni_IsVekEnv()) {
    if (!known) return 0;
    std::snprintf(title, sizeof title, "送信状況(%s)", name);
  } else {
    std::snprintf(title, sizeof title, "送信状況");
    PrinterFromPpt(machine_id, printer);
  }
  int choice = DevInf_VekMachine_IdCheck_PrintDriverUse(machine_id) ? 1 : 0;
  SplEmuWindow* emu = SplEmu_Start(0, 0, printer, choice);
  if (!emu) return 0;
  SplEmu_SetTitle(emu, title);
  SplEmu_SetPrinterChoice(emu, choice);
  SplEmu_SetMainDialog(emu, main);
  g_emu = emu;
  g_machine = machine_id;
  return 1;
}

HWND MainWindowOf(int machine_id) {
  VekDeviceDef def{};
  return SplEmu_FindMainWindow(machine_id, ReadCommon(machine_id, &def) ? VekDevDef_Name(&def) : "");
}

}  // namespace

int SplEmu_HasPrinter(int machine_id) {
  if (machine_id == kPdfMachine) return 0;
  char printer[kPrinterSize];
  return VekPort_FindPrinterForDevice(machine_id, printer, 0) == 0 ? 1 : 0;
}

int SplEmu_Create(int machine_id) {
  if (Current()) return 0;
  HWND main = MainWindowOf(machine_id);
  std::lock_guard<std::mutex> g(g_lock);
  return CreateLocked(machine_id, main, 1);
}

void SplEmu_Show() {
  SplEmuWindow* emu = Current();
  if (!emu) return;
  // A window a print thread made has its dialog's hook put on here, on the
  // dialog's thread.
  SplEmu_HookMainDialogHere(emu);
  SplEmu_ShowAbove(emu, emu->mainDialog);
}

void SplEmu_Hide() {
  SplEmuWindow* emu = Current();
  if (!emu) return;
  ShowWindow(emu->window, SW_HIDE);
  SendMessageA(emu->window, WM_EXITSIZEMOVE, 0, 0);  // saves the geometry
}

int SplEmu_PrinterOpens() {
  SplEmuWindow* emu = Current();
  if (!emu) return 0;
  char name[kSplEmuNameSize];
  SplEmu_GetPrinterName(emu, name);
  return SplEmu_PrinterOpens(name) ? 1 : 0;
}

void SplEmu_Rebind() {
  int machine_id;
  SplEmuWindow* emu;
  {
    std::lock_guard<std::mutex> g(g_lock);
    emu = g_emu;
    machine_id = g_machine;
  }
  if (!emu) return;
  char printer[kPrinterSize] = {};
  if (VekPort_FindPrinterForDevice(machine_id, printer, 0) != 0) return;
  SplEmu_RequestPrinter(emu, printer);
  PostMessageA(emu->window, WM_COMMAND, kSplEmuCmdSwitchRequested, 0);
}

int SplEmu_Hold(int machine_id) {
  VekDeviceDef def{};
  if (!ReadCommon(machine_id, &def) || !VekDevDef_UsesPrinterQueue(&def)) return 0;
  char printer[kPrinterSize];
  if (VekPort_FindPrinterForDevice(machine_id, printer, 0) != 0) return 0;
  // A window is made only beside the spooler's dialog: once the dialog is
  // gone the spooler is ending, and no window thread may start behind it.
  HWND main = Current() ? HWND{0} : MainWindowOf(machine_id);
  SplEmuWindow* emu;
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (main) CreateLocked(machine_id, main, 0);
    emu = g_emu;
    if (!emu) return 0;
    ++g_holds;  // SplEmu_Destroy frees the object only after this hold
  }
  // The hold blocks until the queue sends nothing of others: outside the
  // lock, so the dialog thread can still show and hide the window.
  int held = SplEmu_HoldQueue(emu);
  {
    std::lock_guard<std::mutex> g(g_lock);
    --g_holds;
  }
  g_holds_done.notify_all();
  return held ? 1 : -1;
}

void SplEmu_Release() {
  if (SplEmuWindow* emu = Current()) SplEmu_ReleaseQueue(emu);
}

void SplEmu_Destroy() {
  SplEmuWindow* emu;
  {
    std::lock_guard<std::mutex> g(g_lock);
    emu = g_emu;
    g_emu = nullptr;
    g_machine = 0;
  }
  if (!emu) return;
  SplEmu_EndWindow(emu);  // lets every waiting hold go
  {
    std::unique_lock<std::mutex> g(g_lock);
    g_holds_done.wait(g, [] { return g_holds == 0; });
  }
  SplEmu_FreeObject(emu);
}

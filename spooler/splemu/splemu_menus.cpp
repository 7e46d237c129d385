// The window's commands and its menus: the job menu built once, the printer
// and port popups filled again each time they open.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/print/winspool.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "spooler/printers/printer_queues.h"
#include "spooler/splemu/splemu_object.h"
#include "spooler/splemu/splemu_queue.h"

namespace {

// Deletes position 0 until the count reaches zero, so every item goes whatever its id or type.
void Clear(HMENU menu) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
}

// The popup is rebuilt from the local printers followed by the connections, and the item whose
// text equals the watched printer's name exactly, case included, is ticked.
void FillPrinterMenu(SplEmuWindow* emu) {
  std::vector<std::string> names = SplEmu_PrinterNames();
  if (names.empty()) return;  // the menu keeps what it had
  Clear(emu->printerMenu);
  UINT id = kSplEmuCmdPrinterFirst;
  for (const auto& n : names) {
    // Printer ids run from kSplEmuCmdPrinterFirst up to but not including kSplEmuCmdPortFirst, the
    // range SplEmu_MenuCommand maps back to a printer; names beyond that room are left out rather
    // than given port ids.
    if (id >= kSplEmuCmdPortFirst) break;
    UINT flags = MF_STRING | (n == emu->printerName ? MF_CHECKED : MF_UNCHECKED);
    // The item's text is the printer's name, and SplEmu_MenuCommand reads it back by id, so the
    // text is the only link between an item and the printer it opens.
    AppendMenuA(emu->printerMenu, flags, id++, n.c_str());
  }
}

// A network printer's ports are its server's: "\\server\printer".
std::string ServerOf(const SplEmuPrinterState& state) {
  if (!(state.attributes & PRINTER_ATTRIBUTE_NETWORK)) return {};
  size_t start = state.name.find_first_not_of('\\');
  if (start == std::string::npos) return {};
  size_t end = state.name.find('\\', start);
  return "\\\\" + state.name.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// When the printer's state cannot be read, the local ports are listed and none is ticked.
void FillPortMenu(SplEmuWindow* emu) {
  Clear(emu->portMenu);
  SplEmuPrinterState state;
  bool readable = SplEmu_ReadPrinterState(emu->printer, &state);
  std::string server = readable ? ServerOf(state) : std::string();
  std::vector<std::string> ports = SplEmu_Ports(server.empty() ? nullptr : server.c_str());
  // A single grayed item cannot be chosen, so an empty port list offers no command at all.
  if (ports.empty()) {
    AppendMenuA(emu->portMenu, MF_STRING | MF_GRAYED, kSplEmuCmdPortFirst, "（変更できません）");
    return;
  }
  UINT id = kSplEmuCmdPortFirst;
  for (const auto& p : ports) {
    // Ports take ids from kSplEmuCmdPortFirst to kSplEmuCmdPortFirst + 97. With 120 ports, 98 are
    // listed and +98 and +99 are left for the notes, so every item stays inside the 100 ids
    // SplEmu_MenuCommand treats as ports.
    if (id >= kSplEmuCmdPortFirst + 98) break;  // room for the two notes
    UINT flags = MF_STRING | (readable && p == state.port ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuA(emu->portMenu, flags, id++, p.c_str());
  }
  // The notes are added only when portNotes is 0.
  if (!emu->portNotes) {
    // As port names the print layer refuses them, so choosing one changes
    // nothing.
    AppendMenuA(emu->portMenu, MF_SEPARATOR, 0, nullptr);
    // The notes take the next ids after the last port, so they fall in the port range and their
    // text reaches VekSpool_SetPrinterPort when chosen.
    AppendMenuA(emu->portMenu, MF_STRING, id++, "LPTﾎﾟｰﾄはＬinkＢoardで");
    AppendMenuA(emu->portMenu, MF_STRING, id++, "選択した物が優先されます");
  }
}

// SplEmu_SettingsSubmenu must already return the window's settings submenu. The first two items of
// that submenu are turned into the printer and port popups. When printerChoice is 0 the printer
// item is grayed and its popup stays empty.
void BuildSettingsPopups(SplEmuWindow* emu) {
  HMENU settings = SplEmu_SettingsSubmenu(emu);
  emu->printerMenu = CreatePopupMenu();
  emu->portMenu = CreatePopupMenu();
  ModifyMenuA(settings, 0, MF_BYPOSITION | MF_POPUP, static_cast<UINT_PTR>(emu->printerMenu),
              "監視先ﾌﾟﾘﾝﾀﾄﾞﾗｲﾊﾞの変更");
  ModifyMenuA(settings, 1, MF_BYPOSITION | MF_POPUP, static_cast<UINT_PTR>(emu->portMenu), "接続先ポートの変更");
  EnableMenuItem(settings, 0, MF_BYPOSITION | (emu->printerChoice ? MF_ENABLED : MF_GRAYED));
  if (emu->printerChoice) FillPrinterMenu(emu);
  FillPortMenu(emu);
}

// The buffer starts zeroed, so an id not found in the menu gives an empty string. A longer text
// comes back cut to the buffer.
std::string ItemText(HMENU menu, int command) {
  char text[kSplEmuNameSize + 8] = {};
  GetMenuStringA(menu, command, text, sizeof text, MF_BYCOMMAND);
  return text;
}

// The walk starts from -1 so the first selected row is found. Each selected row sends the command
// to the job whose id SplEmu_Refresh stored in that row's item data.
void ControlSelected(SplEmuWindow* emu, DWORD command) {
  for (int row = ListView_GetNextItem(emu->list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(emu->list, row, LVNI_SELECTED)) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (ListView_GetItem(emu->list, &item))
      VekSpool_JobControl(emu->printerName, static_cast<uint32_t>(item.lParam), static_cast<int>(command));  // refusals not reported
  }
}

// The new tick is the opposite of the menu bar's current state and is copied to the job menu so
// both agree. It is set before the print layer answers; the next refresh sets both menus again
// from the printer's real paused status.
void TogglePause(SplEmuWindow* emu) {
  HMENU queue = SplEmu_QueueSubmenu(emu);
  bool ticked = !(GetMenuState(queue, kSplEmuCmdPauseQueue, MF_BYCOMMAND) & MF_CHECKED);
  UINT check = MF_BYCOMMAND | (ticked ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(queue, kSplEmuCmdPauseQueue, check);
  CheckMenuItem(emu->jobMenu, kSplEmuCmdPauseQueue, check);
  VekSpool_PrinterControl(emu->printerName, ticked ? PRINTER_CONTROL_PAUSE : PRINTER_CONTROL_RESUME);
}

}  // namespace

// Built once per window: the queue commands, a separator, then the commands on selected jobs,
// followed by the settings popups.
void SplEmu_BuildJobMenu(SplEmuWindow* emu) {
  emu->jobMenu = CreatePopupMenu();
  AppendMenuA(emu->jobMenu, MF_STRING, kSplEmuCmdPauseQueue, "送信の一時停止");
  AppendMenuA(emu->jobMenu, MF_STRING, kSplEmuCmdPurge, "全ジョブの削除");
  AppendMenuA(emu->jobMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(emu->jobMenu, MF_STRING, kSplEmuCmdPauseJobs, "選択中ジョブの一時停止");
  AppendMenuA(emu->jobMenu, MF_STRING, kSplEmuCmdResumeJobs, "選択中ジョブの再開");
  AppendMenuA(emu->jobMenu, MF_STRING, kSplEmuCmdCancelJobs, "選択中ジョブの削除(DEL)");
  BuildSettingsPopups(emu);
}

// Called as a popup is about to open. Opening the settings submenu itself refills both lists, so
// they are current before either popup is reached.
void SplEmu_InitMenuPopup(SplEmuWindow* emu, HMENU popup) {
  if (popup == emu->printerMenu && emu->printerChoice) FillPrinterMenu(emu);
  if (popup == emu->portMenu) FillPortMenu(emu);
  if (popup == SplEmu_SettingsSubmenu(emu)) {
    if (emu->printerChoice) FillPrinterMenu(emu);
    FillPortMenu(emu);
  }
}

void SplEmu_MenuCommand(SplEmuWindow* emu, int command) {
  // A printer id from kSplEmuCmdPrinterFirst up to kSplEmuCmdPortFirst is handled here. An id from
  // kSplEmuCmdPortFirst to kSplEmuCmdPortFirst + 99 is a port: for example kSplEmuCmdPortFirst + 5
  // is the port popup's sixth item. The fixed commands must lie outside both ranges to reach the
  // switch.
  if (command >= kSplEmuCmdPrinterFirst && command < kSplEmuCmdPortFirst) {
    // SplEmu_SwitchPrinter keeps the watched printer when the name is empty or does not open.
    SplEmu_SwitchPrinter(emu, ItemText(emu->printerMenu, command).c_str());
    return;
  }
  if (command >= kSplEmuCmdPortFirst && command < kSplEmuCmdPortFirst + 100) {
    std::string port = ItemText(emu->portMenu, command);
    // An id with no item in the popup gives empty text and changes nothing.
    if (!port.empty()) VekSpool_SetPrinterPort(emu->printerName, port.c_str());  // refusals not reported
    return;
  }
  switch (command) {
    case kSplEmuCmdRefresh:
    case kSplEmuCmdRefreshMenu:
      SplEmu_Refresh(emu);
      break;
    case kSplEmuCmdCancelSelected:
    case kSplEmuCmdCancelJobs:
      ControlSelected(emu, JOB_CONTROL_CANCEL);
      break;
    case kSplEmuCmdPauseJobs:
      ControlSelected(emu, JOB_CONTROL_PAUSE);
      break;
    case kSplEmuCmdResumeJobs:
      ControlSelected(emu, JOB_CONTROL_RESUME);
      break;
    case kSplEmuCmdPurge:
      VekSpool_PrinterControl(emu->printerName, PRINTER_CONTROL_PURGE);
      break;
    case kSplEmuCmdPauseQueue:
      TogglePause(emu);
      break;
    // SplEmu_Rebind leaves the name in requested on another thread and posts this command. The
    // name is copied under nameLock and the lock is dropped before switching, because
    // SplEmu_SwitchPrinter takes the same non-recursive mutex to write printerName.
    case kSplEmuCmdSwitchRequested: {
      char name[kSplEmuNameSize];
      {
        std::lock_guard<std::mutex> g(emu->nameLock);
        std::snprintf(name, sizeof name, "%s", emu->requested);
      }
      SplEmu_SwitchPrinter(emu, name);
      break;
    }
  }
}

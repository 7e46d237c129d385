/*
 * Adds the spooler's own entries to the dialog's system menu and acts on them. Which entries exist
 * is decided once in VekSpool_BuildSystemMenu, from the machine id and whether the machine prints
 * through a printer queue. Every later call finds entries by command id, so an entry a machine
 * never got is passed over by the menu calls. The two switches keep their state twice: as the
 * entry's check mark, and in the machine's stored settings, rewritten on each toggle.
 */
#include "spooler/maindialog/main_system_menu.h"

#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/kernel/process.h"
#include "platform/user/menu.h"
#include "spooler/machine/machine.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/launch/tool_launch.h"
#include "spooler/launch/vek_spool.h"

namespace {

bool HasRipV2Switch(long mid) { return mid == 8651 || mid == 8653; }

bool PrintsThroughPrinterDriver() { return VekDevDef_UsesPrinterQueue(&VekSpool_Ctx().def) != 0; }

// GetMenuState answers 0xFFFFFFFF when the menu has no item with this command, which is how a
// machine's missing entries are told apart.
bool HasEntry(HMENU menu, UINT command) { return GetMenuState(menu, command, MF_BYCOMMAND) != 0xFFFFFFFFu; }

// Flips the entry's check: the new state.
bool ToggleCheck(HMENU menu, UINT command) {
  // The entry is unchecked now, so the new state is on. The returned value is the state after the
  // flip, not before it.
  const bool on = (GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) == 0;
  CheckMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  return on;
}

void StartEnvironmentProgram() {
  // Not waited for: the settings program runs beside the spooler.
  const std::vector<std::string> argv{"VEKENV.EXE"};
  // The process handle is closed at once; the environment program keeps running on its own.
  HANDLE process = Kernel_StartProcess(VekSpool_ProgramName("VEKENV.EXE").c_str(), argv, nullptr, true);
  if (process)
    CloseHandle(process);
  else
    DbgPrt_Printf("VekSpool !StartProcess VEKENV.EXE\n");
}

}  // namespace

void VekSpool_BuildSystemMenu(HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  const long mid = VekSpool_Ctx().mid;
  // The separator keeps the spooler's entries apart from the standard system commands above them.
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kSpoolMenuDefaults, "ＶＥＫデフォルト設定(&I)...");
  if (mid == 11) AppendMenuA(menu, MF_STRING, kSpoolMenuPenOffset, "ペンオフセット設定(&O)...");
  if (HasRipV2Switch(mid)) AppendMenuA(menu, MF_STRING, kSpoolMenuRipV2, "ＬＯＭＶＡＲ Ｖ２互換モード(&R)...");
  // The progress switch is appended only for printer-queue machines. The PDF maker gets its own
  // label for the same command.
  if (PrintsThroughPrinterDriver())
    AppendMenuA(menu, MF_STRING, kSpoolMenuProgress,
                VekDev_IsPdfMakerMid(mid) ? "PDF作成中 ウィンド表示(&R)..." : "印刷中 ウィンド表示(&R)...");
  AppendMenuA(menu, MF_STRING, kSpoolMenuEnvironment, "印刷環境設定(&E)...");
}

void VekSpool_GreySystemClose(HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  // Only Close is greyed; the other system commands stay as they were.
  if (menu) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

void VekSpool_CheckSystemMenu(HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  const long mid = VekSpool_Ctx().mid;
  // The checks here are set under the same conditions that created the entries, and only ever set,
  // never cleared.
  if (HasRipV2Switch(mid) && VekIni_ReadMid_Spl_LomVarV2())
    CheckMenuItem(menu, kSpoolMenuRipV2, MF_BYCOMMAND | MF_CHECKED);
  if (PrintsThroughPrinterDriver() && VekIni_ReadMid_Spl_ProgressBar(static_cast<int>(mid)))
    CheckMenuItem(menu, kSpoolMenuProgress, MF_BYCOMMAND | MF_CHECKED);
}

void VekSpool_EnableSystemMenuTools(HWND dialog, bool on) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  const UINT flags = MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, kSpoolMenuDefaults, flags);
  EnableMenuItem(menu, kSpoolMenuPenOffset, flags);  // only machine 11 has it
}

bool VekSpool_SystemMenuCommand(HWND dialog, WPARAM command) {
  // Anything outside 0x84..0x8E is left to the caller. A value inside the range that has no item
  // in this menu returns true but does nothing.
  if (command < kSpoolMenuDefaults || command > kSpoolMenuEnvironment) return false;
  HMENU menu = GetSystemMenu(dialog, FALSE);
  // Only the machine's own entries act: a switch it does not show must not
  // be stored for it.
  if (!menu || !HasEntry(menu, static_cast<UINT>(command))) return true;
  const long mid = VekSpool_Ctx().mid;
  switch (command) {
    case kSpoolMenuDefaults:
      VekTool_LaunchDef(dialog, mid);
      break;
    case kSpoolMenuPenOffset:
      VekSpool_LaunchTool(dialog, kToolPenOffset);
      break;
    case kSpoolMenuRipV2:
      // The check flips first; the stored value then copies the new check, 1 for on and 0 for off.
      VekIni_WriteMid_Spl_LomVarV2(ToggleCheck(menu, kSpoolMenuRipV2) ? 1 : 0);
      break;
    case kSpoolMenuProgress: {
      const bool on = ToggleCheck(menu, kSpoolMenuProgress);
      // The switch is stored per machine id, unlike the LOMVARV2 switch.
      VekIni_WriteMid_Spl_ProgressBar(static_cast<int>(mid), on ? 1 : 0);
      // Switched off while a sheet prints: the open window closes at once
      // (with the bar off, the status line neither opens nor closes it).
      if (!on) VekSpool_ProgressClose();
      break;
    }
    case kSpoolMenuEnvironment:
      StartEnvironmentProgram();
      break;
    default:
      break;
  }
  return true;
}

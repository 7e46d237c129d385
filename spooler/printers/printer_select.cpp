/*
 * Links the printer property file (".PPT") to the selection dialog and the spooler.
 * VekPrn_SelectPrinterPpt reads the file's DEVMODE, lets VekPrn_SelectPrinterDlg replace it, then
 * saves the result or deletes the file when none is left. Every save goes through
 * VekPrn_SaveDevMode, which writes a temporary file and renames it over the target.
 * VekPrn_DefaultPpt builds a file from the machine's cabinet copy or from the default printer.
 * VekPrn_PresetDevMode writes a sheet's colour and paper into a DEVMODE, and the dialog calls it
 * on every DEVMODE it works on.
 */
#include "spooler/printers/printer_select.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawlib/printer_settings.h"
#include "maker/devinfo/devinfo.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "spooler/printers/printer_papers.h"
#include "spooler/printers/printer_queues.h"
#include "toolframe/dos_files.h"
#include "toolframe/mem_blocks.h"
#include "toolframe/placement/paper_sizes.h"
#include "tools/printerfiles/printer_ppt.h"

int VekPrn_SelectPrinterPpt(HWND owner, HWND driver_owner, int flags, const char* ppt_path, int machine_id,
                            int sheet_kind, VekSheetRecord* record) {
  // Without a path nothing is read, no dialog is shown and -1 comes back.
  if (!ppt_path || !*ppt_path) return -1;
  DEVMODEA* devmode = nullptr;
  // devmode stays null when the file is missing or VekPrn_PptRead fails, so the dialog then starts
  // with no printer of its own.
  if (VekDos_FileExistQuiet(ppt_path)) VekPrn_PptRead(ppt_path, &devmode);  // unreadable: none
  // A dialog that cannot be shown leaves the file as it was.
  if (VekPrn_SelectPrinterDlg(owner, driver_owner, flags, &devmode, machine_id, sheet_kind, record) != 0) {
    std::free(devmode);
    return -1;
  }
  // A null DEVMODE after the dialog means the default entry or no entry was chosen, so the file is
  // removed. The save's result is not checked: 0 comes back either way.
  if (devmode) VekPrn_SaveDevMode(ppt_path, devmode);
  else VekDos_RemoveFile(ppt_path);
  std::free(devmode);
  return 0;
}

int VekPrn_SelectPrinterPptSimple(HWND owner, HWND driver_owner, const char* ppt_path, VekSheetRecord* record) {
  // Flags 0 offer no default entry, so the dialog never writes the cabinet file; machine 0 and
  // kind 0 also keep that write off.
  return VekPrn_SelectPrinterPpt(owner, driver_owner, 0, ppt_path, 0, 0, record);
}

int VekPrn_DefaultPpt(int machine_id, int sheet_kind, const char* target) {
  if (!target || !*target) return 0;
  char cabinet_ppt[MAX_PATH];
  // The cabinet file wins when it exists; if copying it fails, 0 comes back without trying the
  // default printer.
  if (VekPrn_CabinetPptPath(machine_id, sheet_kind, 0, cabinet_ppt) && VekDos_FileExistQuiet(cabinet_ppt))
    return VekDos_CopyFile(cabinet_ppt, target) ? 1 : 0;
  char printer[kVekPrnNameSize];
  // The name comes back empty when there is no default printer, and the next line tests for that.
  VekSpool_DefaultPrinter(printer);
  DEVMODEA* devmode = nullptr;
  if (!*printer || Prn_GetDevModeWithAtom(printer, &devmode) != 0) return 0;
  // Passes on VekPrn_SaveDevMode's 1 or 0; the spooler's block is freed with Mem_Free, not
  // std::free.
  const int written = VekPrn_SaveDevMode(target, devmode);
  Mem_Free(devmode);
  return written;
}

int VekPrn_SaveDevMode(const char* path, const DEVMODEA* devmode) {
  if (!path || !*path || !devmode) return 0;
  // For example, dmSize 148 and dmDriverExtra 0 give 148 bytes, written only when they fit in
  // sizeof(DEVMODEA).
  const int size = devmode->dmSize + devmode->dmDriverExtra;
  // Every DEVMODE of this system is one block of our layout; a size that
  // claims more would write whatever lies beyond it.
  if (size < 1 || size > static_cast<int>(sizeof(DEVMODEA))) return 0;
  char temp[MAX_PATH];
  // The temporary name is the path plus "." plus the process id plus "~", so two processes saving
  // the same path write different temporary files.
  const int n = std::snprintf(temp, sizeof temp, "%s.%lu~", path, static_cast<unsigned long>(GetCurrentProcessId()));
  // A name that would be cut off gives 0 rather than a file under the truncated name.
  if (n < 0 || n >= static_cast<int>(sizeof temp)) return 0;
  FILE* file = crt_fopen(temp, "wb");
  if (!file) return 0;
  const bool written = std::fwrite(devmode, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  // fclose flushes buffered data, so a failed close also counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  // Only a whole file replaces the old one; a failed write leaves it as it was.
  if (!written || !closed || !MoveFileEx(temp, path, MOVEFILE_REPLACE_EXISTING)) {
    crt_remove(temp);
    return 0;
  }
  return 1;
}

int VekPrn_PrinterPropsDlg(HWND owner, HWND driver_owner, DEVMODEA* devmode) {
  if (!devmode) return -1;
  char printer[kVekPrnNameSize];
  // The printer is the one named in the DEVMODE itself; if it cannot be read, -1 comes back and no
  // dialog is shown.
  if (VekPrn_PptPrinterName(devmode, printer) != 0) return -1;
  // driver_owner, when given, owns the driver's dialog in place of owner.
  return VekPrn_EditDevMode(driver_owner ? driver_owner : owner, printer, devmode);
}

void VekPrn_PresetDevMode(const VekSheetRecord* record, DEVMODEA* devmode) {
  if (!record || !devmode) return;
  const int machine_id = VekSheet_MachineId(record);
  // Only machines that print through a printer driver get the preset; for any other machine the
  // DEVMODE is left untouched.
  if (!DevInf_VekMachine_IdCheck_PrintDriverUse(machine_id)) return;
  // colour_mode 1 forces colour and 2 forces monochrome; any other value asks the device whether
  // it prints in colour.
  const int mode = record->print.colour_mode;
  if (mode == 1) devmode->dmColor = DMCOLOR_COLOR;
  else if (mode == 2) devmode->dmColor = DMCOLOR_MONOCHROME;
  else devmode->dmColor = DevInf_QueryDeviceUseColor(machine_id) ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  // DM_COLOR tells the driver that dmColor is set.
  devmode->dmFields |= DM_COLOR;
  // A free-size sheet takes the printer's paper as it is.
  if (record->print.paper.paper_kind == kVekPaperKindCustom) return;
  // A copy, because the record is const and VekPrn_PaperSize takes a writable description.
  VekPaperDesc paper = record->print.paper;
  double height = 0, width = 0;
  if (!VekPrn_PaperSize(&paper, &height, &width)) return;
  char printer[kVekPrnNameSize];
  if (VekPrn_PptPrinterName(devmode, printer) != 0) return;
  int code = 0, orientation = 0;
  // The sizes go in tenths, rounded, width first: 297 x 420 becomes 2970 x 4200. Any failure from
  // here on keeps the colour but leaves the paper unchanged.
  if (VekPrn_SelectPrinterPaper(printer, static_cast<int>(std::lround(width * 10)),
                                static_cast<int>(std::lround(height * 10)), &code, &orientation) != 0)
    return;
  VekPrn_SetDevModePaper(devmode, printer, code, orientation);
}

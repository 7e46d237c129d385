// Machines with a fixed role and the window icon by machine series.
#include "maker/devinfo/devinfo.h"
#include "spooler/machine/machine.h"
#include "tools/controls/res_dll.h"

int VekDev_IsPdfMakerMid(long machine_id) { return machine_id == kVekPdfMakerMid ? 1 : 0; }

int VekDev_IsImagePrintMid(long machine_id) {
  // Both ends of 8501..8699 are included, so 8500 and 8700 give 0.
  return machine_id == 220 || (machine_id >= 8501 && machine_id <= 8699) ? 1 : 0;
}

int VekWnd_MachineIconId(long machine_id) {
  const int mid = static_cast<int>(machine_id);
  // The icon follows the series DevInf_GetSeleaseMID reports, not the id itself. Series 11 and 17
  // choose by the flat-bed query, and 8026 by print driver use and then the PDF maker id. Any
  // unlisted series, such as 0 for an unknown machine, gives 2018.
  switch (DevInf_GetSeleaseMID(mid)) {
    case 11:
    case 17:
      return DevInf_QueryDeviceForm_FlatBet(mid) ? 2014 : 2016;
    case 20:
    case 101:
    case 203:
      return 2017;
    case 61: case 63: case 64: case 65: case 66: case 67: case 97: case 99:
      return 2015;
    case 8021:
    case 8025:
      return 2007;
    case 8026:
      if (!DevInf_VekMachine_IdCheck_PrintDriverUse(mid)) return 2013;
      return machine_id == kVekPdfMakerMid ? 2012 : 2011;
    case 8111:
    case 11001:
      return 2013;
    case 8501:
    case 8503:
      return 2008;
    case 8551:
      return 2010;
    case 8552:
      return 2009;
    default:
      return 2018;
  }
}

void VekWnd_SetMachineIcon(HWND window, long machine_id) {
  ResDll_SetClassIcon(window, VekWnd_MachineIconId(machine_id));
}

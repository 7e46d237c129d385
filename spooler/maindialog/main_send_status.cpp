// Button 139 and the send-status window of a machine that prints to a
// printer queue. The window lives on a thread of its own (spooler/splemu);
// the dialog only makes, shows and hides it, and the print threads hold its
// queue around their runs.
#include "spooler/maindialog/main_send_status.h"

#include <cstdio>
#include <mutex>

#include "base/dbgprt/dbgprt.h"
#include "maker/ports/sov_ports.h"
#include "maker/resources/canvas.h"
#include "maker/settings/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/modules.h"
#include "platform/print/printer_changes.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "spooler/machine/machine.h"
#include "spooler/maindialog/main_items.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/printers/port_binding.h"
#include "spooler/splemu/splemu.h"
#include "toolframe/dlg_template.h"
#include "tools/controls/wnd_place_cursor.h"

namespace {

constexpr int kPictureLargeOff = 135;
constexpr int kPictureSmallOff = 137;

// The button's pictures of this dialog: [0] window off, [1] shown.
HBITMAP g_pictures[2] = {};
// The machine sat on a port of this computer when the dialog began: only
// then can it leave (a machine never attached here is not closed by a
// printer change).
bool g_port_at_start = false;

// A small queue of sheets; the shown window's picture adds a green lamp.
UiPixelImage QueuePicture(int width, int height, bool shown) {
  using vekres::Argb;
  vekres::Canvas c(width, height);
  c.Fill(Argb(192, 192, 192));
  const int step = height / 5;
  for (int i = 2; i >= 0; --i) {
    const int x0 = 2 + i * step, y0 = 1 + (2 - i) * step;
    c.Rect(x0, y0, x0 + width / 2, y0 + height / 2, Argb(255, 255, 255));
    c.Frame(x0, y0, x0 + width / 2, y0 + height / 2, Argb(0, 0, 0));
  }
  const int r = height / 5;
  c.Disc(width - r - 2, height - r - 2, r, shown ? Argb(0, 200, 0) : Argb(96, 96, 96));
  return c.Take();
}

void SetPicture(HWND dialog, int which) {
  Ctl_SetButtonBitmap(VekSpool_Item(dialog, kSpoolSendStatus), g_pictures[which]);
}

void DeletePictures() {
  for (HBITMAP& picture : g_pictures) {
    if (picture) DeleteObject(picture);
    picture = 0;
  }
}

// The window goes (when there is one), its button shows the first picture.
void SendStatusOff(HWND dialog) {
  SetPicture(dialog, 0);
  SplEmu_Hide();
  VekSpool_Ctx().send_status_off = true;
}

int PortCode() {
  const VekSpoolContext& ctx = VekSpool_Ctx();
  return SovGetWhereVEKDevice(static_cast<int>(ctx.mid), ctx.net_id);
}

}  // namespace

void VekSpool_RegisterSendStatusBitmaps() {
  static std::once_flag once;
  std::call_once(once, [] {
    HMODULE program = GetModuleHandleA(nullptr);
    for (int id = kPictureLargeOff; id <= kPictureSmallOff + 1; ++id) {
      const bool large = id < kPictureSmallOff;
      const bool shown = (id - kPictureLargeOff) % 2 == 1;
      Ui_RegisterBitmap(program, MAKEINTRESOURCEA(id),
                        [large, shown] { return QueuePicture(large ? 24 : 18, large ? 20 : 15, shown); });
    }
  });
}

int VekSpool_WriteQueueNameFile(int mid, int net_id) {
  const int port = -SovGetWhereVEKDevice(mid, net_id);
  if (port < 1 || port > 9) return 0;
  char printer[256] = "";
  if (VekPort_FindPrinterForDevice(mid, printer, 0) != 0) return 0;
  char folder[MAX_PATH] = "";
  if (!VekIni_GetTolvanCabinetDir(2, folder)) return 0;
  char path[MAX_PATH];
  const int written = std::snprintf(path, sizeof path, "%s\\%s.%d", folder, "K9DSPOOL", port);
  if (written < 0 || static_cast<size_t>(written) >= sizeof path) {
    DbgPrt_Printf("VekSpool_WriteQueueNameFile path too long [%s]\n", folder);
    return 0;
  }
  FILE* file = crt_fopen(path, "w");
  if (!file) {
    DbgPrt_Printf("VekSpool_WriteQueueNameFile !fopen[%s]\n", path);
    return 0;
  }
  std::fprintf(file, "%s\n", printer);
  if (std::fclose(file) != 0) {
    DbgPrt_Printf("VekSpool_WriteQueueNameFile !write[%s]\n", path);
    return 0;
  }
  return 1;
}

void VekSpool_SendStatusInit(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  const int mid = static_cast<int>(ctx.mid);
  g_port_at_start = PortCode() != 0;
  VekSpool_WriteQueueNameFile(mid, ctx.net_id);
  VekSpool_RegisterSendStatusBitmaps();
  DeletePictures();
  HMODULE program = GetModuleHandleA(nullptr);
  const int first = Disp_IsHighRes() ? kPictureLargeOff : kPictureSmallOff;
  for (int i = 0; i < 2; ++i) g_pictures[i] = LoadBitmapA(program, MAKEINTRESOURCEA(first + i));
  SetPicture(dialog, 0);
  ctx.send_status_off = true;
  if (!SplEmu_HasPrinter(mid)) ShowWindow(VekSpool_Item(dialog, kSpoolSendStatus), SW_HIDE);
  // The printer layer tells watching windows of printers added, deleted or
  // changed; only a queue machine has a queue to look for again.
  if (VekDevDef_UsesPrinterQueue(&ctx.def)) PrnSys_WatchDevices(dialog);
}

void VekSpool_SendStatusToggle(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (!ctx.send_status_off) {
    SendStatusOff(dialog);
    return;
  }
  // Made once and kept; a second press only shows it again.
  SplEmu_Create(static_cast<int>(ctx.mid));
  SetPicture(dialog, 1);
  SplEmu_Show();
  ctx.send_status_off = false;
}

void VekSpool_SendStatusClosed(HWND dialog) {
  SetPicture(dialog, 0);
  VekSpool_Ctx().send_status_off = true;
}

void VekSpool_PrintersChanged(HWND dialog) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  const int mid = static_cast<int>(ctx.mid);
  VekSpool_WriteQueueNameFile(mid, ctx.net_id);
  HWND button = VekSpool_Item(dialog, kSpoolSendStatus);
  if (SplEmu_HasPrinter(mid)) {
    ShowWindow(button, SW_SHOW);
  } else {
    SendStatusOff(dialog);
    ShowWindow(button, SW_HIDE);
  }
  if (!VekSpool_AsksPrinterDriver() || !SplEmu_PrinterOpens()) SplEmu_Rebind();
  // The print system may have stopped or started answering.
  VekSpool_ShowHead(dialog, 4);
  if (!VekDev_IsPdfMakerMid(ctx.mid) && g_port_at_start && PortCode() == 0) {
    DbgPrt_Printf("VekSpool_PrintersChanged Mid=%d has left this computer\n", mid);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  }
}

void VekSpool_SendStatusEnd(HWND dialog) {
  PrnSys_UnwatchDevices(dialog);
  SplEmu_Hide();
  DeletePictures();
}

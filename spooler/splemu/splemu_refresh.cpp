// Refresh: the status bar, the title's state and one list row per job of the
// queue, keyed by the job id in the row's item data.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/threads.h"
#include "platform/print/winspool.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu_object.h"
#include "spooler/splemu/splemu_queue.h"
#include "spooler/splemu/splemu_text.h"
#include "spooler/user_name.h"
#include "spooler/vek_str.h"
#include "spooler/wndhelp/wndhelp.h"

namespace {

// Texts up to 511 bytes are read; a longer text comes back cut.
std::string ItemText(HWND list, int row, int column) {
  char text[512] = {};
  ListView_GetItemText(list, row, column, text, sizeof text);
  return text;
}

void SetItemText(HWND list, int row, int column, const std::string& text) {
  // A cell is written only when its text differs, so a refresh that finds nothing new leaves the
  // rows alone.
  if (ItemText(list, row, column) != text) ListView_SetItemText(list, row, column, const_cast<LPSTR>(text.c_str()));
}

int ItemImage(HWND list, int row) {
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  // -1 when the row cannot be read, so SetItemImage then writes.
  return ListView_GetItem(list, &item) ? item.iImage : -1;
}

void SetItemImage(HWND list, int row, int image) {
  if (ItemImage(list, row) == image) return;
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  ListView_SetItem(list, &item);
}

DWORD RowJob(HWND list, int row) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // The job id stored in the row's item data, or 0 when the row cannot be read.
  return ListView_GetItem(list, &item) ? static_cast<DWORD>(item.lParam) : 0;
}

int FindRow(HWND list, DWORD job) {
  LVFINDINFOA find{};
  find.flags = LVFI_PARAM;
  find.lParam = static_cast<LPARAM>(job);
  // The search starts before the first row, at -1, and matches item data equal to the job id. It
  // returns -1 when no row holds that id.
  return ListView_FindItem(list, -1, &find);
}

void SetStatusText(SplEmuWindow* emu, const SplEmuPrinterState& state) {
  char text[512];
  // With printerChoice set the bar shows the printer's name and port; otherwise it shows only the
  // port. The bar is written only when its text changes.
  if (emu->printerChoice)
    std::snprintf(text, sizeof text, "監視先ﾌﾟﾘﾝﾀﾄﾞﾗｲﾊﾞ：%s (%s)", state.name.c_str(), state.port.c_str());
  else
    std::snprintf(text, sizeof text, "接続先ポート：%s", state.port.c_str());
  char now[512] = {};
  SendMessageA(emu->status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(now));
  if (std::strcmp(now, text) != 0) SendMessageA(emu->status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
}

void ShowQueueState(SplEmuWindow* emu, bool paused) {
  char now[512] = {};
  GetWindowTextA(emu->window, now, sizeof now);
  std::string title = SplEmu_TitleForState(now, paused, emu->held != 0);
  Wnd_SetTextIfChanged(emu->window, title.c_str());
  // Both menus take the printer's real paused state, which undoes any tick TogglePause set that
  // the printer did not follow.
  UINT check = MF_BYCOMMAND | (paused ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(SplEmu_QueueSubmenu(emu), kSplEmuCmdPauseQueue, check);
  CheckMenuItem(emu->jobMenu, kSplEmuCmdPauseQueue, check);
}

void ShowJob(SplEmuWindow* emu, int row, const SplEmuJob& job, const std::string& me) {
  HWND list = emu->list;
  // Jobs of the current user, matched without case, show their document. Those whose document
  // starts with either prefix get image 1, and other jobs of the user keep the image they had.
  // Other users' jobs show the user's name and image 2.
  if (strcasecmp(job.user.c_str(), me.c_str()) == 0) {
    SetItemText(list, row, 0, job.document);
    if (job.document.compare(0, 4, "VEK-") == 0 || job.document.compare(0, 4, "QUZ-") == 0) SetItemImage(list, row, 1);
  } else {
    SetItemText(list, row, 0, job.user + " からの印刷");
    SetItemImage(list, row, 2);
  }
  SetItemText(list, row, 1, SplEmu_JobStateText(job.status));
  std::string pages = SplEmu_PagesText(job.totalPages, job.pagesPrinted, (job.status & JOB_STATUS_PRINTING) != 0);
  // An empty pages text leaves the column as it was. A size of 0, or a size that fails to format,
  // also leaves its column unchanged.
  if (!pages.empty()) SetItemText(list, row, 2, pages);
  if (job.size > 0) {
    char size[64];
    if (VekStr_FormatSize(static_cast<double>(job.size), size, 1, sizeof size) == 0) SetItemText(list, row, 3, size);
  }
}

}  // namespace

void SplEmu_Refresh(SplEmuWindow* emu) {
  // The change thread reads this flag while it is set: it then asks for no refresh on job-write
  // changes or on its poll.
  emu->refreshing = 1;
  std::string own;
  // The printer's own name replaces printerName only when it fits with its terminator.
  if (SplEmu_ReadOwnName(emu->printer, &own) && own.size() < sizeof emu->printerName) {
    std::lock_guard<std::mutex> g(emu->nameLock);
    std::snprintf(emu->printerName, sizeof emu->printerName, "%s", own.c_str());
  }
  SplEmuPrinterState state;
  bool readable = SplEmu_ReadPrinterState(emu->printer, &state);
  if (readable) SetStatusText(emu, state);
  // A state that cannot be read counts as not paused.
  ShowQueueState(emu, readable && (state.status & PRINTER_STATUS_PAUSED));

  std::vector<SplEmuJob> jobs;
  // The jobs are read by printerName, just brought up to date, rather than through the open
  // handle.
  if (!SplEmu_ReadJobs(emu->printerName, &jobs)) {
    // A queue deleted, or a print system gone, would otherwise keep a hold
    // waiting for ever: nothing of that queue can be sent now.
    if (emu->held) SetEvent(emu->heldEvent);
    emu->refreshing = 0;
    return;
  }
  HWND list = emu->list;
  // Rows are walked from the end so that deleting one does not shift rows still to be checked. A
  // row whose job id is no longer in the queue is deleted.
  for (int row = ListView_GetItemCount(list) - 1; row >= 0; --row) {
    DWORD id = RowJob(list, row);
    bool present = false;
    for (const auto& j : jobs) present = present || j.id == id;
    if (!present) ListView_DeleteItem(list, row);
  }
  char me[256] = {};
  VekSys_UserName(me, sizeof me);
  bool sending = false;
  for (const auto& job : jobs) {
    int row = FindRow(list, job.id);
    if (row < 0) {
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      // New jobs are appended at the end and existing rows keep their place, so the list follows
      // the order jobs first appeared.
      item.iItem = ListView_GetItemCount(list);
      item.pszText = const_cast<LPSTR>(job.document.c_str());
      item.lParam = static_cast<LPARAM>(job.id);
      row = ListView_InsertItem(list, &item);
    }
    if (row >= 0) ShowJob(emu, row, job, me);
    sending = sending || (job.status & JOB_STATUS_PRINTING);
  }
  // While held, the hold's event is set on each refresh that finds no job printing, and that ends
  // the hold's wait.
  if (!sending && emu->held) SetEvent(emu->heldEvent);
  emu->refreshing = 0;
}

// The status bar runs along the bottom at its own height, with the list above it. While held, the
// bitmap box takes a left strip bitmapWidth wide over the full height, and the list and bar move
// right. For a 600-wide client and a bitmapWidth of 48, the list gets x 48 and width 552.
void SplEmu_Layout(SplEmuWindow* emu) {
  RECT client{};
  GetClientRect(emu->window, &client);
  int width = client.right - client.left;
  int height = client.bottom - client.top;
  RECT bar{};
  GetWindowRect(emu->status, &bar);
  int barHeight = bar.bottom - bar.top;
  int left = emu->held ? emu->bitmapWidth : 0;
  MoveWindow(emu->status, left, height - barHeight, width - left, barHeight, TRUE);
  MoveWindow(emu->list, left, 0, width - left, height - barHeight, TRUE);
  MoveWindow(emu->bitmapBox, 0, 0, left, height, TRUE);
  ShowWindow(emu->bitmapBox, emu->held ? SW_SHOW : SW_HIDE);
}

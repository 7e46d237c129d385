// The window thread: the object, the dialog of template 4201 with the list,
// status bar and picture box it makes itself, and its message loop.
#include <cstring>
#include <mutex>
#include <string>

#include "maker/resources/resources.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/threads.h"
#include "platform/print/winspool.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "spooler/printers/printer_queues.h"
#include "spooler/splemu/splemu_object.h"
#include "spooler/splemu/splemu_queue.h"
#include "spooler/splemu/splemu_testing.h"
#include "spooler/wndhelp/wndhelp.h"
#include "toolframe/dlg_template.h"
#include "tools/controls/res_dll.h"

namespace {

// The template is loaded from the resource library that SplEmu_Run loads, and the child IDs below
// are the ones the tests look up (the list as 4291 through GetDlgItem).
constexpr int kTemplate = 4201;
constexpr int kStatusBarId = 4290;
constexpr int kListId = 4291;
constexpr int kBitmapBoxId = 4292;
// These private messages let other threads send work to the window, so the snapshot and both hold
// steps run on the window's own thread; they sit above WM_APP so they cannot collide with system
// messages.
constexpr UINT kMsgSnapshot = WM_APP + 1;
constexpr UINT kMsgHoldBegin = WM_APP + 2;
constexpr UINT kMsgHoldEnd = WM_APP + 3;

// Lives on the creator's stack in SplEmu_Start, so the window thread may touch it only until it
// sets `created`. `result` stays null on every failure path, which is how the creator tells
// failure from success.
struct StartArgs {
  HINSTANCE instance;
  HWND parent;
  std::string name;
  int remember;
  HANDLE created;
  SplEmuWindow* result = nullptr;
};

// One creation at a time: the creator waits for the window thread's answer.
std::mutex g_creation;

// The report-style job list; the drop-accepting edge its extended style
// asks for is only a look: no drop is handled.
HWND LView_Create(HWND parent, int id) {
  // The list is created at 10 by 10; SplEmu_Layout gives it its real size once SetUp has made all
  // the children.
  HWND list = CreateWindowExA(WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, WC_LISTVIEWA, "",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                              0, 0, 10, 10, parent, static_cast<HMENU>(id), 0, nullptr);
  return list;
}

// Columns are inserted with consecutive indices and matching subitems, so column n of a row is
// subitem n: the state text is subitem 1 and the page count subitem 2, as the tests read them.
void AddColumns(HWND list) {
  static const struct {
    const char* title;
    int width;
  } kColumns[] = {{"ドキュメント名称", 250}, {"状態", 120}, {"ページ数", 80}, {"残りサイズ", 120}};
  int n = 0;
  for (const auto& c : kColumns) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = c.width;
    col.pszText = const_cast<LPSTR>(c.title);
    col.iSubItem = n;
    ListView_InsertColumn(list, n++, &col);
  }
}

// Image indices follow the order of the list, so index 0, 1 and 2 are icons 2004, 2001 and 2005;
// rows pick their icon by that index. The list starts with room for three and does not grow.
HIMAGELIST MakeImages(HMODULE resources) {
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
  for (int id : {2004, 2001, 2005}) {
    HICON icon = static_cast<HICON>(LoadImageA(resources, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    ImageList_AddIcon(images, icon);
  }
  return images;
}

// Runs inside WM_INITDIALOG. The object goes into the window's user data first, because WindowProc
// reads it back for every later message and ignores messages while it is null. Every child is made
// before the menu, geometry, refresh and layout steps, and Layout runs last so it sizes children
// that all exist.
void SetUp(SplEmuWindow* emu, HWND hwnd) {
  emu->window = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(emu));
  SplEmu_StartNotifyThread(emu);
  SetWindowLongPtrA(hwnd, GWL_EXSTYLE, 0x110);
  emu->images = MakeImages(emu->resources);
  emu->status = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", hwnd, kStatusBarId);
  emu->bitmapBox = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, 0, 0, hwnd,
                                   static_cast<HMENU>(kBitmapBoxId), 0, nullptr);
  emu->holdBitmaps[0] = LoadBitmapA(emu->resources, MAKEINTRESOURCEA(3151));
  emu->holdBitmaps[1] = LoadBitmapA(emu->resources, MAKEINTRESOURCEA(3152));
  BITMAP bm{};
  // The size of the first hold bitmap is kept for OnMinMax; if that bitmap does not load, width
  // and height stay as the object had them.
  if (emu->holdBitmaps[0] && GetObjectA(emu->holdBitmaps[0], sizeof bm, &bm)) {
    emu->bitmapWidth = bm.bmWidth;
    emu->bitmapHeight = bm.bmHeight;
  }
  emu->list = LView_Create(hwnd, kListId);
  AddColumns(emu->list);
  // LVSIL_SMALL is the image list that a report view draws beside each row.
  ListView_SetImageList(emu->list, emu->images, LVSIL_SMALL);
  SplEmu_BuildJobMenu(emu);
  SplEmu_LoadGeometry(emu);
  SplEmu_Refresh(emu);
  SplEmu_Layout(emu);
}

// Handles WM_CLOSE and WM_QUERYENDSESSION. Geometry and printer name are saved while the window
// still exists. Each handle is zeroed after it is freed, so a later pass skips it. The image list
// goes only after the list view that uses it. PostQuitMessage ends the loop in SplEmu_Run, which
// does the rest of the cleanup.
void TearDown(SplEmuWindow* emu) {
  SplEmu_SaveGeometry(emu);
  SplEmu_SavePrinterName(emu);
  if (emu->bitmapBox) DestroyWindow(emu->bitmapBox);
  emu->bitmapBox = 0;
  for (HBITMAP& b : emu->holdBitmaps) {
    if (b) DeleteObject(b);
    b = 0;
  }
  if (emu->jobMenu) DestroyMenu(emu->jobMenu);
  emu->jobMenu = 0;
  if (emu->status) DestroyWindow(emu->status);
  if (emu->list) DestroyWindow(emu->list);
  emu->status = emu->list = 0;
  DestroyWindow(emu->window);
  if (emu->images) ImageList_Destroy(emu->images);
  emu->images = 0;
  // The process-wide handle of the resource library (the class icons'); the
  // window's own handle is freed once its loop has ended.
  ResDll_Free();
  PostQuitMessage(0);
}

// `which` is 0 or 1 for a hold bitmap and negative to clear the picture box; callers pass only -1,
// 0 or 1.
void ShowHoldBitmap(SplEmuWindow* emu, int which) {
  HBITMAP b = which < 0 ? HBITMAP{0} : emu->holdBitmaps[which];
  SendMessageA(emu->bitmapBox, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(b));
}

// The first items of the queue submenu and of the job menu: pausing the
// queue is the spooler's while it holds it.
void EnableQueuePause(SplEmuWindow* emu, bool enable) {
  // The item is addressed by position, so the pause item must stay first in both menus.
  UINT flags = MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(SplEmu_QueueSubmenu(emu), 0, flags);
  EnableMenuItem(emu->jobMenu, 0, flags);
}

// Runs on the window thread through kMsgHoldBegin. pausedBefore is recorded only on the first
// hold, so a repeated hold does not take its own pause for the operator's. The held event is reset
// so that SplEmu_HoldQueue blocks until the event is set again; at the latest, the end of
// SplEmu_Run sets it.
void HoldBegin(SplEmuWindow* emu) {
  if (!emu->held) {
    SplEmuPrinterState state;
    // If the state cannot be read, this is false and the release will resume the queue.
    emu->pausedBefore = SplEmu_ReadPrinterState(emu->printer, &state) && (state.status & PRINTER_STATUS_PAUSED);
  }
  emu->held = 1;
  ResetEvent(emu->heldEvent);
  VekSpool_PrinterControl(emu->printerName, PRINTER_CONTROL_PAUSE);  // refused without rights: not reported
  EnableQueuePause(emu, false);
  ShowHoldBitmap(emu, 0);
  SplEmu_Refresh(emu);
  SplEmu_Layout(emu);
}

// Resumes only a queue that was not paused before the hold, so a queue the operator stopped stays
// stopped; the first CUPS test checks that lpstat still reports it disabled.
void HoldEnd(SplEmuWindow* emu) {
  emu->held = 0;
  EnableQueuePause(emu, true);
  ShowHoldBitmap(emu, -1);
  if (!emu->pausedBefore) VekSpool_PrinterControl(emu->printerName, PRINTER_CONTROL_RESUME);
  SplEmu_Refresh(emu);
  SplEmu_Layout(emu);
}

// With hideOnClose the window is only hidden and its thread keeps running. Otherwise WM_CLOSE is
// posted rather than sent, so TearDown runs after this handler has returned.
void OnSysClose(SplEmuWindow* emu) {
  SplEmu_SaveGeometry(emu);
  SplEmu_SavePrinterName(emu);
  if (emu->hideOnClose)
    ShowWindow(emu->window, SW_HIDE);
  else
    PostMessageA(emu->window, WM_CLOSE, 0, 0);
}

// The position is read when the notification is handled, and the menu's commands come back to this
// window as WM_COMMAND.
void OnRightClick(SplEmuWindow* emu) {
  POINT at{};
  GetCursorPos(&at);
  TrackPopupMenu(emu->jobMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, emu->window, nullptr);
}

// Only while held: the minimum height is the bitmap height plus the status bar height plus the
// frame (window height minus client height). For example, a 120 bitmap, a 22 bar and a 39 frame
// give 181, so the picture box cannot be squeezed.
void OnMinMax(SplEmuWindow* emu, MINMAXINFO* info) {
  if (!emu->held) return;
  RECT window{}, client{}, bar{};
  GetWindowRect(emu->window, &window);
  GetClientRect(emu->window, &client);
  GetWindowRect(emu->status, &bar);
  int frame = (window.bottom - window.top) - (client.bottom - client.top);
  info->ptMinTrackSize.y = emu->bitmapHeight + (bar.bottom - bar.top) + frame;
}

// A dialog procedure: TRUE means handled. WM_INITDIALOG carries the object in lp because user data
// is still empty then. Before SetUp, and after WM_CLOSE has cleared user data, every message gets
// FALSE and default dialog handling.
INT_PTR WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* emu = reinterpret_cast<SplEmuWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (msg == WM_INITDIALOG) {
    SetUp(reinterpret_cast<SplEmuWindow*>(lp), hwnd);
    return TRUE;
  }
  if (!emu) return FALSE;
  switch (msg) {
    case WM_SIZE:
      SplEmu_Layout(emu);
      return TRUE;
    case WM_GETMINMAXINFO:
      OnMinMax(emu, reinterpret_cast<MINMAXINFO*>(lp));
      return TRUE;
    case WM_COMMAND:
      SplEmu_MenuCommand(emu, LOWORD(wp));
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr->hwndFrom == emu->list && hdr->code == NM_RCLICK) OnRightClick(emu);
      return TRUE;
    }
    case WM_INITMENUPOPUP:
      SplEmu_InitMenuPopup(emu, static_cast<HMENU>(wp));
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam, so they are masked off before the comparison.
      if ((wp & 0xFFF0) != SC_CLOSE) return FALSE;
      OnSysClose(emu);
      // A result of 1 with TRUE tells the dialog manager the close was handled, so default
      // processing does not close the window as well.
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 1);
      return TRUE;
    // Geometry and printer name are saved at the end of every move or resize, not only on close.
    case WM_EXITSIZEMOVE:
      SplEmu_SaveGeometry(emu);
      SplEmu_SavePrinterName(emu);
      return TRUE;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      TearDown(emu);
      // User data is cleared so that messages still arriving while the window dies find no object.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      return TRUE;
    case kMsgSnapshot:
      // The snapshot's outcome reaches SendMessageA through DWLP_MSGRESULT; the procedure's own
      // return value only says whether the message was handled.
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, Ui_Snapshot(hwnd, reinterpret_cast<const char*>(lp)) ? 1 : 0);
      return TRUE;
    case kMsgHoldBegin:
      HoldBegin(emu);
      return TRUE;
    case kMsgHoldEnd:
      HoldEnd(emu);
      return TRUE;
    case kSplEmuMsgWindowHook:
      SplEmu_HookWindow(emu, static_cast<int>(wp));
      return TRUE;
  }
  return FALSE;
}

// The printer to watch: the remembered one when it still opens, else the
// given one.
std::string ChoosePrinter(const StartArgs& args) {
  // Falls back to the given name when remembering is off, when nothing was saved, or when the
  // saved printer no longer opens.
  if (args.remember) {
    char saved[kSplEmuNameSize] = {};
    GetProfileString("SPLEMU", "PRN_NAME", "", saved, sizeof saved);
    if (saved[0] && SplEmu_PrinterOpens(saved)) return saved;
  }
  return args.name;
}

// The window thread: makes the object and its window, answers the creator
// through the creation event, then runs the window's messages until it
// closes.
void SplEmu_Run(StartArgs* args) {
  // This registers the list view and status bar classes that SetUp uses.
  InitCommonControls();
  auto* emu = new SplEmuWindow;
  emu->rememberPrinter = args->remember;
  std::string name = ChoosePrinter(*args);
  std::snprintf(emu->printerName, sizeof emu->printerName, "%s", name.c_str());
  if (name.size() >= sizeof emu->printerName ||
      !OpenPrinterA(emu->printerName, &emu->printer, nullptr)) {  // a cut name would watch another printer
    // Every failure path sets `created` with `result` still null, so the waiting creator wakes and
    // joins this thread.
    delete emu;
    SetEvent(args->created);
    return;
  }
  emu->instance = args->instance;
  emu->parent = args->parent;
  emu->resources = LoadLibraryA(kVekResModuleName);
  // A manual-reset event that starts clear; SplEmu_HoldQueue waits on it.
  emu->heldEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  emu->window = emu->resources ? Dlg_CreateFromTemplate(emu->resources, kTemplate, args->parent, WindowProc,
                                                        reinterpret_cast<LPARAM>(emu))
                               : HWND{0};
  if (!emu->window) {
    // stop is set and the printer is closed before the notification thread is stopped, the same
    // order as after the loop, so a thread that SetUp started can leave its change wait.
    emu->stop = 1;
    ClosePrinter(emu->printer);
    SplEmu_StopNotifyThread(emu);
    if (emu->resources) FreeLibrary(emu->resources);
    CloseHandle(emu->heldEvent);
    delete emu;
    SetEvent(args->created);
    return;
  }
  ACCEL keys[] = {{FVIRTKEY, VK_F5, kSplEmuCmdRefresh}, {FVIRTKEY, VK_DELETE, kSplEmuCmdCancelSelected}};
  // F5 refreshes and Delete cancels the selected jobs; TranslateAcceleratorA turns the keys into
  // WM_COMMAND before the dialog sees them.
  emu->accelerators = CreateAcceleratorTableA(keys, 2);
  args->result = emu;
  SetEvent(args->created);  // args belongs to the creator from here on

  MSG m;
  while (GetMessageA(&m, 0, 0, 0) > 0) {
    // Accelerators come first, then dialog keyboard handling such as Tab between controls.
    // IsWindow covers the gap after TearDown has destroyed the window but before WM_QUIT arrives.
    if (TranslateAcceleratorA(emu->window, emu->accelerators, &m)) continue;
    if (IsWindow(emu->window) && IsDialogMessageA(emu->window, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // stop is set and the printer closed before the notification thread is joined.
  emu->stop = 1;
  ClosePrinter(emu->printer);  // ends the change wait
  SplEmu_StopNotifyThread(emu);
  emu->printer = 0;
  if (IsWindow(emu->window)) DestroyWindow(emu->window);
  DestroyAcceleratorTable(emu->accelerators);
  FreeLibrary(emu->resources);
  // Anyone still waiting in a hold is let go: the queue has no window now.
  emu->ended = 1;
  SetEvent(emu->heldEvent);
}

}  // namespace

// Creations are serialised by g_creation, and each call blocks until the window thread answers. On
// failure that thread has already returned, so the join is short. On success the thread moves into
// the object for SplEmu_EndWindow to join. `args` can stay on this stack because the thread stops
// using it once `created` is set.
SplEmuWindow* SplEmu_Start(HINSTANCE instance, HWND parent, const char* printer_name, int remember_printer) {
  std::lock_guard<std::mutex> g(g_creation);
  StartArgs args{instance, parent, printer_name ? printer_name : "", remember_printer,
                 CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  std::thread thread(SplEmu_Run, &args);
  WaitForSingleObject(args.created, INFINITE);
  CloseHandle(args.created);
  if (!args.result) {
    thread.join();
    return nullptr;
  }
  args.result->windowThread = std::move(thread);
  return args.result;
}

void SplEmu_EndWindow(SplEmuWindow* emu) {
  SplEmu_UnhookMainDialog(emu);  // its hook must not reach the freed object
  // WM_CLOSE runs TearDown on the window thread; the join then waits for the cleanup after the
  // loop, including the final SetEvent.
  if (IsWindow(emu->window)) PostMessageA(emu->window, WM_CLOSE, 0, 0);
  if (emu->windowThread.joinable()) emu->windowThread.join();
}

// Call this only after SplEmu_EndWindow, because the window thread uses heldEvent up to its last
// line.
void SplEmu_FreeObject(SplEmuWindow* emu) {
  CloseHandle(emu->heldEvent);
  delete emu;
}

void SplEmu_Stop(SplEmuWindow* emu) {
  if (!emu) return;
  SplEmu_EndWindow(emu);
  SplEmu_FreeObject(emu);
}

HWND SplEmu_Hwnd(SplEmuWindow* emu) { return emu ? emu->window : HWND{0}; }

void SplEmu_ShowWindow(SplEmuWindow* emu, int show) {
  if (emu) ShowWindow(emu->window, show ? SW_SHOW : SW_HIDE);
}

void SplEmu_SetTitle(SplEmuWindow* emu, const char* title) {
  Wnd_SetTextIfChanged(emu->window, title);
  // The refresh is posted rather than sent, so this call does not wait for the window thread.
  PostMessageA(emu->window, WM_COMMAND, kSplEmuCmdRefresh, 0);
}

void SplEmu_SetPrinterChoice(SplEmuWindow* emu, int flag) {
  // One value sets both flags and enables or greys the first settings item. The refresh is sent,
  // so it has finished when this returns.
  emu->printerChoice = emu->portNotes = flag;
  EnableMenuItem(SplEmu_SettingsSubmenu(emu), 0, MF_BYPOSITION | (flag ? MF_ENABLED : MF_GRAYED));
  SendMessageA(emu->window, WM_COMMAND, kSplEmuCmdRefresh, 0);
}

// Only stores the name under nameLock, cut to the buffer's size; a null name is stored as empty.
void SplEmu_RequestPrinter(SplEmuWindow* emu, const char* name) {
  std::lock_guard<std::mutex> g(emu->nameLock);
  std::snprintf(emu->requested, sizeof emu->requested, "%s", name ? name : "");
}

// `out` must hold kSplEmuNameSize bytes.
void SplEmu_GetPrinterName(SplEmuWindow* emu, char* out) {
  std::lock_guard<std::mutex> g(emu->nameLock);
  std::snprintf(out, kSplEmuNameSize, "%s", emu->printerName);
}

// For other threads. The send returns after HoldBegin has run on the window thread; the wait then
// has no timeout. The result is 0 when the event was set because the window thread ended,
// otherwise 1 after the second hold bitmap is shown.
int SplEmu_HoldQueue(SplEmuWindow* emu) {
  SendMessageA(emu->window, kMsgHoldBegin, 0, 0);
  WaitForSingleObject(emu->heldEvent, INFINITE);
  if (emu->ended) return 0;
  SendMessageA(emu->bitmapBox, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(emu->holdBitmaps[1]));
  return 1;
}

int SplEmu_ReleaseQueue(SplEmuWindow* emu) {
  // When nothing is held this returns 1 and sends nothing, so an extra release causes no second
  // resume.
  if (!emu->held) return 1;
  SendMessageA(emu->window, kMsgHoldEnd, 0, 0);
  return 1;
}

bool SplEmu_Snapshot(SplEmuWindow* emu, const char* png_path) {
  // Ui_Snapshot paints on the window thread, and the path pointer stays valid because SendMessageA
  // waits for it.
  return SendMessageA(emu->window, kMsgSnapshot, 0, reinterpret_cast<LPARAM>(png_path)) != 0;
}

// Submenus are found by position (0 the queue menu, 2 the settings menu), so reordering the menu
// bar changes both.
HMENU SplEmu_QueueSubmenu(SplEmuWindow* emu) { return GetSubMenu(GetMenu(emu->window), 0); }
HMENU SplEmu_SettingsSubmenu(SplEmuWindow* emu) { return GetSubMenu(GetMenu(emu->window), 2); }

/*
 * Runs a hidden window on a thread of its own that owns the status dialog, and lets the driver's
 * thread steer it through the RealMon_ functions. RealMon_Create must come first: it reads the
 * device definition, starts WindowThread and waits for the hidden window. Open and close requests
 * reach that window as commands 4591 and 4592, and it makes or closes the modeless dialog on its
 * own thread. Text, bar and device-state updates reach the dialog as WM_COMMAND, with the control
 * id in wParam and the value in lParam. Both threads share the single RealMon returned by Mon().
 * RealMon_Destroy closes the window and joins the thread.
 */
#include "driver/plot/drv_status.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/devdef/device_def.h"
#include "driver/plot/drv_trace.h"
#include "maker/resources/resource_tables.h"
#include "maker/resources/resources.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/threads.h"
#include "platform/user/commctrl.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "spooler/machine/machine.h"
#include "spooler/state/vek_state.h"
#include "toolframe/dlg_template.h"
#include "toolframe/msg_box.h"
#include "toolframe/wnd_place.h"
#include "tools/controls/res_dll.h"

namespace {

// Ids 4501 to 4512 are the dialog's controls; 4591 and 4592 are commands to the hidden window, not
// controls.
constexpr int kText = 4501;
constexpr int kBar = 4503;
constexpr int kDeviceState = 4504;
constexpr int kAcknowledge = 4511;
constexpr int kStop = 4512;
constexpr int kOpen = 4591;
constexpr int kClose = 4592;
// The bar's range is 0..kSteps.
constexpr int kSteps = 25;
// Milliseconds RealMon_Create waits for the hidden window.
constexpr DWORD kCreateWait = 5000;

// thread and created belong to Create and Destroy, window is set on the window thread, and the bar
// and brushes live as long as the dialog.
struct RealMon {
  long mid = 0;
  VekDeviceDef def{};
  HANDLE thread = 0;
  HANDLE created = 0;   // set once the hidden window exists
  HWND window = 0;
  std::atomic<HWND> dialog{0};  // made and ended on the window thread
  HWND bar = 0;
  // The last bar position sent. It is read and written only on the driver's thread; the dialog
  // receives only differences.
  int position = 0;
  HBRUSH white = 0, red = 0, green = 0;
  HMODULE resources = 0;
};
RealMon& Mon() {
  static RealMon mon;
  return mon;
}

// The key block the relay carries, kept alive from the post to the send.
#pragma pack(push, 1)
struct KeyBlock {
  // Packed to 4+2+2+1+8+8 = 25 bytes, which the static_assert checks; the window handle is cut to
  // 32 bits.
  uint32_t window;
  uint16_t mid;
  uint16_t kind;
  uint8_t code;
  double x;
  double y;
};
#pragma pack(pop)
static_assert(sizeof(KeyBlock) == 25);
// One heap object, so lpData, which points into it, stays valid until WindowProc deletes the post.
struct KeyPost {
  COPYDATASTRUCT data;
  KeyBlock block;
};

const char* DeviceStateText(int code) {
  switch (code) {
    case 6: return "リードキーが押されました";
    case 40: return "装置との通信が途絶えました";
    case 41: return "プログラムが強制終了されました";
    case 73: return "装置はオンライン状態です(Forward)";
    case 74: return "装置はオンライン状態です(Reverse)";
    case 75: return "装置はオフライン状態です";
    case 76: return "ペンシルの芯が無くなりました";
    case 77: return "プログラムが終了しました";
    case 78: return "割り込み発生";
    case 79: return "用紙セットキーが押されました";
    case 80: return "用紙が無くなりました";
    // Any unlisted code, including 0, blanks the field with spaces.
    default: return "                                        ";
  }
}

// Whether the acknowledge button is shown (its own style: the dialog may be
// minimised or not yet shown).
bool AcknowledgeShown(HWND dialog) {
  return (GetWindowLongA(GetDlgItem(dialog, kAcknowledge), GWL_STYLE) & WS_VISIBLE) != 0;
}

void ResetBar(HWND bar) {
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, kSteps));
  SendMessageA(bar, PBM_SETPOS, 0, 0);
}

void StopButton(HWND dialog) {
  RealMon& m = Mon();
  // A plotter stopped from the driver alone would go on drawing: the
  // operator stops it first (its pending state shows the acknowledge
  // button).
  if (VekDevDef_OutputKind(&m.def) == 2 && !AcknowledgeShown(dialog)) {
    Msg_PrintError(dialog, "プロッタを停止状態にしてから中止してください");
    return;
  }
  // A press while the stop flag is already set asks for a forced abort (request -107); a first
  // press asks for request 75. Cancelling either confirmation changes nothing.
  if (VekState_StopGet(m.mid)) {
    if (VekMsg_PrintConfirm(dialog, "%s", "印刷を強制的に中断します｡\n装置をｷｬﾝｾﾙ又はﾘｾｯﾄして下さい｡") != IDOK) return;
    VekState_SetRequest(m.mid, -107, 0);
  } else {
    if (VekMsg_PrintConfirm(dialog, "%s", "印刷を中止します") != IDOK) return;
    VekState_SetRequest(m.mid, 75, 0);
  }
  VekState_StopSet(m.mid, 1);
}

INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  RealMon& m = Mon();
  switch (message) {
    case WM_INITDIALOG: {
      ResDll_SetToolIcon(dialog);
      Wnd_PlaceOnWorkArea(dialog, 4);
      char title[128];
      std::snprintf(title, sizeof title, "印刷中です(%s)", VekDevDef_Name(&m.def));
      SetWindowTextA(dialog, title);
      m.white = CreateSolidBrush(RGB(255, 255, 255));
      m.red = CreateSolidBrush(RGB(255, 0, 0));
      m.green = CreateSolidBrush(RGB(0, 255, 0));
      // Set during WM_INITDIALOG, so the message loop and the RealMon_ senders see the dialog
      // before VekDlg_CreateModeless returns.
      m.dialog = dialog;
      // Publishes the dialog in the machine's slot, so other programs can send it 4504.
      VekState_SetDrvWindow(m.mid, dialog);
      const bool high = Disp_IsHighRes() != 0;
      // The bar's position and size, larger on high-resolution displays.
      m.bar = CreateWindowExA(WS_EX_STATICEDGE, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE, high ? 134 : 100,
                              high ? 5 : 4, high ? 200 : 150, high ? 17 : 13, dialog, HMENU(uintptr_t(kBar)), 0,
                              nullptr);
      ResetBar(m.bar);
      m.position = 0;
      ShowWindow(GetDlgItem(dialog, kAcknowledge), SW_HIDE);
      // The close box is greyed out; the dialog closes only through IDOK, IDCANCEL or kClose.
      EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      if (!GetForegroundWindow()) SetForegroundWindow(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: case IDCANCEL: PostMessageA(dialog, WM_CLOSE, 0, 0); return TRUE;
        // lParam is a text pointer. This works because the senders use SendMessageA, which returns
        // only after the text is set.
        case kText: SetDlgItemTextA(dialog, kText, reinterpret_cast<const char*>(lp)); return TRUE;
        case kBar:
          // A nonzero lParam moves the bar by that many steps; zero resets it.
          if (lp != 0) SendMessageA(m.bar, PBM_DELTAPOS, WPARAM(lp), 0);
          else ResetBar(m.bar);
          return TRUE;
        case kDeviceState: {
          const int code = int(lp);
          SetDlgItemTextA(dialog, kDeviceState, DeviceStateText(code));
          // A nonzero code shows the acknowledge button, flashes the dialog and beeps; 0 hides the
          // button and stops the flashing.
          ShowWindow(GetDlgItem(dialog, kAcknowledge), code ? SW_SHOW : SW_HIDE);
          if (code) {
            FlashWindow(dialog, TRUE);
            MessageBeep(MB_ICONEXCLAMATION);
          } else {
            FlashWindow(dialog, FALSE);
          }
          // Repainted so WM_CTLCOLORSTATIC picks the red background again, which follows the
          // acknowledge button.
          InvalidateRect(GetDlgItem(dialog, kDeviceState), nullptr, TRUE);
          return TRUE;
        }
        case kAcknowledge: VekState_SetRequest(m.mid, -106, 0); return TRUE;
        case kStop: StopButton(dialog); return TRUE;
        case kOpen:
          ShowWindow(GetDlgItem(dialog, kAcknowledge), SW_SHOW);
          ResetBar(m.bar);
          SetDlgItemTextA(dialog, kText, "");
          return TRUE;
        case kClose: ShowWindow(GetDlgItem(dialog, kAcknowledge), SW_HIDE); return TRUE;
      }
      return FALSE;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(HWND(lp));
      HDC dc = HDC(wp);
      if (id == kText) {
        SetBkColor(dc, RGB(255, 255, 255));
        return INT_PTR(m.white);
      }
      if (id == kDeviceState && AcknowledgeShown(dialog)) {
        SetBkColor(dc, RGB(255, 0, 0));
        return INT_PTR(m.red);
      }
      return FALSE;
    }
    case WM_CLOSE:
      if (m.bar) DestroyWindow(m.bar);
      m.bar = 0;
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      // Brushes are freed and zeroed, so the next WM_INITDIALOG makes them afresh.
      for (HBRUSH* brush : {&m.white, &m.red, &m.green}) {
        if (*brush) DeleteObject(*brush);
        *brush = 0;
      }
      // The slot must never name a window that is gone.
      VekState_SetDrvWindow(m.mid, 0);
      m.dialog = 0;
      // The icon's library goes with the dialog that set it.
      ResDll_Release();
      return TRUE;
  }
  return FALSE;
}

// Sends the key block to the foreground window, unless there is none or it is the hidden window
// itself. SendMessageA returns only once the block has been read, so the caller can delete it
// afterwards.
void Relay(HWND window, KeyPost* post) {
  HWND fore = GetForegroundWindow();
  if (!fore) {
    VekDrv_Trace("DevMain_PrintingDlgDummy !Fore\n");
  } else if (fore == window) {
    VekDrv_Trace("DevMain_PrintingDlgDummy !DmyDlg==Fore\n");
  } else {
    VekDrv_Trace("DevMain_PrintingDlgDummy Send WM_COPYDATA\n");
    SendMessageA(fore, WM_COPYDATA, WPARAM(window), LPARAM(&post->data));
  }
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  RealMon& m = Mon();
  switch (message) {
    case WM_CREATE:
      // Whichever of this and RealMon_Create runs first loads the resource module.
      if (!m.resources) m.resources = LoadLibraryA(kVekResModuleName);
      return 0;
    case WM_COMMAND:
      // Only one dialog at a time: an open request while one exists does nothing. The dialog is
      // shown without taking activation.
      if (LOWORD(wp) == kOpen && !m.dialog) {
        HWND dialog = VekDlg_CreateModeless(HINSTANCE(m.resources), vekres::kDialogDriverStatus, 0, DialogProc);
        if (dialog) ShowWindow(dialog, SW_SHOWNOACTIVATE);
        return 0;
      }
      if (LOWORD(wp) == kClose && m.dialog) PostMessageA(m.dialog, WM_CLOSE, 0, 0);
      return 0;
    case kVekDrvKeyMessage: {
      auto* post = reinterpret_cast<KeyPost*>(lp);
      // Low word 1 calls KeySend with function -1, which only traces. The posts of KeySend carry
      // low word 2 and are relayed. The post is deleted in every case.
      if (LOWORD(wp) == 1) VekDrv_Degi2AP_KeySend(-1, 0, 0, 0);
      if (LOWORD(wp) == 2 && post) Relay(window, post);
      delete post;
      return 0;
    }
    case kVekDrvKeyMessage + 1:
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // Ends the message loop below, and with it the thread that RealMon_Destroy waits for.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wp, lp);
}

DWORD WindowThread(void*) {
  RealMon& m = Mon();
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.hCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW));
  wc.hbrBackground = HBRUSH(uintptr_t(COLOR_BTNFACE + 1));
  wc.lpszMenuName = "VekDriver";
  wc.lpszClassName = "VekDriver";
  RegisterClassA(&wc);
  m.window = CreateWindowA("VekDriver", "VekDriver", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
  // Signalled even when creation failed, so RealMon_Create does not wait out the full 5 s.
  SetEvent(m.created);
  if (!m.window) return 1;
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    // Gives the modeless dialog its keyboard navigation.
    if (m.dialog && IsDialogMessageA(m.dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  m.window = 0;
  return 0;
}

}  // namespace

int RealMon_Create(long mid) {
  RealMon& m = Mon();
  // Once the thread exists, this returns 1 without reading the definition again.
  if (m.thread) return 1;
  m.mid = mid;
  if (!device_machine_read(int(mid), &m.def)) {
    VekDrv_Trace("RealMon_Create !QueryDeviceNote Mid=%ld\n", mid);
    return 0;
  }
  VekRes_Register();
  VekState_StopGetInit();
  VekState_SetDrvWindow(mid, 0);
  m.created = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  m.thread = CreateThread(nullptr, 0, WindowThread, nullptr, 0, &id);
  if (!m.thread) {
    CloseHandle(m.created);
    m.created = 0;
    return 0;
  }
  // A slow thread must not leave the dialog requests without a window.
  WaitForSingleObject(m.created, kCreateWait);
  if (!m.resources) m.resources = LoadLibraryA(kVekResModuleName);
  return 1;
}

void RealMon_OpenDialog() {
  RealMon& m = Mon();
  VekState_StopSet(m.mid, 0);
  VekState_SetDrvWindow(m.mid, 0);
  // Sent rather than posted, so the dialog exists, or has failed to appear, when this returns.
  // Closing is only posted.
  if (m.window) SendMessageA(m.window, WM_COMMAND, kOpen, 0);
}

void RealMon_CloseDialog() {
  RealMon& m = Mon();
  VekState_StopSet(m.mid, 0);
  VekState_SetDrvWindow(m.mid, 0);
  if (m.window) PostMessageA(m.window, WM_COMMAND, kClose, 0);
}

void RealMon_SetText(const char* text) {
  RealMon& m = Mon();
  if (m.dialog) {
    SendMessageA(m.dialog, WM_COMMAND, kText, LPARAM(text));
    // Resets the bar with the text; m.position is zeroed to match.
    SendMessageA(m.dialog, WM_COMMAND, kBar, 0);
  }
  m.position = 0;
}

void RealMon_ShowText(const char* text) {
  RealMon& m = Mon();
  if (HWND dialog = m.dialog) SendMessageA(dialog, WM_COMMAND, kText, LPARAM(text));
}

bool RealMon_HasDialog() { return Mon().dialog != 0; }

namespace {

// The whole part of count / total × 25. For example, total 200 and count 17 give 2.125, so
// position 2.
int BarPosition(long total, long count) { return int(std::trunc(double(count) / double(total) * kSteps)); }

}  // namespace

long RealMon_NextStep(long total, long count) {
  if (total <= 0) return count + 1;
  const int position = BarPosition(total, count);
  // The estimate, then corrected by the bar's own sums (monotone in count).
  long next = std::max(count + 1, long(std::ceil(double(position + 1) * double(total) / kSteps)));
  while (next > count + 1 && BarPosition(total, next - 1) != position) --next;
  while (BarPosition(total, next) == position) ++next;
  return next;
}

void RealMon_Progress(long total, long count) {
  RealMon& m = Mon();
  if (total <= 0) {
    m.position = 0;
    return;
  }
  const int position = BarPosition(total, count);
  // Posts only when the whole position changes, as a difference from the last one sent. m.position
  // moves even without a dialog.
  if (position == m.position) return;
  if (m.dialog) PostMessageA(m.dialog, WM_COMMAND, kBar, LPARAM(position - m.position));
  m.position = position;
}

void RealMon_Destroy() {
  RealMon& m = Mon();
  if (!m.thread) return;
  // Closing the hidden window ends its thread, which is then joined. The fields are zeroed so a
  // later RealMon_Create starts over.
  if (m.window) PostMessageA(m.window, WM_CLOSE, 0, 0);
  WaitForSingleObject(m.thread, INFINITE);
  CloseHandle(m.thread);
  CloseHandle(m.created);
  m.thread = 0;
  m.created = 0;
  m.window = 0;
  m.dialog = 0;
  if (m.resources) FreeLibrary(m.resources);
  m.resources = 0;
  // The shared state view stays with the job, which reads the stop flag
  // once more after the window is gone.
}

// The shared stop flag, which StopButton sets and Open and Close clear.
int RealMon_IsStopped() { return VekState_StopGet(Mon().mid); }

void VekDrv_Degi2AP_KeySend(int function, int character, double x, double y) {
  RealMon& m = Mon();
  KeyBlock block{};
  // Function 0 gives kind 1 with the character, 5 gives kind 2 code 3, and 6 gives kind 2 code 1
  // with x and y. Any other function returns before anything is allocated.
  switch (function) {
    case 0:
      VekDrv_Trace("Degi2AP_KeySend  NON_FUNCTION [%c]\n", character);
      block.kind = 1;
      block.code = uint8_t(character);
      break;
    case 5:
      VekDrv_Trace("Degi2AP_KeySend  ENTER\n");
      block.kind = 2;
      block.code = 3;
      break;
    case 6:
      VekDrv_Trace("Degi2AP_KeySend  READ_KEY x=%lf y=%lf\n", x, y);
      block.kind = 2;
      block.code = 1;
      block.x = x;
      block.y = y;
      break;
    default:
      VekDrv_Trace("VekDrv_Degi2AP_KeySend  ?Fun=%d\n", function);
      return;
  }
  if (!m.window) {
    VekDrv_Trace("Drv_Degi2AP_KeySend !hwndDmyDlg\n");
    return;
  }
  block.window = uint32_t(m.window);
  // The machine id is cut to 16 bits.
  block.mid = uint16_t(m.mid);
  auto* post = new KeyPost;
  post->block = block;
  post->data.dwData = 1;
  post->data.cbData = sizeof(KeyBlock);
  post->data.lpData = &post->block;
  // WindowProc deletes the post; only a failed post is deleted here.
  if (!PostMessageA(m.window, kVekDrvKeyMessage, 188743682, LPARAM(post))) delete post;
}

HWND RealMon_Window() { return Mon().window; }
HWND RealMon_Dialog() { return Mon().dialog; }

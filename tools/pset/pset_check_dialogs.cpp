// The frame limit check (23200): the device's pen driven to the frame's
// corners as placed; and the pen test (23500): the pens in the stocker
// drawn as a test job.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "maker/idlist/idl_sort.h"
#include "platform/kernel/files.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_show.h"
#include "toolframe/dos_files.h"
#include "toolframe/msg_box.h"
#include "toolframe/pen_test_draft.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/wnd_misc.h"
#include "tools/devlink/devlink.h"
#include "tools/frame/frame_host.h"
#include "tools/pset/pset.h"
#include "tools/pset/pset_dialogs.h"

namespace {

void postEnd(int template_id) {
  PostMessageA(VekFrame_GetChildDialog(1), WM_USER_SUBDLGEND, WPARAM(template_id), 0);
}

// --- 23200 --------------------------------------------------------------------

struct LimitFrame {
  PaperSet* set = nullptr;
  bool manual = false;  // a manual session is open on the device
  int corner = 0;
};
LimitFrame g_limit;

void moveToCorner(HWND dialog, int corner) {
  g_limit.corner = corner;
  const VekSheetRecord* record = g_limit.set->record;
  const double w = record->drawing_width, h = record->drawing_height;
  static const double kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  double x = kCorners[corner - 1][0] * w, y = kCorners[corner - 1][1] * h;
  Mtx_ApplyPoint(&g_limit.set->matrix, &x, &y);
  DlgShow_Double3(dialog, kLimitIdX, x);
  DlgShow_Double3(dialog, kLimitIdY, y);
  if (!g_limit.manual) return;
  DevOrder_ManualMove(dialog, x, y);
  float area_w = 0, area_h = 0;
  std::memcpy(&area_w, reinterpret_cast<const char*>(record) + kSheetRecDevicePaperWidth, sizeof area_w);
  std::memcpy(&area_h, reinterpret_cast<const char*>(record) + kSheetRecDevicePaperHeight, sizeof area_h);
  if (x < 0 || x > area_w || y < 0 || y > area_h) Msg_PrintError(dialog, "装置有効作画範囲を越えています");
}

void endManual(HWND dialog) {
  // Exactly once, whether by 閉じる or by closing the window.
  if (!g_limit.manual) return;
  g_limit.manual = false;
  DevOrder_ManualSwitch(dialog, 0);
  DevOrder_ManualClose(dialog);
}

// --- 23500 --------------------------------------------------------------------

struct PenTest {
  PaperSet* set = nullptr;
  std::string files[3];  // the drawing, the print sheet and the id list sent
  bool sent = false;
};
PenTest g_pen;

constexpr int kExtendedPens = 2824;

void dropPenTestFiles() {
  for (std::string& file : g_pen.files) {
    if (!file.empty()) DeleteFile(file.c_str());
    file.clear();
  }
  g_pen.sent = false;
}

void startPenTest(HWND dialog) {
  VekSheetRecord* record = g_pen.set->record;
  Wnd_AllowAnyForeground();
  char drawing[MAX_PATH] = "", sheet_path[MAX_PATH] = "", idl[MAX_PATH] = "";
  VekPrintCondition condition = record->print;
  // Each file is kept as soon as it is made, so that a later step that
  // fails takes the ones before it along: the device gets no job without
  // its id list, and nothing is left behind for it.
  bool made = VekDb_PenTestDraft(".T01", record, &record->device, &record->print, drawing, 1) == 1;
  if (made) g_pen.files[0] = drawing;
  made = made && VekPrn_PenTestPrintSheet(".PST", record, &record->device, &condition, sheet_path) == 1 &&
         VekPrn_MakePrintSheet(sheet_path, &condition) == 1;
  if (made) g_pen.files[1] = sheet_path;
  // The id list is the test drawing's own: the drawing's job keeps its
  // ".IDL" untouched.
  made = made && VekDos_ChangeExt(drawing, ".IDL", idl, sizeof idl) == 0;
  if (made) g_pen.files[2] = idl;
  made = made && Idl_PenSort(drawing, idl, &condition.block) == 0;
  if (!made) {
    dropPenTestFiles();
    Msg_PrintError(dialog, "描画ペンテストのデータを作成できません");
    return;
  }
  g_pen.sent = true;
  DevOrder_PrintJob(dialog, sheet_path, drawing, 0, 0);
}

}  // namespace

INT_PTR LimitFrame_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) return PSet_StaticColours(wp, lp);
  switch (msg) {
    case WM_INITDIALOG:
      g_limit = LimitFrame{};
      g_limit.set = reinterpret_cast<PaperSet*>(lp);
      if (!g_limit.set) return TRUE;
      if (DevOrder_ManualOpen(dialog, &g_limit.set->record->print) != 0) {
        Msg_PrintError(dialog, "ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません");
        return TRUE;
      }
      g_limit.manual = true;
      DevOrder_ManualSwitch(dialog, 1);
      SetFocus(GetDlgItem(dialog, kLimitIdCorner1));
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (!g_limit.set || HIWORD(wp) != BN_CLICKED) return TRUE;
      if (id >= kLimitIdCorner1 && id < kLimitIdCorner1 + 4) moveToCorner(dialog, id - kLimitIdCorner1 + 1);
      if (id == IDCANCEL) PostMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    }
    case WM_CHAR:
      if (wp == 13 && g_limit.set) {
        const int next = g_limit.corner % 4 + 1;
        SetFocus(GetDlgItem(dialog, kLimitIdCorner1 + next - 1));
        moveToCorner(dialog, next);
      }
      return TRUE;
    case WM_CLOSE:
      endManual(dialog);
      g_limit = LimitFrame{};
      postEnd(kPSetLimitFrameTemplate);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR VekDlg_Conform(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_pen = PenTest{};
      g_pen.set = reinterpret_cast<PaperSet*>(lp);
      if (!g_pen.set) return TRUE;
      if (reinterpret_cast<const uint8_t*>(g_pen.set->record)[kExtendedPens]) {
        Msg_PrintError(dialog, "ﾗｽﾀ装置専用拡張VEKﾍﾟﾝが設定されている為、この機能は使えません");
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        return TRUE;
      }
      Dev_to_MainWatchAttach(dialog);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wp) != BN_CLICKED || !g_pen.set) return TRUE;
      if (LOWORD(wp) == IDOK) startPenTest(dialog);
      if (LOWORD(wp) == IDCANCEL) PostMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case kDevStatusWindowMessage: {
      const int state = DevStatus_FromLParam(lp)->state;
      if (state == kDevStateJobEnd) {
        dropPenTestFiles();
        PostMessageA(dialog, WM_CLOSE, 0, 0);
      } else if (state == kDevStateLimit) {
        Dev_to_MainWatchRetarget(dialog);
      } else if (state != kDevStateWatchEnd) {
        // A coordinate read too: the pen test reads none, so one that
        // reaches it is as unexpected as any other state.
        char text[64];
        std::snprintf(text, sizeof text, "VekDlg_Conform NotFound state=%d", state);
        Msg_PrintError(dialog, text);
      }
      return TRUE;
    }
    case WM_CLOSE:
      // A job still running needs its files: the device reads them later.
      if (g_pen.sent) DbgPrt_Printf("VekDlg_Conform: closed before the test job ended, %s left for the device\n",
                                    g_pen.files[0].c_str());
      g_pen = PenTest{};
      postEnd(kPSetPenTestTemplate);
      return TRUE;
    default:
      return FALSE;
  }
}

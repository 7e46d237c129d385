/*
 * Runs one element through a manual session on the device and commits what was drawn into the
 * monitor drawing. Manual_DrawElement opens the progress window and the session, runs the optional
 * area check, and sends pen, element and execution through Manual_SendElement. It then commits and
 * closes in the order the ManualDraw asks for. Manual_ShowDrawResult turns the result into a box
 * afterwards.
 */
#include "exprn/manual/manual_draw.h"

#include "drawlib/prog_dlg.h"
#include "exprn/manual/manual_session.h"
#include "tools/controls/dlg_helpers.h"
#include "tools/monitor/wnd_mon.h"

namespace {

// The progress window for as long as the drawing runs.
struct Progress {
  // Held as a local so the window closes on every return, the early no-session one included.
  explicit Progress(HWND dialog) { ProgDlg_Open(dialog, 2, "描画中"); }
  ~Progress() { ProgDlg_Close(); }
};

void Commit(ManualDraw* d) {
  if (!d->monitor) return;
  const char* text = d->element.kind == kManualText ? d->text : nullptr;
  const int written = Manual_CommitElement(d->monitor, &d->committed, &d->element, text, d->record);
  if (written == 1) WndMon_Redraw();
  // A negative count marks the commit failed; 0 neither redraws nor counts as a failure.
  d->monitor_failed = written < 0;
}

}  // namespace

int Manual_SendElement(HWND dialog, int stocker, const ManualElement& element, const ManualAttrBlock& block,
                       const char* text) {
  if (DevOrder_SendManualPen(dialog, static_cast<uint16_t>(stocker)) != 0) return kManualRefused;
  if (DevOrder_SendManualDraw(dialog, &element, &block, text) != 0) return kManualRefused;
  if (DevOrder_SendManualExec(dialog, 1) != 0) return kManualRefused;
  return kManualDrawn;
}

int Manual_DrawElement(HWND dialog, ManualDraw* d) {
  Progress progress(dialog);
  if (!Manual_OpenSession(dialog, d->record)) return kManualNoSession;
  int result = kManualDrawn;
  if (d->check && !d->check()) result = kManualOutside;
  else result = Manual_SendElement(dialog, d->stocker, d->element, d->block, d->text);
  const bool commit = result == kManualDrawn || (result == kManualOutside && d->commit_outside);
  if (d->close_before_commit) {
    Manual_CloseSession(dialog);
    if (commit) Commit(d);
  } else {
    if (commit) Commit(d);
    Manual_CloseSession(dialog);
  }
  return result;
}

void Manual_ShowDrawResult(HWND dialog, int result) {
  if (result == kManualOutside) Msg_PrintInfo(dialog, "描画座標がリミットエラーを起こしています");
  if (result == kManualRefused) Msg_PrintInfo(dialog, "装置が描画指令を受け付けませんでした");
}

/*
 * Parses and runs the cutpickdemo step script against one cut or pick dialog. CutPickScript_Parse
 * splits the text on ';' into named steps with checked numbers, and CutPickScript_Run walks them
 * through RunSteps, where Step hands each one to a helper that drives the function dialog, the
 * monitor window or a modal dialog. A click that opens a modal dialog re-enters RunSteps through
 * ModalHook, so the following steps run inside that dialog's own loop until a close step ends it.
 * The Run reached through g_run carries the step position, the open dialogs and the first error
 * across these nested calls.
 */
#include "exprn/demo/cutpick_script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "exprn/app/exprn_app.h"
#include "exprn/cutdraw/cut_draw.h"
#include "exprn/cutdraw/cut_pen_dialog.h"
#include "exprn/cutdraw/cutdraw_ids.h"
#include "exprn/pickdraw/pick_draw.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"

namespace {

// Each separated part must parse whole as a finite double, so "10:20" with ':' gives {10, 20}
// while "1,,2", "1,x" or an empty value fail; on failure out may be partly filled.
bool Numbers(const std::string& value, char separator, std::vector<double>* out) {
  std::stringstream in(value);
  std::string part;
  while (std::getline(in, part, separator)) {
    char* end = nullptr;
    const double v = std::strtod(part.c_str(), &end);
    if (part.empty() || *end != '\0' || !std::isfinite(v)) return false;
    out->push_back(v);
  }
  return !out->empty();
}

// One run: the host, the record, the steps and where they stand.
struct Run {
  HWND host = 0;
  VekSheetRecord* record = nullptr;
  const std::vector<CutPickStep>* steps = nullptr;
  // Shared by nested RunSteps calls, so a modal dialog's inner loop and the outer loop advance one
  // sequence.
  size_t next = 0;
  HWND function = 0;          // the cut or pick dialog
  bool cut = false;
  std::vector<HWND> modal;    // modal dialogs open, innermost last
  std::string error;
};
// Points at the local Run only while CutPickScript_Run runs; ModalHook reads it because the hook
// is given no data.
Run* g_run = nullptr;

// Only the first error is kept; the index is 0-based but the message counts from 1.
bool Fail(Run* run, size_t index, const std::string& why) {
  if (run->error.empty())
    run->error = "step " + std::to_string(index + 1) + " '" + (*run->steps)[index].text + "': " + why;
  return false;
}

// May return 0 when neither a modal nor a function dialog is open.
HWND Innermost(Run* run) { return !run->modal.empty() ? run->modal.back() : run->function; }

// Pumps the thread's messages, and destroys the function dialog once it
// has ended, as the panel does on its end message. That message goes to
// the thread (there is no panel window), where a pump of the window layer
// may take it first: the dialog's state, freed as it ends, tells too.
void Pump(Run* run) {
  MSG msg;
  bool ended = false;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    // The panel end message carries the ending dialog in lParam; it is swallowed, never
    // dispatched.
    if (msg.hwnd == 0 && msg.message == VekExPrnPanelMsg) {
      ended = ended || static_cast<HWND>(msg.lParam) == run->function;
      continue;
    }
    // Reposted so an outer message loop still sees the quit.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (Ui_DialogPreTranslate(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (!run->function) return;
  // Either sign counts: the end message, or the dialog's store or names already freed; the monitor
  // is detached before the window goes.
  if (ended || (run->cut ? CutDraw_Store() == nullptr : PickDraw_Names() == nullptr)) {
    WndMon_AttachDialog(0);
    if (IsWindow(run->function)) DestroyWindow(run->function);
    run->function = 0;
  }
}

void RunSteps(Run* run);

// The steps after a click that opened a modal dialog run inside it, until
// one closes it.
void ModalHook(HWND dialog, int, void*) {
  Run* run = g_run;
  if (!run) return;
  // Pushed before running the steps, so Innermost and Pens act on this dialog.
  run->modal.push_back(dialog);
  RunSteps(run);
}

// Maps the drawing point to monitor pixels (nonzero from Mon_WorldToClient is failure), prints
// what the monitor's pick reads back there, then sends a press and a release.
bool Click(Run* run, size_t index, double x, double y) {
  int px = 0, py = 0;
  if (!WndMon_Get() || Mon_WorldToClient(WndMon_Get(), x, y, &px, &py) != 0) return Fail(run, index, "no monitor");
  double wx = 0, wy = 0, aperture = 0;
  WndMon_PickPoint(MAKELPARAM(px, py), &wx, &wy, &aperture);
  std::printf("click X=%.3f Y=%.3f aperture=%.3f\n", wx, wy, aperture);
  std::fflush(stdout);
  HWND view = WndMon_GetHwnd();
  if (!Ui_MouseDown(view, px, py) || !Ui_MouseUp(view, px, py)) return Fail(run, index, "the monitor takes no click");
  Pump(run);
  return true;
}

// Where a drawing point stands in a snapshot of the host: the monitor's own
// mapping, so a script's pictures can be checked at the points it names.
bool Where(Run* run, size_t index, double x, double y) {
  int px = 0, py = 0;
  if (!WndMon_Get() || Mon_WorldToClient(WndMon_Get(), x, y, &px, &py) != 0) return Fail(run, index, "no monitor");
  POINT p{px, py};
  ClientToScreen(WndMon_GetHwnd(), &p);
  RECT host{};
  GetWindowRect(run->host, &host);
  // Relative to the host window's top-left, so it indexes the host's snapshot directly.
  std::printf("where X=%.3f Y=%.3f pixel=%ld,%ld\n", x, y, static_cast<long>(p.x - host.left),
              static_cast<long>(p.y - host.top));
  std::fflush(stdout);
  return true;
}

bool ClickControl(Run* run, size_t index, int id) {
  HWND dialog = Innermost(run);
  if (!dialog || !IsWindow(dialog)) return Fail(run, index, "no dialog is open");
  const int template_id = Ui_DialogTemplateId(dialog);
  HWND control = GetDlgItem(dialog, id);
  if (!control) return Fail(run, index, "no such control in dialog " + std::to_string(template_id));
  if (!IsWindowEnabled(control)) return Fail(run, index, "the control is disabled in dialog " + std::to_string(template_id));
  // The hook is set only around this click, so only a dialog it opens runs steps through
  // ModalHook.
  Ui_SetDialogHook(ModalHook, nullptr);
  const size_t depth = run->modal.size();
  Ui_ClickItem(dialog, id);
  Ui_SetDialogHook(nullptr, nullptr);
  // A modal dialog that opened here has ended by now.
  if (run->modal.size() > depth) run->modal.resize(depth);
  Pump(run);
  return true;
}

int PenFirstBox(HWND dialog) {
  return Ui_DialogTemplateId(dialog) == kPickPenTemplate ? kPickPenFirstBox : kCutPenFirstBox;
}

// Wanted pens form a set, so duplicates are harmless; a box is clicked only where its check
// differs, e.g. pens=1,2 with box 3 checked clicks 3 clear. A disabled box that must change fails,
// leaving earlier clicks done.
bool Pens(Run* run, size_t index, const std::vector<double>& pens) {
  if (run->modal.empty()) return Fail(run, index, "no pen dialog is open");
  HWND dialog = run->modal.back();
  std::set<int> want;
  for (double p : pens) {
    if (p < 1 || p > 10 || p != std::floor(p)) return Fail(run, index, "pens are 1 to 10");
    want.insert(static_cast<int>(p));
  }
  for (int n = 1; n <= 10; ++n) {
    const int id = PenFirstBox(dialog) + n - 1;
    const bool checked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    if (checked == (want.count(n) != 0)) continue;
    if (!IsWindowEnabled(GetDlgItem(dialog, id))) return Fail(run, index, "pen " + std::to_string(n) + " is not set");
    Ui_ClickItem(dialog, id);
  }
  return true;
}

bool Start(Run* run, size_t index) {
  if (run->modal.empty()) return Fail(run, index, "no pen dialog is open");
  if (!ClickControl(run, index, IDOK)) return false;
  // CutPen_Drawing still 0 after OK means the job never started; otherwise the pump waits up to
  // 60000 ms for it to drop.
  if (!CutPen_Drawing()) return true;  // refused at once (no pen)
  Ui_PumpUntil([](void*) { return CutPen_Drawing() == 0; }, nullptr, 60000);
  if (CutPen_Drawing()) return Fail(run, index, "the device reported no end within 60 s");
  return true;
}

bool Open(Run* run, size_t index, bool cut) {
  // One function dialog per run; templates are registered before the dialog is made from them,
  // with the record as its creation parameter.
  if (run->function) return Fail(run, index, "a dialog is open already");
  if (cut) CutDraw_RegisterTemplates();
  else PickDraw_RegisterTemplates();
  HWND dialog = Dlg_CreateFromTemplate(0, cut ? kCutDrawTemplate : kPickDrawTemplate, run->host, cut ? CutDraw : PickDraw,
                                       reinterpret_cast<LPARAM>(run->record));
  if (!dialog) return Fail(run, index, "the dialog cannot be made");
  run->function = dialog;
  run->cut = cut;
  if (cut) VekFrame_SetEnterTarget(dialog);
  WndMon_AttachDialog(dialog);
  Pump(run);
  return true;
}

bool Step(Run* run, size_t index) {
  const CutPickStep& s = (*run->steps)[index];
  // Indexing numbers relies on the counts CutPickScript_Parse checked for each step name.
  if (s.name == "cut" || s.name == "pick") return Open(run, index, s.name == "cut");
  if (s.name == "radio" || s.name == "button") return ClickControl(run, index, static_cast<int>(s.numbers[0]));
  if (s.name == "click") return Click(run, index, s.numbers[0], s.numbers[1]);
  if (s.name == "where") return Where(run, index, s.numbers[0], s.numbers[1]);
  if (s.name == "pens") return Pens(run, index, s.numbers);
  if (s.name == "start") return Start(run, index);
  if (s.name == "close") {
    HWND dialog = Innermost(run);
    if (!dialog) return Fail(run, index, "no dialog is open");
    return ClickControl(run, index, IDCANCEL);
  }
  if (s.name == "snapshot") {
    if (!Ui_Snapshot(run->host, s.value)) return Fail(run, index, "cannot write " + s.value);
    return true;
  }
  return Fail(run, index, "unknown step");
}

void RunSteps(Run* run) {
  // The modal count at entry: 0 for the outermost loop, otherwise the level of the modal dialog
  // this loop runs in.
  const size_t depth = run->modal.size();
  while (run->next < run->steps->size() && run->error.empty()) {
    const size_t index = run->next++;
    // A close at this loop's own level ends the modal dialog it runs in, so this loop must return
    // to let that dialog's loop end.
    const bool closes_modal = (*run->steps)[index].name == "close" && depth > 0 && run->modal.size() == depth;
    if (!Step(run, index)) break;
    if (closes_modal) return;  // back to the modal loop, which ends now
  }
  // Steps left when a modal dialog's steps failed: its loop must end.
  if (!run->error.empty() && depth > 0 && run->modal.size() == depth && IsWindow(run->modal.back()))
    EndDialog(run->modal.back(), 1);
}

}  // namespace

bool CutPickScript_Parse(const std::string& script, std::vector<CutPickStep>* steps, std::string* error) {
  std::stringstream in(script);
  std::string text;
  while (std::getline(in, text, ';')) {
    // Empty pieces are skipped, so ";;" or a trailing ';' add no step and do not shift step
    // numbers.
    if (text.empty()) continue;
    CutPickStep s;
    s.text = text;
    const size_t eq = text.find('=');
    s.name = text.substr(0, eq);
    s.value = eq == std::string::npos ? "" : text.substr(eq + 1);
    const size_t n = steps->size() + 1;
    const std::string where = "step " + std::to_string(n) + " '" + text + "'";
    bool ok = true;
    // These take no value at all: "cut=" is rejected, not read as an empty value.
    if (s.name == "cut" || s.name == "pick" || s.name == "start" || s.name == "close") ok = eq == std::string::npos;
    else if (s.name == "radio" || s.name == "button") ok = Numbers(s.value, ',', &s.numbers) && s.numbers.size() == 1;
    else if (s.name == "click" || s.name == "where") ok = Numbers(s.value, ':', &s.numbers) && s.numbers.size() == 2;
    else if (s.name == "pens") ok = Numbers(s.value, ',', &s.numbers);
    else if (s.name == "snapshot") ok = !s.value.empty();
    else {
      *error = where + ": unknown step '" + s.name + "'";
      return false;
    }
    if (!ok) {
      *error = where + ": the value does not fit the step";
      return false;
    }
    steps->push_back(std::move(s));
  }
  return true;
}

// The last Pump delivers end messages still queued, so a dialog closed by the final step is
// destroyed before the open-dialog check.
int CutPickScript_Run(HWND host, VekSheetRecord* record, const std::vector<CutPickStep>& steps, std::string* error) {
  Run run;
  run.host = host;
  run.record = record;
  run.steps = &steps;
  g_run = &run;
  RunSteps(&run);
  Pump(&run);
  g_run = nullptr;
  if (!run.error.empty()) {
    *error = run.error;
    return 1;
  }
  if (run.function && IsWindow(run.function)) {
    *error = "a dialog is left open at the end of the script";
    return 1;
  }
  return 0;
}

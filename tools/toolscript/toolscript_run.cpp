// The runner: one step per idle turn of the thread's queue. The turn is a
// thread timer, and a timer comes out of the queue only when no posted
// message waits, so every effect a step posted has been handled before the
// next step looks at the windows.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/user/choose_color.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tools/toolscript/toolscript_internal.h"

namespace {

constexpr UINT kTurnMs = 10;

void stopTimer(ToolScriptState& s) {
  if (s.timer) KillTimer(0, s.timer);
  s.timer = 0;
}

// The Cancel road: the host's Cancel command, or without a host the
// newest modal dialog ended as cancelled.
void takeCancelRoad(ToolScriptState& s) {
  if (s.host && IsWindow(s.host)) {
    PostMessageA(s.host, WM_COMMAND, WPARAM(s.cancel_code), 0);
    return;
  }
  const std::vector<HWND> modal = ToolScript_ModalDialogs();
  if (!modal.empty()) EndDialog(modal.front(), IDCANCEL);
}

void fail(ToolScriptState& s, size_t index, const std::string& reason) {
  const std::string& step = index < s.steps.size() ? s.steps[index] : std::string();
  ToolScript_WriteUtf8(2, "toolscript: step " + std::to_string(index + 1) + " '" + step + "': " + reason + "\n");
  s.failed = true;
  s.steps.clear();
  s.next = 0;
  stopTimer(s);
  takeCancelRoad(s);
}

ToolScriptStatus runStep(const std::string& step, std::string* reason) {
  const size_t eq = step.find('=');
  const std::string name = step.substr(0, eq), argument = eq == std::string::npos ? "" : step.substr(eq + 1);
  ToolScriptState& s = ToolScript_State();
  const auto own = s.tool_steps.find(name);
  if (own != s.tool_steps.end()) return own->second(argument, reason);
  bool known = false;
  const ToolScriptStatus status = ToolScript_RunBuiltin(name, argument, reason, &known);
  if (!known) *reason = "unknown step";
  return known ? status : ToolScriptStatus::kFailed;
}

void turn(HWND, UINT, UINT_PTR, DWORD) {
  ToolScriptState& s = ToolScript_State();
  if (s.next >= s.steps.size()) {
    stopTimer(s);
    return;
  }
  const std::vector<HWND> modal = ToolScript_ModalDialogs();
  // A modal dialog is driven once its loop has shown it; a step runs inside
  // another only when that step opened a modal loop of its own.
  for (HWND dialog : modal)
    if (!s.hooked.count(dialog)) return;
  if (s.depth > 0 && modal.size() <= s.modal_at_step) return;
  const size_t index = s.next++;
  const size_t outer_modal = s.modal_at_step;
  s.modal_at_step = modal.size();
  ++s.depth;
  std::string reason;
  const ToolScriptStatus status = runStep(s.steps[index], &reason);
  --s.depth;
  s.modal_at_step = outer_modal;
  if (status == ToolScriptStatus::kAgain) {
    if (s.next == index + 1) s.next = index;  // asked again on the next turn
  } else if (status == ToolScriptStatus::kFailed) {
    fail(s, index, reason);
  }
  if (s.next >= s.steps.size()) stopTimer(s);
}

void dialogIdle(HWND dialog, int template_id, void*) {
  ToolScriptState& s = ToolScript_State();
  if (template_id == kChooseColorTemplateId && s.colour_answer >= 0) {
    // Answered as an operator would: the three values typed, then OK.
    const int colour = s.colour_answer;
    s.colour_answer = -1;
    const int ids[3] = {kChooseColorRed, kChooseColorGreen, kChooseColorBlue};
    for (int i = 0; i < 3; ++i)
      Ui_TypeText(GetDlgItem(dialog, ids[i]), std::to_string((colour >> (8 * i)) & 0xFF).c_str());
    Ui_ClickItem(dialog, IDOK);
    return;
  }
  s.hooked.insert(dialog);
}

int answerBox(HWND, const char*, const char*, UINT) {
  ToolScriptState& s = ToolScript_State();
  const int answer = s.msgbox_answer;
  s.msgbox_answer = 0;  // only the next box; later ones go to VEK_MSGBOX
  return answer;
}

}  // namespace

void ToolScript_WriteUtf8(int fd, const std::string& text) {
  std::fflush(fd == 2 ? stderr : stdout);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

ToolScriptState& ToolScript_State() {
  static ToolScriptState state;
  return state;
}

void ToolScript_AttachText(HWND host, int cancel_code, const std::string& script) {
  ToolScriptState& s = ToolScript_State();
  stopTimer(s);
  s.host = host;
  s.cancel_code = cancel_code;
  s.next = 0;
  s.depth = 0;
  s.failed = false;
  s.hooked.clear();
  std::string reason;
  if (!ToolScript_SplitSteps(script, &s.steps, &reason)) {
    s.steps.assign(1, script);
    fail(s, 0, reason);
    return;
  }
  Ui_SetDialogHook(dialogIdle, nullptr);
  Ui_SetMsgBoxResponder(answerBox);
  s.hooks_installed = true;
  if (!s.steps.empty()) s.timer = SetTimer(0, 0, kTurnMs, turn);
}

void ToolScript_Attach(HWND host, int cancel_code) {
  const char* script = std::getenv("VEK_TOOLSCRIPT");
  if (!script || !script[0]) return;
  ToolScript_AttachText(host, cancel_code, script);
}

void ToolScript_SetDeviceLink(int machine_id, int listener_kind) {
  ToolScriptState& s = ToolScript_State();
  s.machine_id = machine_id;
  s.listener_kind = listener_kind;
}

void ToolScript_AddStep(const std::string& name, ToolScriptHandler handler) {
  ToolScript_State().tool_steps[name] = std::move(handler);
}

void ToolScript_SetWaitLimit(unsigned ms) { ToolScript_State().wait_limit_ms = ms; }

bool ToolScript_Failed() { return ToolScript_State().failed; }

bool ToolScript_Running() {
  const ToolScriptState& s = ToolScript_State();
  return s.next < s.steps.size();
}

void ToolScript_Reset() {
  ToolScriptState& s = ToolScript_State();
  stopTimer(s);
  if (s.hooks_installed) {
    Ui_SetDialogHook(nullptr, nullptr);
    Ui_SetMsgBoxResponder(nullptr);
  }
  s = ToolScriptState{};
}

// Steps that move a control as an operator's mouse would: the slider's
// thumb dragged, the up-down's arrow pressed; and a pause of the script.
// The controls notify their parents themselves, so a dialog sees exactly the
// messages an operator's hand would give it.
#include <algorithm>
#include <cstdlib>

#include "platform/kernel/system.h"
#include "platform/user/commctrl.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/toolscript/toolscript_internal.h"

namespace {

using Status = ToolScriptStatus;
constexpr long kSleepLimitMs = 10000;

bool parseLong(const std::string& text, long* out) {
  char* end = nullptr;
  *out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && !*end;
}

int thumbPos(HWND slider) { return int(SendMessageA(slider, TBM_GETPOS, 0, 0)); }

// The drag lands on the pixel nearest the position; a channel shorter than
// the range cannot hit every position, so the arrow keys finish the move as
// an operator would.
bool nudge(HWND slider, int target) {
  const long line = std::max<long>(1, long(SendMessageA(slider, TBM_GETLINESIZE, 0, 0)));
  long presses = std::labs(long(target) - thumbPos(slider)) / line + 2;
  SetFocus(slider);
  while (thumbPos(slider) != target && presses-- > 0)
    if (!Ui_PressKey(slider, thumbPos(slider) < target ? VK_RIGHT : VK_LEFT)) return false;
  return thumbPos(slider) == target;
}

}  // namespace

ToolScriptStatus ToolScript_StepSlider(const std::string& argument, std::string* reason) {
  std::string id, text;
  long position = 0;
  if (!ToolScript_SplitIdArgument(argument, &id, &text) || !parseLong(text, &position)) {
    *reason = "expected ID:POS";
    return Status::kFailed;
  }
  HWND slider = ToolScript_UsableControl(id, reason);
  if (!slider) return Status::kFailed;
  if (!ToolScript_IsClass(slider, TRACKBAR_CLASSA)) {
    *reason = id + " is not a slider";
    return Status::kFailed;
  }
  const long low = long(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
  const long high = long(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
  if (position < low || position > high) {
    *reason = "position " + text + " outside " + std::to_string(low) + ".." + std::to_string(high);
    return Status::kFailed;
  }
  RECT thumb{}, channel{};
  SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const bool vertical = (DWORD(GetWindowLongA(slider, GWL_STYLE)) & TBS_VERT) != 0;
  const int grab_x = (thumb.left + thumb.right) / 2, grab_y = (thumb.top + thumb.bottom) / 2;
  const long span = high > low ? high - low : 1;
  const int length = vertical ? channel.bottom - channel.top : channel.right - channel.left;
  const int along = int((long long)(length) * (position - low) / span);
  const int to_x = vertical ? grab_x : channel.left + along, to_y = vertical ? channel.top + along : grab_y;
  const bool dragged = thumbPos(slider) == position ||
                       (Ui_MouseDown(slider, grab_x, grab_y) && Ui_MouseMove(slider, to_x, to_y, UI_LEFT) &&
                        Ui_MouseUp(slider, to_x, to_y));
  if (!dragged || !nudge(slider, int(position))) {
    *reason = "cannot move " + id + " to " + text;
    return Status::kFailed;
  }
  return Status::kDone;
}

ToolScriptStatus ToolScript_StepSpin(const std::string& argument, std::string* reason) {
  std::string id, direction;
  if (!ToolScript_SplitIdArgument(argument, &id, &direction) || (direction != "up" && direction != "down")) {
    *reason = "expected ID:up or ID:down";
    return Status::kFailed;
  }
  HWND spin = ToolScript_UsableControl(id, reason);
  if (!spin) return Status::kFailed;
  if (!ToolScript_IsClass(spin, UPDOWN_CLASSA)) {
    *reason = id + " is not an up-down control";
    return Status::kFailed;
  }
  // The arrow's half of the control: up is the upper half, or the right
  // half of a horizontal one.
  RECT client{};
  GetClientRect(spin, &client);
  const bool up = direction == "up";
  int x = (client.left + client.right) / 2, y = (client.top + client.bottom) / 2;
  if (DWORD(GetWindowLongA(spin, GWL_STYLE)) & UDS_HORZ)
    x = up ? (3 * client.right + client.left) / 4 : (client.right + 3 * client.left) / 4;
  else
    y = up ? (client.bottom + 3 * client.top) / 4 : (3 * client.bottom + client.top) / 4;
  if (!Ui_MouseDown(spin, x, y) || !Ui_MouseUp(spin, x, y)) {
    *reason = "cannot press " + id;
    return Status::kFailed;
  }
  return Status::kDone;
}

// The pause passes turn by turn, so the tool's own messages and timers are
// handled meanwhile.
ToolScriptStatus ToolScript_StepSleep(const std::string& argument, std::string* reason) {
  long ms = 0;
  if (!parseLong(argument, &ms) || ms < 0) {
    *reason = "expected MS";
    return Status::kFailed;
  }
  if (ms > kSleepLimitMs) {
    *reason = "too long: at most " + std::to_string(kSleepLimitMs) + " ms";
    return Status::kFailed;
  }
  ToolScriptState& s = ToolScript_State();
  const DWORD now = GetTickCount();
  if (!s.sleeping) {
    s.sleeping = true;
    s.sleep_start = now;
  }
  if (now - s.sleep_start < DWORD(ms)) return Status::kAgain;
  s.sleeping = false;
  return Status::kDone;
}

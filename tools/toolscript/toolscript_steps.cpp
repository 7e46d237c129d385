// The built-in steps: what an operator does with the keyboard and mouse,
// and what a reviewer reads back from the windows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "tools/devlink/dev_records.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/toolscript_internal.h"

namespace {

using Status = ToolScriptStatus;
// Posted to the host as its WM_COMMAND by key=enter when no modal dialog is open.
constexpr int kEnterCommand = 11001;  // the host's accelerator for Enter

// Falls back to the raw CP932 bytes when the conversion fails, so a line is still written.
std::string toUtf8(const std::string& cp932) {
  auto utf8 = Kernel_Cp932ToUtf8(cp932);
  return utf8 ? *utf8 : cp932;
}

std::string windowText(HWND window) {
  // Text longer than the buffer is cut by GetWindowTextA to 4095 characters.
  char text[4096] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string className(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Compares without ASCII case, so "combobox" matches a class registered as "ComboBox".
bool isClass(HWND window, const char* name) { return strcasecmp(className(window).c_str(), name) == 0; }

// The entries of a list box or combo box, in their order.
std::vector<std::string> entries(HWND window) {
  const bool combo = isClass(window, "ComboBox");
  // A combo box is asked with CB_ messages and anything else with LB_ ones; an error count below
  // zero gives no entries.
  const LRESULT count = SendMessageA(window, combo ? UINT{CB_GETCOUNT} : UINT{LB_GETCOUNT}, 0, 0);
  std::vector<std::string> lines;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageA(window, combo ? UINT{CB_GETLBTEXTLEN} : UINT{LB_GETTEXTLEN}, WPARAM(i), 0);
    // One byte more than the reported length holds the terminator; an error length leaves a
    // one-byte buffer, and the resize cuts the string at its first NUL.
    std::string text(length > 0 ? size_t(length) + 1 : 1, '\0');
    SendMessageA(window, combo ? UINT{CB_GETLBTEXT} : UINT{LB_GETTEXT}, WPARAM(i),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    lines.push_back(text);
  }
  return lines;
}

bool isList(HWND window) { return isClass(window, "ListBox") || isClass(window, "ComboBox"); }

// Why the control cannot be used, or "" when it can: it and every window
// it lies in, up to its top-level window, shown and enabled. (The owner of
// a top-level dialog is no window it lies in: a modal dialog disables it.)
std::string unusable(HWND control) {
  // Disabled is tested before hidden, so a control both disabled and hidden reads "control
  // disabled". The walk stops after the first window without WS_CHILD, the top-level window, which
  // is still checked.
  for (HWND w = control; w; w = GetParent(w)) {
    if (!IsWindowEnabled(w)) return w == control ? "control disabled" : "control in a disabled window";
    if (!IsWindowVisible(w)) return w == control ? "control hidden" : "control in a hidden window";
    if (!(DWORD(GetWindowLongA(w, GWL_STYLE)) & WS_CHILD)) break;
  }
  return "";
}

}  // namespace

HWND ToolScript_UsableControl(const std::string& name, std::string* reason) {
  // Finding comes first, so a missing control reports FindControl's reason and only a found one is
  // checked for use.
  HWND control = ToolScript_FindControl(name, reason);
  if (!control) return 0;
  const std::string why = unusable(control);
  if (!why.empty()) {
    *reason = why + ": " + name;
    return 0;
  }
  return control;
}

bool ToolScript_IsClass(HWND window, const char* name) { return isClass(window, name); }

// "ID:REST" with the control's name (ID or T.ID) before the first colon.
bool ToolScript_SplitIdArgument(const std::string& argument, std::string* id, std::string* rest) {
  // Only the first colon splits, so "5:a:b" gives id "5" and rest "a:b"; an empty id fails, an
  // empty rest does not.
  const size_t colon = argument.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  *id = argument.substr(0, colon);
  *rest = argument.substr(colon + 1);
  return true;
}

namespace {

HWND usableControl(const std::string& name, std::string* reason) { return ToolScript_UsableControl(name, reason); }
bool splitIdArgument(const std::string& argument, std::string* id, std::string* rest) {
  return ToolScript_SplitIdArgument(argument, id, rest);
}

Status stepType(const std::string& argument, std::string* reason) {
  std::string id, text;
  if (!splitIdArgument(argument, &id, &text)) {
    *reason = "expected ID:TEXT";
    return Status::kFailed;
  }
  HWND control = usableControl(id, reason);
  if (!control) return Status::kFailed;
  // Script text is UTF-8 and the controls take CP932, so text without a CP932 form fails before
  // anything is typed.
  const auto cp932 = Kernel_Utf8ToCp932(text);
  if (!cp932) {
    *reason = "text not in UTF-8 or not typable";
    return Status::kFailed;
  }
  // Ui_TypeText focuses the field first, so the field that had the focus
  // takes its value (its kill-focus) before this one is typed into.
  if (!Ui_TypeText(control, cp932->c_str())) {
    *reason = "cannot type into " + id;
    return Status::kFailed;
  }
  return Status::kDone;
}

Status stepClick(const std::string& argument, std::string* reason) {
  HWND control = usableControl(argument, reason);
  if (!control) return Status::kFailed;
  if (!Ui_Click(control)) {
    *reason = "cannot click " + argument;
    return Status::kFailed;
  }
  return Status::kDone;
}

Status stepKey(const std::string& argument, std::string* reason) {
  std::string id, key = argument;
  // Without a colon the whole argument is the key and the focus stays where it is; ":enter" also
  // leaves the focus alone, since its id is empty.
  const size_t colon = argument.find(':');
  if (colon != std::string::npos) {
    id = argument.substr(0, colon);
    key = argument.substr(colon + 1);
  }
  int vk = 0;
  if (key == "enter") vk = VK_RETURN;
  else if (key == "tab") vk = VK_TAB;
  else if (key == "minus") vk = VK_OEM_MINUS;
  else {
    *reason = "unknown key " + key + " (enter, tab or minus)";
    return Status::kFailed;
  }
  if (!id.empty()) {
    HWND control = usableControl(id, reason);
    if (!control) return Status::kFailed;
    SetFocus(control);
    // Ui_Pump between the focus change and the key lets the focus messages be handled first.
    Ui_Pump();
  }
  const ToolScriptState& s = ToolScript_State();
  // Enter outside a modal dialog is the host's accelerator: the host hands
  // it to its Enter target, as the message loop would.
  if (vk == VK_RETURN && s.host && IsWindow(s.host) && ToolScript_ModalDialogs().empty()) {
    PostMessageA(s.host, WM_COMMAND, kEnterCommand, 0);
    return Status::kDone;
  }
  // Otherwise the key goes to whichever window holds the focus now: the one just focused or,
  // without an id, the current one.
  HWND focus = GetFocus();
  if (!focus || !Ui_PressKey(focus, vk)) {
    *reason = "no window has the focus";
    return Status::kFailed;
  }
  return Status::kDone;
}

Status stepSelect(const std::string& argument, std::string* reason) {
  std::string id, which;
  // A bare "#" is refused here, since strtol over the empty rest would read 0 and pass the end
  // check.
  if (!splitIdArgument(argument, &id, &which) || which.empty() || which == "#") {
    *reason = "expected ID:N or ID:#N";
    return Status::kFailed;
  }
  HWND control = usableControl(id, reason);
  if (!control) return Status::kFailed;
  if (!isList(control)) {
    *reason = id + " is not a list or combo box";
    return Status::kFailed;
  }
  const bool by_index = which[0] == '#';
  char* end = nullptr;
  // "#N" names an entry by index and "N" by its item data: "5:#2" selects the third entry, "5:2"
  // the last entry whose data is 2, as the loop below keeps overwriting the index.
  const long number = std::strtol(which.c_str() + (by_index ? 1 : 0), &end, 10);
  if (*end) {
    *reason = "not a number: " + which;
    return Status::kFailed;
  }
  const bool combo = isClass(control, "ComboBox");
  const LRESULT count = SendMessageA(control, combo ? UINT{CB_GETCOUNT} : UINT{LB_GETCOUNT}, 0, 0);
  long index = by_index ? number : -1;
  for (LRESULT i = 0; !by_index && i < count; ++i)
    if (long(SendMessageA(control, combo ? UINT{CB_GETITEMDATA} : UINT{LB_GETITEMDATA}, WPARAM(i), 0)) == number)
      index = long(i);
  // A negative index, data no entry holds (the index stays -1), or any entry of an empty list
  // fails here.
  if (index < 0 || index >= count) {
    *reason = by_index ? "no entry " + which.substr(1) + " in " + id : "no entry with data " + which + " in " + id;
    return Status::kFailed;
  }
  if (!Ui_SelectItem(control, int(index))) {
    *reason = "cannot select in " + id;
    return Status::kFailed;
  }
  return Status::kDone;
}

// The monitor's view and the client point of the drawing point "X:Y"; 0
// with the reason when there is none.
HWND monitorPoint(const std::string& argument, POINT* client, std::string* reason) {
  double x = 0, y = 0;
  if (!ToolScript_ParsePair(argument, &x, &y)) {
    *reason = "expected X:Y";
    return 0;
  }
  HWND view = WndMon_GetHwnd();
  int px = 0, py = 0;
  // A nonzero answer from Mon_WorldToClient counts as failure and is reported as no monitor, just
  // like a missing view.
  if (!view || Mon_WorldToClient(WndMon_Get(), x, y, &px, &py) != 0) {
    *reason = "no monitor";
    return 0;
  }
  *client = POINT{px, py};
  return view;
}

Status stepMonitor(const std::string& argument, std::string* reason) {
  POINT p{};
  HWND view = monitorPoint(argument, &p, reason);
  if (!view) return Status::kFailed;
  const int px = p.x, py = p.y;
  // The press and the release land on the same client point, a click without movement.
  if (!Ui_MouseDown(view, px, py) || !Ui_MouseUp(view, px, py)) {
    *reason = "the monitor takes no click";
    return Status::kFailed;
  }
  return Status::kDone;
}

// Where a screen point lies in the host's picture (snapshot=PATH).
POINT inHostPicture(POINT screen) {
  // Offsets from the top-left of the host's window rectangle, frame included: with that corner at
  // (100,50), screen (140,90) becomes (40,40).
  RECT frame{};
  GetWindowRect(ToolScript_State().host, &frame);
  return POINT{screen.x - frame.left, screen.y - frame.top};
}

// Review steps: where a drawing point of the monitor, or a control, lies in
// the host's picture, for checks of its pixels.
Status stepMonitorPoint(const std::string& argument, std::string* reason) {
  POINT p{};
  HWND view = monitorPoint(argument, &p, reason);
  if (!view) return Status::kFailed;
  // The client point becomes a screen point before it is shifted into the host's picture; the line
  // reads e.g. "monpoint=12:3=140,88".
  ClientToScreen(view, &p);
  p = inHostPicture(p);
  ToolScript_WriteUtf8(1, "monpoint=" + argument + "=" + std::to_string(p.x) + "," + std::to_string(p.y) + "\n");
  return Status::kDone;
}

Status stepPlace(const std::string& argument, std::string* reason) {
  // FindControl rather than the usable check, so hidden or disabled controls are placed too.
  HWND control = ToolScript_FindControl(argument, reason);
  if (!control) return Status::kFailed;
  RECT r{};
  GetWindowRect(control, &r);
  const POINT a = inHostPicture(POINT{r.left, r.top}), b = inHostPicture(POINT{r.right, r.bottom});
  // Left, top, right and bottom follow the step's name, e.g. "place=7.3=10,20,90,44".
  ToolScript_WriteUtf8(1, "place=" + argument + "=" + std::to_string(a.x) + "," + std::to_string(a.y) + "," +
                              std::to_string(b.x) + "," + std::to_string(b.y) + "\n");
  return Status::kDone;
}

Status stepDigitize(const std::string& argument, std::string* reason) {
  double x = 0, y = 0;
  if (!ToolScript_ParsePair(argument, &x, &y)) {
    *reason = "expected X:Y";
    return Status::kFailed;
  }
  // A read point goes out as the read state with the coordinate code; SendStatus fails when the
  // tool has no device link.
  return ToolScript_SendStatus(kDevStateRead, kDevCodeCoordinate, x, y, reason);
}

Status stepStatus(const std::string& argument, std::string* reason) {
  char* end = nullptr;
  const long state = std::strtol(argument.c_str(), &end, 10);
  // The range is that of a 16-bit state, since SendStatus narrows it to int16_t; "70000" fails
  // here instead of wrapping.
  if (argument.empty() || *end || state < -32768 || state > 32767) {
    *reason = "expected a state number";
    return Status::kFailed;
  }
  return ToolScript_SendStatus(int(state), 0, 0, 0, reason);
}

Status stepWait(const std::string& argument, std::string* reason) {
  ToolScriptState& s = ToolScript_State();
  const DWORD now = GetTickCount();
  // The start time lives in the shared state, so it is set once per wait across its kAgain turns
  // and cleared on success and on timeout, letting the next wait= start afresh.
  if (!s.waiting) {
    s.waiting = true;
    s.wait_start = now;
  }
  std::string why;
  // Whichever check failed, finding or use, supplies the text inside the timeout message.
  HWND control = ToolScript_FindControl(argument, &why);
  if (control) why = unusable(control);
  if (control && why.empty()) {
    s.waiting = false;
    return Status::kDone;
  }
  // Unsigned subtraction of tick counts keeps the elapsed time right across a GetTickCount
  // wraparound.
  if (now - s.wait_start < s.wait_limit_ms) return Status::kAgain;
  s.waiting = false;
  char limit[32];
  // %g prints the limit in seconds without trailing zeros: 60000 ms gives "60", 1500 gives "1.5".
  std::snprintf(limit, sizeof limit, "%g", s.wait_limit_ms / 1000.0);
  *reason = std::string("timed out after ") + limit + " s (" + why + ")";
  return Status::kFailed;
}

Status stepShow(const std::string& argument, std::string* reason) {
  HWND control = ToolScript_FindControl(argument, reason);
  if (!control) return Status::kFailed;
  // A list or combo box prints one line per entry, "ID[i]=text"; any other control prints
  // "ID=text" with its window text.
  if (isList(control)) {
    const std::vector<std::string> lines = entries(control);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
      out += argument + "[" + std::to_string(i) + "]=" + toUtf8(lines[i]) + "\n";
    ToolScript_WriteUtf8(1, out);
  } else {
    ToolScript_WriteUtf8(1, argument + "=" + toUtf8(windowText(control)) + "\n");
  }
  return Status::kDone;
}

BOOL collect(HWND window, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(window);
  return TRUE;
}

// One line per control: its text, then the state a reviewer checks.
void dumpControl(std::ofstream& out, int template_id, HWND control) {
  // Named as T.ID, the form FindControl accepts, so a dumped name can be used in a later step.
  const std::string name = std::to_string(template_id) + "." + std::to_string(GetDlgCtrlID(control));
  out << name << "=" << toUtf8(windowText(control));
  if (!IsWindowEnabled(control)) out << "\tdisabled";
  if (GetFocus() == control) out << "\tfocused";
  if (isClass(control, "Button")) {
    const DWORD kind = DWORD(GetWindowLongA(control, GWL_STYLE)) & BS_TYPEMASK;
    // Only check boxes, radio buttons and three-state buttons carry a check value; other button
    // styles get none.
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ||
        kind == BS_3STATE || kind == BS_AUTO3STATE)
      out << "\tchecked=" << SendMessageA(control, BM_GETCHECK, 0, 0);
  }
  if (isList(control)) {
    const bool combo = isClass(control, "ComboBox");
    // The selection reads -1 when nothing is selected; the entries follow on lines of their own,
    // each prefixed with the control's name.
    out << "\tselected=" << long(SendMessageA(control, combo ? UINT{CB_GETCURSEL} : UINT{LB_GETCURSEL}, 0, 0))
        << "\n";
    const std::vector<std::string> lines = entries(control);
    for (size_t i = 0; i < lines.size(); ++i) out << name << "[" << i << "]=" << toUtf8(lines[i]) << "\n";
    return;
  }
  out << "\n";
}

Status stepDump(const std::string& argument, std::string* reason) {
  if (argument.empty()) {
    *reason = "expected a path";
    return Status::kFailed;
  }
  std::ofstream out(argument, std::ios::binary | std::ios::trunc);
  // Dialogs appear in OpenDialogs order, and only direct children of each dialog are dumped, so
  // controls inside a nested child window are left out.
  for (HWND dialog : ToolScript_OpenDialogs()) {
    std::vector<HWND> children;
    EnumChildWindows(dialog, collect, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children)
      if (GetParent(child) == dialog) dumpControl(out, Ui_DialogTemplateId(dialog), child);
  }
  out.close();
  // The stream is checked only after close, so a path that cannot be opened and a failed write
  // both end here.
  if (!out) {
    *reason = "cannot write " + argument;
    return Status::kFailed;
  }
  return Status::kDone;
}

Status stepSnapshot(const std::string& argument, std::string* reason) {
  const ToolScriptState& s = ToolScript_State();
  HWND window = s.host;
  std::string path = argument;
  // "T:PATH" pictures the open dialog made from template T, "host:PATH" and a bare PATH the host;
  // a path holding a colon is split at its first one.
  const size_t colon = argument.find(':');
  if (colon != std::string::npos) {
    const std::string which = argument.substr(0, colon);
    path = argument.substr(colon + 1);
    if (which != "host") {
      window = 0;
      for (HWND dialog : ToolScript_OpenDialogs())
        if (std::to_string(Ui_DialogTemplateId(dialog)) == which) {
          window = dialog;
          break;
        }
      if (!window) {
        *reason = "no open dialog " + which;
        return Status::kFailed;
      }
    }
  }
  // With no host, "host:PATH" included, the newest open dialog is pictured instead.
  if (!window) {
    const std::vector<HWND> open = ToolScript_OpenDialogs();
    if (!open.empty()) window = open.front();
  }
  if (!window || path.empty()) {
    *reason = window ? "expected a path" : "no window to picture";
    return Status::kFailed;
  }
  if (!Ui_Snapshot(window, path)) {
    *reason = "cannot write " + path;
    return Status::kFailed;
  }
  return Status::kDone;
}

Status stepMsgBox(const std::string& argument, std::string* reason) {
  if (argument != "ok" && argument != "cancel") {
    *reason = "expected ok or cancel";
    return Status::kFailed;
  }
  // Only the answer is stored; the box responder hands it to the next message box and clears it.
  ToolScript_State().msgbox_answer = argument == "ok" ? IDOK : IDCANCEL;
  return Status::kDone;
}

// color=R,G,B: the colour the next colour dialog is answered with (OK).
Status stepColour(const std::string& argument, std::string* reason) {
  int v[3];
  char end = 0;
  // The trailing %c makes sscanf return 4 when anything follows the third number, so "1,2,3x" is
  // refused.
  if (std::sscanf(argument.c_str(), "%d,%d,%d%c", &v[0], &v[1], &v[2], &end) != 3 || v[0] < 0 || v[0] > 255 ||
      v[1] < 0 || v[1] > 255 || v[2] < 0 || v[2] > 255) {
    *reason = "expected R,G,B, each 0..255";
    return Status::kFailed;
  }
  // Packed as 0x00BBGGRR with red in the low byte: 255,128,0 gives 0x0080FF.
  ToolScript_State().colour_answer = v[0] | (v[1] << 8) | (v[2] << 16);
  return Status::kDone;
}

// ok, cancel, close and the panel's numbers: the host's own buttons.
Status stepHost(const std::string& name, std::string* reason) {
  const ToolScriptState& s = ToolScript_State();
  if (!s.host || !IsWindow(s.host)) {
    *reason = "the tool has no host window";
    return Status::kFailed;
  }
  if (name == "close") {
    if (!Ui_ChooseSystemMenuItem(s.host, SC_CLOSE)) {
      *reason = "the host cannot be closed now";
      return Status::kFailed;
    }
    return Status::kDone;
  }
  // Any cancel code but 2 marks a result panel, whose OK is 101 and whose numbered buttons may be
  // named directly.
  const bool panel = s.cancel_code != 2;
  int id = 0;
  if (name == "ok") id = panel ? 101 : 1;
  else if (name == "cancel") id = s.cancel_code;
  else if (panel) id = std::atoi(name.c_str());
  // Outside a panel a number leaves id 0, so "100" fails as a missing button.
  HWND button = id ? GetDlgItem(s.host, id) : 0;
  if (!button) {
    *reason = "the host has no button " + name;
    return Status::kFailed;
  }
  const std::string why = unusable(button);
  // An unusable button reports why it is unusable; a usable one that takes no click reports the
  // click.
  if (!why.empty() || !Ui_Click(button)) {
    *reason = why.empty() ? "cannot click the host's " + name : why;
    return Status::kFailed;
  }
  return Status::kDone;
}

}  // namespace

ToolScriptStatus ToolScript_RunBuiltin(const std::string& name, const std::string& argument, std::string* reason,
                                       bool* known) {
  using Handler = Status (*)(const std::string&, std::string*);
  // A tool's own step of the same name is found earlier, in runStep, so this table only serves
  // names the tool has not claimed.
  static const std::pair<const char*, Handler> table[] = {
      {"type", stepType},         {"click", stepClick},       {"key", stepKey},       {"select", stepSelect},
      {"mon", stepMonitor},       {"digitize", stepDigitize}, {"status", stepStatus}, {"wait", stepWait},
      {"show", stepShow},         {"dump", stepDump},         {"snapshot", stepSnapshot},
      {"msgbox", stepMsgBox},     {"color", stepColour},      {"slider", ToolScript_StepSlider},
      {"spin", ToolScript_StepSpin}, {"sleep", ToolScript_StepSleep}, {"monpoint", stepMonitorPoint},
      {"place", stepPlace},
  };
  *known = true;
  for (const auto& [word, handler] : table)
    if (name == word) return handler(argument, reason);
  // These names go to the host's buttons; any other name leaves *known false so the runner reports
  // an unknown step.
  if (name == "ok" || name == "cancel" || name == "close" || name == "100" || name == "101" || name == "102")
    return stepHost(name, reason);
  *known = false;
  return Status::kFailed;
}

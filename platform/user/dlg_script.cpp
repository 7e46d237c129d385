/*
 * Reads the VEK_DIALOG file, finds the line for one dialog template id, turns its
 * semicolon-separated steps into DlgScriptStep values, and runs them against the live dialog
 * through the input helpers. Parsing works on text alone in Ui_DialogScriptSteps, so it can be
 * used without a file or a window. Ui_RunDialogScript reads the whole file and, before each step,
 * checks that the dialog still exists and is still modal. It traces each step's result, and on the
 * first failure writes one line to standard error and ends the dialog with IDCANCEL.
 */
#include "platform/user/dlg_script.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// A step that does not parse comes back default-constructed with an empty verb, which runStep then
// reports as failed. For example, "click 12" parses, "click 12 x" is rejected for its extra text,
// "type 7 hello" carries the text "hello", and "select x" is rejected because the id is not a
// whole integer.
DlgScriptStep parseStep(const std::string& text) {
  DlgScriptStep step;
  std::istringstream in(text);
  std::string verb, id;
  in >> verb >> id;
  char* end = nullptr;
  const long n = std::strtol(id.c_str(), &end, 10);
  if (id.empty() || *end) return step;
  std::string rest;
  std::getline(in, rest);
  rest = trim(rest);
  const bool wants_text = verb == "type" || verb == "select";
  if ((verb != "click" && verb != "check" && !wants_text) || (!wants_text && !rest.empty())) return step;
  // The text is converted from UTF-8 to CP932, and text that cannot be converted rejects the whole
  // step.
  const auto cp932 = Kernel_Utf8ToCp932(rest);
  if (!cp932) return step;
  step.verb = verb;
  step.id = static_cast<int>(n);
  step.text = *cp932;
  return step;
}

void trace(const std::string& line) {
  // Nothing is sent unless a trace listener is attached.
  if (Kernel_TraceListening()) Kernel_TraceSend((line + "\n").c_str());
}

// The index of the item with exactly this text, -1 when none.
int itemIndex(HWND control, const std::string& text) {
  char cls[64] = {};
  GetClassNameA(control, cls, sizeof cls);
  const bool list = Kernel_EqualNoCase(cls, "ListBox");
  // A wParam of -1 searches from the start of the list. Any class other than ListBox is treated as
  // a combo box.
  const LRESULT at = SendMessageA(control, list ? UINT{LB_FINDSTRINGEXACT} : UINT{CB_FINDSTRINGEXACT}, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(text.c_str()));
  return at < 0 ? -1 : static_cast<int>(at);
}

bool runStep(HWND dialog, const DlgScriptStep& step) {
  HWND control = step.verb.empty() ? 0 : GetDlgItem(dialog, step.id);
  if (!control) return false;
  if (step.verb == "click") return Ui_ClickItem(dialog, step.id);
  // A box that is already checked is not clicked again, so "check" is idempotent. That case still
  // fails when the control is disabled or hidden.
  if (step.verb == "check")
    return IsDlgButtonChecked(dialog, step.id) == BST_CHECKED ? IsWindowEnabled(control) && IsWindowVisible(control)
                                                              : Ui_ClickItem(dialog, step.id);
  if (step.verb == "type") return Ui_TypeText(control, step.text.c_str());
  const int index = itemIndex(control, step.text);
  return index >= 0 && Ui_SelectItem(control, index);
}

}  // namespace

bool Ui_DialogScriptSteps(const std::string& file_text, int template_id, std::vector<DlgScriptStep>* steps) {
  std::istringstream lines(file_text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    const std::string id = trim(line.substr(0, colon));
    // The id must be a whole integer equal to the template id. The first matching line wins, and
    // it replaces whatever steps the vector held.
    if (id.empty() || std::strtol(id.c_str(), &end, 10) != template_id || *end) continue;
    steps->clear();
    std::istringstream parts(line.substr(colon + 1));
    std::string part;
    while (std::getline(parts, part, ';')) {
      part = trim(part);
      // Empty parts, such as those left by a trailing ";", are dropped.
      if (!part.empty()) steps->push_back(parseStep(part));
    }
    return true;
  }
  return false;
}

bool Ui_RunDialogScript(HWND dialog, int template_id) {
  const char* path = std::getenv("VEK_DIALOG");
  // Template id 0 is never scripted.
  if (!path || !*path || template_id == 0) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  std::vector<DlgScriptStep> steps;
  if (!Ui_DialogScriptSteps(text.str(), template_id, &steps)) return false;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!IsWindow(dialog) || !Ui_IsModalDialog(dialog)) break;  // an earlier step ended it
    const DlgScriptStep& step = steps[i];
    const bool ok = runStep(dialog, step);
    trace("VEK_DIALOG " + std::to_string(template_id) + ": " + (step.verb.empty() ? "?" : step.verb) + " " +
          std::to_string(step.id) + (step.text.empty() ? "" : " " + step.text) + (ok ? "" : " failed"));
    if (!ok) {
      const std::string line = "vek: VEK_DIALOG: dialog " + std::to_string(template_id) + ": step " +
                               std::to_string(i + 1) + " failed; the dialog is cancelled\n";
      // The line is written straight to file descriptor 2, and the result is ignored.
      [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
      EndDialog(dialog, IDCANCEL);
      break;
    }
  }
  return true;
}

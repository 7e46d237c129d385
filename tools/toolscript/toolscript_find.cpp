// Finding the windows a step names.
#include <algorithm>
#include <cstdlib>

#include "platform/kernel/threads.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "tools/toolscript/toolscript_internal.h"

namespace {

// Each top-level window of the thread is kept and the enumeration never stops early;
// collectChildren below does the same for child windows.
BOOL collectTopLevel(HWND window, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(window);
  return TRUE;
}

BOOL collectChildren(HWND window, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(window);
  return TRUE;
}

// Template id 0 marks a window that is no dialog, and a hidden dialog counts as closed, so
// OpenDialogs and FindControl pass over both.
bool isLiveDialog(HWND window) {
  // An ended modal dialog is hidden until its loop lets it go.
  return Ui_DialogTemplateId(window) != 0 && IsWindowVisible(window);
}

// Digits only, as control ids and template ids are written.
bool parseId(const std::string& text, int* id) {
  // More than nine digits is refused so that atoi stays inside int: the largest accepted,
  // 999999999, fits. Signs, spaces and an empty text fail.
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  *id = std::atoi(text.c_str());
  return true;
}

}  // namespace

// Unlike OpenDialogs this keeps hidden modal dialogs too, in the thread's enumeration order.
std::vector<HWND> ToolScript_ModalDialogs() {
  std::vector<HWND> windows, modal;
  EnumThreadWindows(GetCurrentThreadId(), collectTopLevel, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows)
    if (Ui_IsModalDialog(window)) modal.push_back(window);
  return modal;
}

std::vector<HWND> ToolScript_OpenDialogs() {
  std::vector<HWND> windows, modal, modeless;
  EnumThreadWindows(GetCurrentThreadId(), collectTopLevel, reinterpret_cast<LPARAM>(&windows));
  // The thread's windows come topmost first, and a new window goes on top.
  for (HWND window : windows) {
    if (!isLiveDialog(window)) continue;
    (Ui_IsModalDialog(window) ? modal : modeless).push_back(window);
  }
  // Modal dialogs go before modeless ones whatever their place in the enumeration, so a modal
  // dialog's control wins over one of the same id in a sub-dialog.
  std::vector<HWND> open = modal;
  open.insert(open.end(), modeless.begin(), modeless.end());
  HWND host = ToolScript_State().host;
  if (host && IsWindow(host)) {
    std::vector<HWND> children;
    // EnumChildWindows reaches every descendant of the host, so dialogs nested deeper inside it
    // are found as well.
    EnumChildWindows(host, collectChildren, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children)
      if (isLiveDialog(child)) open.push_back(child);
  }
  return open;
}

HWND ToolScript_FindControl(const std::string& name, std::string* reason) {
  const size_t dot = name.find('.');
  int id = 0, template_id = 0;
  if (dot != std::string::npos) {
    if (!parseId(name.substr(0, dot), &template_id) || !parseId(name.substr(dot + 1), &id)) {
      *reason = "not a control id: " + name;
      return 0;
    }
    // Only the first open dialog made from the template is searched: when it lacks the id the step
    // fails without trying a later dialog of the same template.
    for (HWND dialog : ToolScript_OpenDialogs()) {
      if (Ui_DialogTemplateId(dialog) != template_id) continue;
      if (HWND control = GetDlgItem(dialog, id)) return control;
      *reason = "no control " + std::to_string(id) + " in dialog " + std::to_string(template_id);
      return 0;
    }
    *reason = "no open dialog " + std::to_string(template_id);
    return 0;
  }
  if (!parseId(name, &id)) {
    *reason = "not a control id: " + name;
    return 0;
  }
  // The first dialog in OpenDialogs order that holds the id wins; the host itself is asked last.
  for (HWND dialog : ToolScript_OpenDialogs())
    if (HWND control = GetDlgItem(dialog, id)) return control;
  HWND host = ToolScript_State().host;
  if (host && IsWindow(host))
    if (HWND control = GetDlgItem(host, id)) return control;
  *reason = "no control " + name;
  return 0;
}

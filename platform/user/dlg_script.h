// Scripted answers to modal dialogs for headless runs of whole programs:
// VEK_DIALOG names a UTF-8 file of lines
//
//   <template id>: <step>; <step>; ...
//
// with the steps "click <id>", "check <id>", "type <id> <text>" and
// "select <id> <item text>". When a modal dialog of a listed template first
// goes idle and no dialog hook is set, the steps run through the input
// entries, each traced; a step that fails (no such control, hidden,
// disabled, no such item) ends the dialog with IDCANCEL and one line on
// standard error. Other dialogs run as they do without a script.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

struct DlgScriptStep {
  std::string verb;  // click, check, type, select
  int id = 0;
  std::string text;  // CP932
};

// The steps for a template from the file's text; false when the template is
// not listed. A malformed step is kept with an empty verb (it then fails).
bool Ui_DialogScriptSteps(const std::string& file_text, int template_id, std::vector<DlgScriptStep>* steps);
// Runs VEK_DIALOG's steps for the dialog: false when none are listed.
bool Ui_RunDialogScript(HWND dialog, int template_id);

/*
 * Runs a modal dialog from the display-adjusted copy made by Dlg_TemplateCopyForDisplay; an empty
 * copy gives -1 without creating a dialog.
 */
#include "toolframe/dlg_template_box.h"

#include <vector>

#include "platform/user/dialog.h"
#include "toolframe/dlg_template.h"

INT_PTR Dlg_BoxFromTemplate(HINSTANCE module, int template_id, HWND owner, DLGPROC proc,
                            LPARAM param) {
  std::vector<unsigned char> copy = Dlg_TemplateCopyForDisplay(module, template_id);
  if (copy.empty()) return -1;
  return DialogBoxIndirectParamA(module, copy.data(), owner, proc, param);
}

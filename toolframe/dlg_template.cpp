/*
 * Chooses a dialog font size from the display resolution and applies it to a copy of a dialog
 * template resource. Dlg_TemplateCopyForDisplay finds, loads and copies the template, and patches
 * the point size only when the template carries a font. Dlg_CreateFromTemplate builds a modeless
 * dialog from that copy, and the modal form shares the same copy step.
 */
#include "toolframe/dlg_template.h"

#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"

int Disp_IsHighRes() {
  // An information context for the display is enough to query HORZRES and VERTRES, and it is
  // deleted right after. Failing to get one counts as not high resolution.
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) return 0;
  const int width = GetDeviceCaps(ic, HORZRES);
  const int height = GetDeviceCaps(ic, VERTRES);
  DeleteDC(ic);
  return width >= 1280 && height >= 1024 ? 1 : 0;
}

int Disp_DialogPointSize() { return Disp_IsHighRes() ? 12 : 9; }

int DlgTpl_SetFontSize(void* dialog_template, int points) {
  if (!dialog_template || points < 0 || points > 0xFFFF) return 0;
  return user::SetDialogTemplatePointSize(dialog_template, static_cast<WORD>(points)) ? 1 : 0;
}

std::vector<unsigned char> Dlg_TemplateCopyForDisplay(HINSTANCE module, int template_id) {
  std::vector<unsigned char> copy;
  LPCSTR name = MAKEINTRESOURCEA(static_cast<uintptr_t>(template_id));
  HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(RT_DIALOG));
  if (!found) return copy;
  HGLOBAL loaded = LoadResource(module, found);
  const void* block = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(module, found);
  if (!block || size == 0) return copy;
  // The point size is written into this private copy, so the loaded resource itself is left
  // untouched.
  copy.resize(size);
  std::memcpy(copy.data(), block, size);
  if (user::DialogTemplateHasFont(copy.data())) DlgTpl_SetFontSize(copy.data(), Disp_DialogPointSize());
  return copy;
}

HWND Dlg_CreateFromTemplate(HINSTANCE module, int template_id, HWND parent, DLGPROC proc,
                            LPARAM param) {
  std::vector<unsigned char> copy = Dlg_TemplateCopyForDisplay(module, template_id);
  if (copy.empty()) return 0;
  return CreateDialogIndirectParamA(module, copy.data(), parent, proc, param);
}

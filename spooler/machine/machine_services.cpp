// The print confirmation box, the modeless main dialog and temporary names.
#include <cstdarg>
#include <cstdio>

#include "platform/user/msgbox.h"
#include "spooler/machine/machine.h"
#include "toolframe/dlg_template.h"
#include "toolframe/printsheet/fixed_text.h"
#include "toolframe/temp_names.h"

int VekMsg_PrintConfirm(HWND parent, const char* format, ...) {
  char text[1025];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  // vsnprintf cuts at a byte; a lead byte left at the end loses its pair.
  text[FixedText_CutLength(text, 1024)] = 0;
  return MessageBoxA(parent, text, "印刷 確認", MB_OKCANCEL | MB_ICONEXCLAMATION);
}

HWND VekDlg_CreateModeless(HINSTANCE instance, int dialog_id, HWND parent, DLGPROC procedure) {
  return Dlg_CreateFromTemplate(instance, dialog_id, parent, procedure, 0);
}

int VekTmp_UniqueFileName(long machine_id, const char* extension, char* out_path) {
  return TmpFile_UniqueNameExt(static_cast<int>(machine_id), out_path, extension);
}

// Modal dialogs from templates, with the font size that suits the display.
#pragma once

#include "platform/user/user_types.h"

// Copies the module's dialog template, sets the copy's font to 12 pt on a
// display of at least 1280 x 1024 pixels or 9 pt otherwise (templates with
// a font only), runs it modally and frees the copy. The dialog's result, or
// -1 when the template cannot be found, loaded or locked. Module 0 means
// the program.
INT_PTR Dlg_BoxFromTemplate(HINSTANCE module, int template_id, HWND owner, DLGPROC proc,
                            LPARAM param);

// Dialogs from templates with a font size that suits the display: 12 pt on
// a display of at least 1280 x 1024 pixels, 9 pt on a smaller one.
#pragma once

#include <vector>

#include "platform/user/user_types.h"

// 1 when the display has at least 1280 x 1024 pixels, else 0.
int Disp_IsHighRes();

// The point size dialogs get on this display: 12 or 9.
int Disp_DialogPointSize();

// Writes the point size into an in-memory dialog template that has a font
// (DS_SETFONT). 1 when written, 0 for a template without a font (left as
// it is) or no template.
int DlgTpl_SetFontSize(void* dialog_template, int points);

// Loads the module's dialog template (type 5), copies it, sets the copy's
// point size for this display when it has a font, creates a modeless dialog
// from the copy and frees the copy. The dialog, or 0 when the template is
// missing (or the dialog cannot be made). Module 0 means the program.
HWND Dlg_CreateFromTemplate(HINSTANCE module, int template_id, HWND parent, DLGPROC proc,
                            LPARAM param);

// The template block of the module's dialog resource copied, with the
// display's point size written when it has a font; empty when missing.
// Shared by the modeless and modal forms.
std::vector<unsigned char> Dlg_TemplateCopyForDisplay(HINSTANCE module, int template_id);

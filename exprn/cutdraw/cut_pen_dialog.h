// The pen dialog of a cut or pick result: which manual pens 1..10 the
// device may use, the result's print sheet written, and the print job sent
// to the device main program. Cut and pick differ only in what the table
// says.
#pragma once

#include "platform/user/user_types.h"

class CutResultNames;
namespace user {
class DialogTemplateBuilder;
}

struct CutPenKind {
  int first_box;           // the check box of pen 1; pens 2..10 follow
  bool pick;               // ".P01"/".PSP" and error boxes, else ".C01"/".PSC" and the information box
  const char* still_held;  // shown when a state of an earlier dialog is still held
  // The names object of the running cut or pick: the result drawing was
  // written under its name, and the print sheet goes beside it.
  CutResultNames* (*names)();
};

// The dialog procedure of a pen dialog of the kind; creation parameter:
// the sheet record. Ends with 1.
INT_PTR CutPen_Dialog(const CutPenKind& kind, HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Template 28100 or 29200: the title, the ten boxes from first_box on in the
// group "VEKﾍﾟﾝ", 開始 and 閉じる; registered in the program once.
void CutPen_RegisterTemplate(int template_id, const char* title, int first_box);

// The function dialog of cut or pick and the pen dialog that follows it,
// both under the title: the function dialog's frame (150 x `height`,
// ＭＳ ゴシック 12) with the shapes and buttons `add_items` puts in.
void CutPen_RegisterDialogs(int template_id, const char* title, short height,
                            void (*add_items)(user::DialogTemplateBuilder& builder), int pen_template_id,
                            int pen_first_box);

// The print-job state of an open pen dialog (tests): 1 while a job runs.
int CutPen_Drawing();

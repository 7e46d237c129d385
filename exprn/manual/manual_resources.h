// The manual dialogs' templates and the panel rows that open them.
#pragma once

// Registers the templates of the manual dialogs for the program's own
// module and fills the panel's rows of 直線, 文字, 座標追加ﾌﾟﾛｯﾄ and ｽﾀｲﾗｽ移動
// for the dialogs built.
void ManualDlg_Register();
// The templates alone (tests create the dialogs without the panel).
void ManualDlg_RegisterTemplates();

// The long-sheet dialogs' templates and the panel rows that open them.
#pragma once

// Registers the templates for the program's own module and fills the
// panel's rows of 長尺ｼｰﾄ接合 (its block built by the row's maker, freed by
// its freer) and 接合ﾏｰｸ描画 (the current record its parameter).
void JoinDlg_Register();
// The templates alone (tests create the dialogs without the panel).
void JoinDlg_RegisterTemplates();

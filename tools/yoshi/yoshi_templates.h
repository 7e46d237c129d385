// The templates of vekyoshi's dialogs, one function per family; all are
// registered once by VekYoshi_RegisterTemplates.
#pragma once

// 17000 and its sub-dialogs 17040, 17060 and 17080.
void VekYoshi_RegisterCalcTemplates();
// 2000 and its notices 2024 and 2026.
void VekYoshi_RegisterImageTemplates();

// vekres demo and vekres msgbox (vekres_demo_main.cpp, the program only).
#pragma once

#include <string>

// Shows the demo dialog until OK (exit 1), Cancel (2) or "閉じる" (0);
// SIGUSR1 writes its snapshot to snapshotPath (when given).
int VekRes_Demo(const std::string& snapshotPath);
// Shows a message box of the named type (OK, OKCANCEL, YESNO, YESNOCANCEL,
// RETRYCANCEL, ABORTRETRYIGNORE) and prints the answer; -1 for an unknown
// type.
int VekRes_MessageBox(const char* text, const char* type);

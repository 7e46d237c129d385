// The launcher's actions: the outside programs it runs and waits for, and
// the ones it only opens.
#pragma once

#include <string>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

// Runs a command line in a folder without a console window and waits for it
// without limit: its exit code, or the system error code when it cannot be
// started or waited for.
DWORD VekEnv_RunWait(const char* command_line, const char* folder);
// Opens a suite program (ShellExecute "open"): 1 opened, 0 not. An empty
// name does nothing; a program that is not installed beeps and shows the
// warning box.
int VekEnv_ShellOpen(const char* file, const char* parameters, const char* folder);

// The four buttons' work (the form's window is the owner of its boxes).
// The clean-up runs VEKCLEAN, waits for it and answers what it did, for the
// operator (CP932).
std::string VekEnv_CleanUp();
void VekEnv_ForceRestart(HWND form);
void VekEnv_ColorSettings(HWND form);

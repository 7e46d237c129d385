// Files a process removes when a termination signal (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT) or exit() ends it while it holds them: a half-written
// output must not stay behind a program that was told to stop. The signal
// then ends the process as it would have (its exit status says so). A
// signal the program handles, ignores or blocks is left to the program.
#pragma once

// Removes the file at the native path if a termination signal ends the
// process before Kernel_KeepOnSignal(slot). A slot number, or -1 when all
// slots are taken or the path is too long (nothing is then removed).
int Kernel_RemoveOnSignal(const char* native_path);
// From here on a signal leaves the slot's file alone (it was put in place
// or removed). -1 is ignored.
void Kernel_KeepOnSignal(int slot);

// Running an outside program from a command line.
#pragma once

// Starts the command line's program detached from any console, inheriting
// nothing. With `wait` it waits without a time limit and gives the exit
// code, else 0 as the exit code (out_exit_code is optional). 0; -9446 no
// command; -9447 the process cannot be started.
int VekProc_RunCommand(const char* command_line, int wait, int* out_exit_code);

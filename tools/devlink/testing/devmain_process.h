// The device main program's stand-in (devmain) run for tests: a machine for
// it to serve, and the program started and waited for until it serves.
#pragma once

#include <sys/types.h>

#include <string>

// Writes a 1000 x 800 mm plotter with 8 stockers (device class 1) as the machine into the
// suite's device definition files in vek_folder. True when written.
bool DevMainTest_WriteMachine(const std::string& vek_folder, int machine_id);
// Starts devmain from the program folder for the machine and waits up to
// 10 s for "\PIPE\MD<mid>": its process id, or 0 when it does not serve.
pid_t DevMainTest_Start(int machine_id);

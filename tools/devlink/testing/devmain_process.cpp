/*
 * Prepares devmain for a test. It writes one machine into the device definition files, spawns the
 * program with the machine id as its only argument, then polls for that machine's pipe until the
 * program serves, exits or the wait runs out.
 */
#include "tools/devlink/testing/devmain_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "drawlib/device_def_writer.h"
#include "platform/kernel/paths.h"
#include "toolframe/nmp/nmp.h"

extern char** environ;

bool DevMainTest_WriteMachine(const std::string& vek_folder, int machine_id) {
  VekMachiMachine machine;
  std::memset(&machine, 0, sizeof machine);
  machine.mid = machine_id;
  machine.def.common.device_class = 1;
  machine.def.prm.width_mm = 1000;
  machine.def.prm.height_mm = 800;
  machine.def.pen.pen_count = 8;
  // True only when the writer reports exactly one machine written.
  return VekMachi_WriteFiles(vek_folder.c_str(), &machine, 1) == 1;
}

pid_t DevMainTest_Start(int machine_id) {
  const std::string program = Kernel_ProgramFolder() + "/devmain";
  std::string mid = std::to_string(machine_id);
  char* argv[] = {const_cast<char*>("devmain"), mid.data(), nullptr};
  pid_t pid = 0;
  // A failed spawn returns 0, the same answer as a program that never serves.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
  // The pipe does not exist until the program has read its machine.
  const std::string pipe = "\\PIPE\\MD" + mid;
  // There are 200 rounds of a 50 ms sleep, which gives the 10 s limit, plus up to 100 ms of pipe
  // wait in each round.
  for (int i = 0; i < 200; ++i) {
    if (Nmp_WaitPipeTimeout(pipe.c_str(), 100)) return pid;
    int status = 0;
    // A child that has already exited is reaped here and reported as 0.
    if (waitpid(pid, &status, WNOHANG) == pid) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The program is killed and reaped so no zombie process is left behind.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return 0;
}

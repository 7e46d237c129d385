// Peer process of the state block tests.
//   claim MID NAME             the spooler's start-up and first slot write
//   claim-session MID          VekState_ClaimSlot; prints the slot
//   stop-set MID VALUE         the output side's stop; prints the result
//   stop-get MID               prints the stop flag
//   exit-call MID NAME         the spooler's exit write (window 0, no job)
//   race MID N                 N claims in a row of MID..MID+N-1 (ClaimSlot for
//                              odd ids, the spooler's write for even ones)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "spooler/state/vek_state.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc < 3) return 2;
  std::string command = argv[1];
  long mid = std::atol(argv[2]);
  if (!VekPipe_CreateSem_VekState() || !VekState_StopGetInit()) return 3;
  int rc = 0;
  if (command == "claim" && argc == 4) {
    VekState_SetSpoolerInfo(argv[3], "SHORT", 0x1234);
    VekState_SetSlotHead(0x10000 + static_cast<HWND>(mid), mid, 2, "SHEET");
  } else if (command == "claim-session") {
    std::printf("%d\n", VekState_ClaimSlot(mid));
  } else if (command == "stop-set" && argc == 4) {
    std::printf("%d\n", VekState_StopSet(mid, std::atol(argv[3])));
  } else if (command == "stop-get") {
    std::printf("%d\n", VekState_StopGet(mid));
  } else if (command == "exit-call" && argc == 4) {
    VekState_SetSpoolerInfo(argv[3], "SHORT", 0x1234);
    VekState_SetSlotHead(0, mid, 0, nullptr);
  } else if (command == "race" && argc == 4) {
    for (long id = mid; id < mid + std::atol(argv[3]); ++id) {
      if (id % 2) VekState_ClaimSlot(id);
      else VekState_SetSlotHead(1, id, 0, nullptr);
    }
  } else {
    rc = 2;
  }
  VekState_StopGetTerm();
  VekState_CloseSem();
  return rc;
}

// The frame-file tools VEKHARD and VEKPENOF stand in for settings tools of
// the maker: they look at the frame the spooler handed them and change
// nothing, so the spooler reads back the records it wrote.
#pragma once

#include <string>

#include "outside/progs/progs.h"
#include "platform/kernel/program_usage.h"

// Exit 0 for a frame of whole records (one line with their count), 1 with a
// message otherwise.
inline int Progs_FrameToolRun(const char* program, const char* frame) {
  long count = 0;
  std::string why;
  if (!Progs_FrameRecords(frame, &count, &why)) return Kernel_PrintError(program, why);
  std::printf("%s: %ld sheet records, nothing changed\n", program, count);
  return 0;
}

// The frame-file tools VEKHARD and VEKPENOF stand in for settings tools of
// the maker: they look at the frame the spooler handed them and change
// nothing, so the spooler reads back the records it wrote. What they found
// shows in a box: the operator started them with a click.
#pragma once

#include <string>

#include "outside/progs/progs.h"
#include "platform/kernel/program_usage.h"

// Exit 0 for a frame of whole records (one line with their count), 1 with a
// message otherwise; either shown in a box captioned as the spooler's button.
inline int Progs_FrameToolRun(const char* program, const char* caption, const char* frame) {
  long count = 0;
  std::string why, words;
  if (!Progs_FrameRecords(frame, &count, &why, &words)) {
    Kernel_PrintError(program, why);
    Progs_ShowOutcome(caption, "シートを読めません。", words, true);
    return kExitFailed;
  }
  const std::string done = std::to_string(count) + " sheet records, nothing changed";
  std::printf("%s: %s\n", program, done.c_str());
  std::fflush(stdout);
  const std::string found = reinterpret_cast<const char*>(u8"シートのレコード ") + std::to_string(count) +
                            reinterpret_cast<const char*>(u8" 件");
  Progs_ShowOutcome(caption, "シートを確認しました。変更はありません。", found, false);
  return 0;
}

// A progress line for long work at a terminal: nothing for the first two
// seconds (short work stays silent), then "NAME: STAGE DONE/TOTAL (P%)"
// rewritten in place on standard error about twice a second, and cleared when
// the work ends. By default only when standard error is a terminal, so a log
// or a pipe never fills with it; `--quiet` turns it off, a forced mode on.
#pragma once

#include <cstdint>
#include <string>

enum class KernelProgressMode { kTerminal, kOff, kAlways };

class KernelProgressLine {
 public:
  // quiet_seconds: how long work goes before the line shows.
  KernelProgressLine(const char* program, KernelProgressMode mode, double quiet_seconds = 2.0);
  ~KernelProgressLine();  // clears a line it showed
  KernelProgressLine(const KernelProgressLine&) = delete;
  KernelProgressLine& operator=(const KernelProgressLine&) = delete;

  // Cheap when not due: a clock read. stage is ASCII; total 0 shows no count.
  void Update(const char* stage, uint64_t done, uint64_t total);
  // Ends the line (the next output starts on a line of its own).
  void Finish();

 private:
  std::string program_;
  bool enabled_ = false;
  bool terminal_ = false;
  bool shown_ = false;
  double next_ = 0;
};

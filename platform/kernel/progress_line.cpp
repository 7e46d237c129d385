/*
 * Prints a throttled progress line on standard error. The constructor decides once whether to
 * print and when the first line is due. Update prints only after that time has passed, then moves
 * the due time 0.4 seconds on. Finish, which the destructor also runs, erases a shown terminal
 * line and stops later updates.
 */
#include "platform/kernel/progress_line.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr double kEverySeconds = 0.4;

double ProgressClock() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

KernelProgressLine::KernelProgressLine(const char* program, KernelProgressMode mode, double quiet_seconds)
    : program_(program) {
  terminal_ = isatty(STDERR_FILENO) == 1;
  enabled_ = mode == KernelProgressMode::kAlways || (mode == KernelProgressMode::kTerminal && terminal_);
  next_ = ProgressClock() + quiet_seconds;
}

KernelProgressLine::~KernelProgressLine() { Finish(); }

void KernelProgressLine::Update(const char* stage, uint64_t done, uint64_t total) {
  if (!enabled_) return;
  const double now = ProgressClock();
  // Nothing prints before the first due time, so work shorter than quiet_seconds stays silent.
  if (now < next_) return;
  next_ = now + kEverySeconds;
  char line[256];
  if (total > 0) {
    std::snprintf(line, sizeof line, "%s: %s %llu/%llu (%llu%%)", program_.c_str(), stage,
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                  static_cast<unsigned long long>(done * 100 / total));
  } else {
    std::snprintf(line, sizeof line, "%s: %s", program_.c_str(), stage);
  }
  // On a terminal the line is rewritten in place; elsewhere (forced) each
  // update is a line of its own.
  if (terminal_) std::fprintf(stderr, "\r%s\033[K", line);
  else std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
  shown_ = true;
}

void KernelProgressLine::Finish() {
  // Only a terminal line needs erasing; forced output already ended each update with a newline.
  if (shown_ && terminal_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  shown_ = false;
  enabled_ = false;
}

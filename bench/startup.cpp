// Program start: `vekthrow`, `vekdxf`, `drvvk` and `devmain` answering --help
// against a minimal C++ program built with the same flags (startup_minimal).
// A sheet through the spooler road starts about five programs, so what a
// start costs before main (mapping and relocating shared objects, static
// initialisers) is paid many times a sheet. Goal: each program's start at
// most 1.5 times the minimal program's.
//
// Rounds run the five programs one after the other, so a busy moment of the
// machine falls on all of them alike; in a round each program starts as
// many times as make the minimal program's starts use 20 ms of processor
// time, and its sample is their mean. The figure is the processor time the
// started process used (user and system, from wait4: the loader's and the
// kernel's mapping work included, the time it waited for a processor not),
// the median over the rounds; wall times are printed beside it. After the
// table:
//   startup_<program>_vs_minimal <ratio> target 1.5
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/bench_median.h"
#include "bench/bench_sample.h"
#include "platform/kernel/paths.h"

extern char** environ;

namespace {

constexpr int kRounds = 15;
constexpr double kTarget = 1.5;

struct Run {
  double cpu = 0;   // seconds
  double wall = 0;  // seconds
};

struct Program {
  std::string name;
  std::vector<double> cpu, wall;
};

// The program with --help, its output thrown away; false when it could not
// be started or did not exit 0.
bool Start(const std::string& path, Run* run) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--help"), nullptr};
  pid_t pid = 0;
  const double t0 = Bench_Now();
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "startup: cannot start %s: %s\n", path.c_str(), std::strerror(spawned));
    return false;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::fprintf(stderr, "startup: lost %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  run->wall = Bench_Now() - t0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup: %s --help failed (status %d)\n", path.c_str(), status);
    return false;
  }
  run->cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return true;
}

}  // namespace

int main() {
  const std::string folder = Kernel_ProgramFolder();
  std::vector<Program> programs;
  for (const char* name : {"startup_minimal", "vekthrow", "vekdxf", "drvvk", "devmain"}) programs.push_back(Program{name, {}, {}});
  Run run;
  // One start each first: the files come into the page cache.
  for (const Program& p : programs)
    if (!Start(folder + "/" + p.name, &run)) return 1;
  // One start of the minimal program uses about a millisecond of processor
  // time, below what can be timed: a sample is as many starts of a program
  // as make the minimal program's last a sample's least time.
  bool started = true;
  const int starts = Bench_RepeatsFor([&] {
    started = started && Start(folder + "/" + programs[0].name, &run);
    return started ? run.cpu : 1.0;
  }, kBenchMinSample, 500);
  if (!started) return 1;
  for (int round = 0; round < kRounds; ++round) {
    for (Program& p : programs) {
      double cpu = 0, wall = 0;
      for (int i = 0; i < starts; ++i) {
        if (!Start(folder + "/" + p.name, &run)) return 1;
        cpu += run.cpu;
        wall += run.wall;
      }
      p.cpu.push_back(cpu / starts);
      p.wall.push_back(wall / starts);
    }
  }
  const double base = Bench_Median(programs[0].cpu);
  if (base <= 0) {
    std::fprintf(stderr, "startup: the minimal program used no measurable processor time\n");
    return 1;
  }
  std::printf("%-16s %12s %12s %8s\n", "program", "cpu ms", "wall ms", "ratio");
  for (const Program& p : programs)
    std::printf("%-16s %12.2f %12.2f %8.2f\n", p.name.c_str(), Bench_Median(p.cpu) * 1e3, Bench_Median(p.wall) * 1e3,
                Bench_Median(p.cpu) / base);
  for (size_t i = 1; i < programs.size(); ++i)
    std::printf("startup_%s_vs_minimal %.2f target %.1f\n", programs[i].name.c_str(),
                Bench_Median(programs[i].cpu) / base, kTarget);
  return 0;
}

// The device side of a raster job: it runs the raster controller's passes
// in rounds of T processes, one per thread, and collects each pass's HP-RTL
// file before that thread's next pass would delete it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The job ended on this side, not in a controller run: a parameter file
// could not be written, the controller could not be started, an RTL file
// could not be moved or an earlier one deleted, or the passes never ended.
constexpr int kRastDevFailed = -1;

struct RastDevRun {
  long pass = 0;
  long thread = 0;
  int code = 0;  // the controller's exit code
};

struct RastDevJob {
  int machineId = 0;
  std::string recordPath;  // the sheet record file (3210 bytes)
  std::string sheetPath;   // the print sheet file
  int threads = 1;         // T, at least 1
  std::string outputFolder;
  // "<prefix>P<pass>.RTL" in the output folder.
  std::string outputPrefix;
  // The clean-up run after the passes, with the record file and an empty
  // print sheet line, as the spooler asks for it when a sheet ends.
  bool cleanUp = false;
  // The controller, found by name in the program folder.
  std::string program = "RASTCTL.EXE";
  // Called after every run, in pass order within its round.
  std::function<void(const RastDevRun&)> onRun;
};

struct RastDevResult {
  int code = 0;   // 0 the job is done; a controller's code; kRastDevFailed
  long files = 0;  // RTL files moved to the output folder
  long cleared = 0;  // an earlier job's pass files deleted from it first
  std::vector<RastDevRun> runs;
  std::string why;  // what failed, in words with the path
};

// The machine's temporary folder, where the controller keeps
// "Target.RT<thread>", with its trailing backslash; empty when it cannot
// be had.
std::string RastDev_MachineFolder(int machine_id);

// The job first deletes the output folder's "<prefix>P<n>.RTL" files, an
// earlier job's passes, so that the folder holds this job's passes only.
// Round k writes one controller parameter file per thread t = 1..T (pass
// (k - 1)T + t), starts the T controllers at once and waits for all, then
// moves each run's "Target.RT<t>" to the output folder. The job ends after
// the round in which a pass ended with 0 (3 for a higher pass is a pass
// beyond the total); 99 from every thread starts the next round; any other
// code ends the job with it (the first in pass order). The clean-up run,
// when asked, follows whatever the passes ended with; its code is left out
// of the result's code.
int RastDev_RunJob(const RastDevJob& job, RastDevResult* result);

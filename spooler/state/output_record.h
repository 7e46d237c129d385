// Records of the output processes a spooler waits for (the plot driver, the
// print engines): one file per process in the run folder, "vekout-<pid>",
// holding "<machine id> <start time> <job>" and, once the process put its
// job out, a second line "DONE". A killed spooler leaves them behind, so its
// next start can end what it left running and learn whether the job it was
// printing went out before its end could be taken.
//
// The start time is the kernel's (field 22 of /proc/<pid>/stat): with the
// pid it names one process, so a pid used again by another process is never
// taken for the recorded one.
#pragma once

#include <string>
#include <vector>

// The mark after a job's name in a record of an output that is not the
// job's last (a sheet, copy or page with more to follow): a tab, which no
// path holds. A record without it (as every spooler wrote it before the
// mark) names an output that completes its job.
constexpr char kVekOutPartMark[] = "\tpart";

// Writes the record of a started process. `job` names the job (its first
// drawing's path, kVekOutPartMark after it for an output that is not the
// job's last; no line break). 1, or 0 when it cannot be written.
int VekOut_Record(long machine_id, unsigned pid, const std::string& job);
// Removes a process's record: its end has been taken into the list.
void VekOut_Forget(unsigned pid);
// Adds "DONE" to this process's record, when a spooler keeps one for it
// (a program started otherwise writes nothing). 1 when it was added.
int VekOut_MarkDone();

// Whether a spooler keeps a record of this process: one that ends after it
// waits for this process's end before it starts anything anew.
bool VekOut_Recorded();
// Adds "CAUSE <text>" to this process's record, when a spooler keeps one:
// why its output failed, in the words of its trace (the last one counts),
// its line breaks made blanks. 1 when it was added.
int VekOut_MarkCause(const std::string& text);
// The last cause in the record of the process `pid`; empty without one.
std::string VekOut_Cause(unsigned pid);

struct VekOutLeft {
  unsigned pid = 0;
  unsigned long long start = 0;  // its start time
  bool running = false;  // the recorded process still runs
  bool done = false;     // it put its output out
  bool part = false;     // that output is not the job's last
  std::string job;       // without the mark
};
// The records of the machine's processes, read from the run folder.
std::vector<VekOutLeft> VekOut_Left(long machine_id);

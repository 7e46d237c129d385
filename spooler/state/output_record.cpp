/*
 * Keeps one small text file per output process in the run folder, named by a fixed prefix and the
 * pid, so that a later spooler start can find what an earlier one left. The spooler writes the
 * first line with VekOut_Record, through a temporary name and a rename. The output process itself
 * appends DONE and CAUSE lines through AddLine, which only appends to a file that already exists.
 * VekOut_Left scans the folder for one machine's records, splits off the part mark, collects DONE,
 * and compares the stored start time with the live one to tell whether that pid still names the
 * recorded process. VekOut_Forget deletes a record once its end has been taken.
 */
#include "spooler/state/output_record.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/kernel/config.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/process.h"

namespace {

// VekOut_Left skips sizeof kPrefix - 1 characters of each found name to reach the pid:
// "vekout-4711" leaves "4711".
constexpr char kPrefix[] = "vekout-";

// The run folder is a native path, which the kernel's calls take as such.
std::string RecordPath(unsigned pid) {
  const std::string folder = Kernel_RunDir();
  // An empty run folder gives an empty path, which every caller takes as no record: Record returns
  // 0, Forget and Cause do nothing, and AddLine adds nothing.
  return folder.empty() ? std::string() : folder + "/" + kPrefix + std::to_string(pid);
}

std::string ReadAll(const std::string& path) {
  std::string text;
  // A file that cannot be opened reads as empty text, so VekOut_Cause returns "" and VekOut_Left
  // skips the record for lack of a first line.
  FILE* file = crt_fopen(path.c_str(), "rb");
  if (!file) return text;
  char buffer[512];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

}  // namespace

int VekOut_Record(long machine_id, unsigned pid, const std::string& job) {
  const std::string path = RecordPath(pid);
  const unsigned long long start = Kernel_ProcessStartTime(pid);
  // A start time of 0 counts as none, and without one VekOut_Left could not tell this process from
  // a later one with the same pid. A line break in job would split the first line, which is the
  // only line the job is read from.
  if (path.empty() || start == 0 || job.find('\n') != std::string::npos) return 0;
  // Whole or not at all: a start never reads half a record.
  const std::string temp = path + ".new";
  FILE* file = crt_fopen(temp.c_str(), "wb");
  if (!file) return 0;
  // Machine 101, start 123456 and job "C:\A.001" give the line "101 123456 C:\A.001".
  const bool written = std::fprintf(file, "%ld %llu %s\n", machine_id, start, job.c_str()) > 0;
  // The file is closed before the rename so that the whole text sits under the temporary name
  // first. On any failure the temporary file goes and an earlier record under the real name stays
  // as it was.
  if (std::fclose(file) != 0 || !written || crt_rename(temp.c_str(), path.c_str()) != 0) {
    crt_remove(temp.c_str());
    return 0;
  }
  return 1;
}

void VekOut_Forget(unsigned pid) {
  const std::string path = RecordPath(pid);
  if (!path.empty()) crt_remove(path.c_str());
}

namespace {

// Adds a line to this process's record. Never made here: only a record the
// spooler wrote counts (and the spooler removes it only once this process
// has ended).
int AddLine(const std::string& line) {
  const std::string path = RecordPath(static_cast<unsigned>(getpid()));
  // Access mode 2 fails when the file is absent or not writable, so the "ab" open below never
  // creates a record.
  if (path.empty() || crt_access(path.c_str(), 2) != 0) return 0;
  FILE* file = crt_fopen(path.c_str(), "ab");
  if (!file) return 0;
  const bool written = std::fputs((line + "\n").c_str(), file) >= 0;
  // fclose runs whether or not fputs worked; 1 needs both to succeed.
  return std::fclose(file) == 0 && written ? 1 : 0;
}

constexpr char kCausePrefix[] = "CAUSE ";

}  // namespace

bool VekOut_Recorded() {
  const std::string path = RecordPath(static_cast<unsigned>(getpid()));
  // Mode 0 asks only whether the file exists.
  return !path.empty() && crt_access(path.c_str(), 0) == 0;
}

int VekOut_MarkDone() { return AddLine("DONE"); }

int VekOut_MarkCause(const std::string& text) {
  // One line: its breaks become blanks, trailing ones go.
  std::string line = text;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  // For a text that is empty or all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0,
  // so the whole line is erased and "CAUSE " stands alone. "jam\r\n" becomes "jam  ", then "jam".
  line.erase(line.find_last_not_of(' ') + 1);
  return AddLine(kCausePrefix + line);
}

std::string VekOut_Cause(unsigned pid) {
  const std::string path = RecordPath(pid);
  if (path.empty()) return "";
  std::istringstream in(ReadAll(path));
  std::string cause;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(kCausePrefix, 0) == 0) cause = line.substr(sizeof kCausePrefix - 1);
  return cause;
}

std::vector<VekOutLeft> VekOut_Left(long machine_id) {
  std::vector<VekOutLeft> left;
  const std::string folder = Kernel_RunDir();
  if (folder.empty()) return left;
  crt_finddata_t found{};
  const intptr_t search = crt_findfirst((folder + "/" + kPrefix + "*").c_str(), &found);
  if (search == -1) return left;
  do {
    char* end = nullptr;
    const unsigned long pid = std::strtoul(found.name + sizeof kPrefix - 1, &end, 10);
    // Names whose tail is not all digits, or is 0, are skipped: a leftover "vekout-12.new" stops
    // strtoul at '.', so *end is not zero.
    if (!end || *end || pid == 0) continue;
    std::istringstream in(ReadAll(folder + "/" + found.name));
    std::string line;
    if (!std::getline(in, line)) continue;
    long mid = 0;
    unsigned long long start = 0;
    int used = 0;
    // %n stores the offset after the start time and the blanks that follow it, so the job is the
    // rest of the line. %n is not counted in the result, so fewer than 2 means a malformed line.
    if (std::sscanf(line.c_str(), "%ld %llu %n", &mid, &start, &used) < 2 || mid != machine_id) continue;
    VekOutLeft record;
    record.pid = static_cast<unsigned>(pid);
    record.start = start;
    record.job = line.substr(static_cast<size_t>(used));
    constexpr size_t kMarkSize = sizeof kVekOutPartMark - 1;
    // Only a mark at the very end counts, and the job must be longer than the mark: "A
    // B\tpartly.001" keeps its tab and is no part.
    if (record.job.size() > kMarkSize && record.job.compare(record.job.size() - kMarkSize, kMarkSize, kVekOutPartMark) == 0) {
      record.part = true;
      record.job.resize(record.job.size() - kMarkSize);
    }
    for (std::string more; std::getline(in, more);)
      if (more == "DONE") record.done = true;
    // A pid that has been reused by another process gives another start time, so running stays
    // false for it.
    record.running = Kernel_ProcessStartTime(record.pid) == start;
    left.push_back(record);
  } while (crt_findnext(search, &found) == 0);
  crt_findclose(search);
  return left;
}

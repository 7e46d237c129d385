// Start-up: the save files read back in the order of their numbers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"
#include "spooler/dos_delete.h"
#include "spooler/reservations/queue_internal.h"
#include "toolframe/msg_box.h"

namespace {

struct SaveFile {
  long number;       // 0 for a ".CTL" name that is not a number
  std::string name;  // as the folder lists it
};

std::string inFolder(const std::string& name) { return std::string(VekQueue_SpoolDir()) + "\\" + name; }

std::vector<SaveFile> listFiles(const char* pattern_name) {
  std::vector<SaveFile> files;
  const std::string pattern = inFolder(pattern_name);
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    files.push_back({Queue_NameNumber(found.cFileName), found.cFileName});
  } while (FindNextFile(search, &found));
  FindClose(search);
  return files;
}

bool exists(const char* path) { return path[0] && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

enum class ReadResult { kJob, kDropped, kUnread };

// Reads one save file into `job`. kDropped: the file was read and holds no
// job to keep (size, missing data files); kUnread: it could not be read.
ReadResult readFile(const std::string& path, QueueJob& job) {
  HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) {
    Msg_PrintError(0, ("ｽﾌﾟｰﾙﾊﾞｯﾌｧ保存ﾌｧｲﾙを開けません [" + path + "]").c_str());
    return ReadResult::kUnread;
  }
  LARGE_INTEGER size{};
  const bool sized = GetFileSizeEx(file, &size);
  if (!sized) {
    CloseHandle(file);
    return ReadResult::kUnread;
  }
  if (size.QuadPart == 0 || size.QuadPart % kVekQueuePairSize != 0 ||
      size.QuadPart > static_cast<int64_t>(kVekQueuePairSize) * 100000) {
    CloseHandle(file);
    return ReadResult::kDropped;
  }
  const size_t pairs = static_cast<size_t>(size.QuadPart / kVekQueuePairSize);
  std::vector<unsigned char> bytes(pairs * kVekQueuePairSize);
  DWORD got = 0;
  const bool read = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                    got == bytes.size();
  CloseHandle(file);
  if (!read) return ReadResult::kUnread;
  job.sheets = std::make_unique<VekSheetJob>();
  job.nodes.resize(pairs);
  for (size_t i = 0; i < pairs; ++i) {
    const unsigned char* at = bytes.data() + i * kVekQueuePairSize;
    std::memcpy(&job.nodes[i], at, kVekQueueNodeSize);
    VekQueueNode_ClearLinks(&job.nodes[i]);
    VekSheetRecord record;
    std::memcpy(&record, at + kVekQueueNodeSize, kVekSheetRecordSize);
    VekSheetRecord* sheet = job.sheets->AddSheet(record);
    char drawing[sizeof record.drawing_path + 1], ps[sizeof job.nodes[i].ps_path + 1];
    VekSheet_DrawingPath(sheet, drawing, sizeof drawing);
    VekQueueNode_PsPath(&job.nodes[i], ps, sizeof ps);
    if (!exists(drawing) || !exists(ps)) {
      DbgPrt_Printf("%s[%s][%s]", "ﾌｧｲﾙの実体が存在しません", drawing, ps);
      return ReadResult::kDropped;
    }
  }
  // Neither printing nor an error outlives the run: the job awaits an
  // instruction again (an error kept would hold every job behind it).
  if (job.nodes.front().state == kVekJobPrinting || job.nodes.front().state == kVekJobError)
    job.nodes.front().state = kVekJobInstruction;
  job.written_state = job.nodes.front().state;
  return ReadResult::kJob;
}

// The name's part before its first dot, upper case, when it is a sheet
// base as VekQueue_NewSheetPaths makes them (1 to 8 hexadecimal digits);
// else empty.
std::string sheetBase(const char* name) {
  const char* dot = std::strchr(name, '.');
  const size_t length = dot ? static_cast<size_t>(dot - name) : 0;
  if (length == 0 || length > 8) return "";
  std::string base(name, length);
  for (char& c : base) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return base;
}

std::string baseOfPath(const char* path) {
  return sheetBase(path + Path_NameStart(path));
}

// A kill during a reception, or between a finished job's save file and its
// data files, leaves sheet files that no save file names; nobody would ever
// delete them. Only sheet files go (save files, sub-folders and other names
// stay), and only those of no job in the list.
void sweepUnlistedSheetFiles(const std::vector<std::unique_ptr<QueueJob>>& jobs) {
  std::set<std::string> listed;
  for (const auto& job : jobs) {
    for (const VekQueueNode& node : job->nodes) {
      char ps[sizeof node.ps_path + 1];
      VekQueueNode_PsPath(&node, ps, sizeof ps);
      listed.insert(baseOfPath(ps));
    }
    for (size_t s = 0; s < job->sheets->Count(); ++s) {
      char drawing[sizeof job->sheets->Sheet(s)->drawing_path + 1];
      VekSheet_DrawingPath(job->sheets->Sheet(s), drawing, sizeof drawing);
      listed.insert(baseOfPath(drawing));
    }
  }
  for (const SaveFile& file : listFiles("*.*")) {
    const char* dot = std::strrchr(file.name.c_str(), '.');
    if (dot && (Kernel_EqualNoCase(dot, ".CTL") || Kernel_EqualNoCase(dot, ".CTW"))) continue;
    const std::string base = sheetBase(file.name.c_str());
    if (base.empty() || listed.count(base)) continue;
    DbgPrt_Printf("VekSpool_QueueRestore file of no job [%s]\n", file.name.c_str());
    DeleteFile(inFolder(file.name).c_str());
  }
}

}  // namespace

int VekSpool_QueueRestore() {
  const char* dir = VekQueue_SpoolDir();
  const DWORD attributes = GetFileAttributes(dir);
  if (!dir[0] || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;

  // Temporaries of writes a kill interrupted: their save file (the old
  // version, or none when the job was never acknowledged) is what counts.
  for (const SaveFile& temp : listFiles("*.CTW")) DeleteFile(inFolder(temp.name).c_str());
  // So are the "~" temporaries of the files beside a job (a printer's
  // settings written under "<file>.<pid>~" and renamed over it): the file
  // they were to replace stands, and a listed job's base would keep them.
  for (const SaveFile& temp : listFiles("*~")) DeleteFile(inFolder(temp.name).c_str());

  std::vector<SaveFile> files = listFiles("*.CTL");
  // By number; names that are no number after all numbered ones, by name.
  std::sort(files.begin(), files.end(), [](const SaveFile& a, const SaveFile& b) {
    if ((a.number == 0) != (b.number == 0)) return a.number != 0;
    if (a.number != b.number) return a.number < b.number;
    return a.name < b.name;
  });

  auto& jobs = Queue_Jobs();
  std::vector<long> kept;  // numbers of files that could not be read: never touched
  std::vector<std::string> job_files;
  int result = 1;
  size_t index = 0;
  for (; index < files.size(); ++index) {
    const SaveFile& file = files[index];
    const std::string path = inFolder(file.name);
    try {
      auto job = std::make_unique<QueueJob>();
      switch (readFile(path, *job)) {
        case ReadResult::kUnread:
          kept.push_back(file.number);
          break;
        case ReadResult::kDropped:
          DeleteFile(path.c_str());
          break;
        case ReadResult::kJob:
          job->sheets->counted = VekQueue_ReserveJob() != 0;
          jobs.push_back(std::move(job));
          job_files.push_back(file.name);
          break;
      }
    } catch (const std::bad_alloc&) {
      Msg_PrintError(0, "ﾒﾓﾘを確保できません");
      result = 0;
      break;
    }
  }
  // The head awaits an instruction. A kill after the head before it was
  // finished, and before the new head's state was written, leaves that one
  // saved as a job waiting behind another: so restored, no start would
  // ever take it, nor any job behind it.
  if (!jobs.empty() && jobs.front()->nodes.front().state == kVekJobWaiting)
    jobs.front()->nodes.front().state = kVekJobInstruction;
  // Files not reached keep their numbers.
  for (size_t rest = index; rest < files.size(); ++rest) kept.push_back(files[rest].number);
  if (Queue_Flushes()) Kernel_SyncFolder(dir);

  // Renamed 1..N in their order, skipping numbers of kept files. Every
  // target is below the files still to rename, so a kill between two renames
  // leaves the order as it was.
  long target = 0;
  for (size_t i = 0; i < job_files.size(); ++i) {
    QueueJob& job = *jobs[jobs.size() - job_files.size() + i];
    do ++target;
    while (std::find(kept.begin(), kept.end(), target) != kept.end());
    const long current = Queue_NameNumber(job_files[i].c_str());
    if (current == target) {
      job.sheets->number = target;
      continue;
    }
    const std::string from = inFolder(job_files[i]);
    char to[300];
    VekQueue_SaveFilePath(target, to, sizeof to);
    if (MoveFileEx(from.c_str(), to, Queue_Flushes() ? MOVEFILE_WRITE_THROUGH : 0)) {
      job.sheets->number = target;
      Queue_Step();
    } else {
      job.sheets->number = current;  // keeps its place among the files as it is
    }
  }
  long highest = target;
  for (long n : kept) highest = std::max(highest, n);
  for (const auto& job : jobs) highest = std::max(highest, job->sheets->number);
  // Nothing else numbers files while the spooler starts.
  Queue_NumberFrom(std::max(highest, Queue_HighestNumberInFolder()));

  // Leftovers of jobs that are gone, only when nothing was left unread.
  if (kept.empty() && result == 1) {
    if (jobs.empty())
      VekDos_DeleteWild((std::string(dir) + "\\*.*").c_str());
    else
      sweepUnlistedSheetFiles(jobs);
  }
  return result;
}

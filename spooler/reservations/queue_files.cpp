// The save files: written whole through a temporary name and flushed,
// renamed without replacing, removed before the job's data files.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "spooler/dos_path.h"
#include "spooler/reservations/queue_internal.h"
#include "platform/kernel/path_split.h"

long Queue_NameNumber(const char* name) {
  if (!name || !std::isdigit(static_cast<unsigned char>(name[0]))) return 0;
  long number = 0;
  const char* p = name;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    if (number > (LONG_MAX - 9) / 10) return 0;
    number = number * 10 + (*p - '0');
  }
  if (std::strlen(p) != 4 || p[0] != '.') return 0;
  const char ext[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(p[1]))),
                       static_cast<char>(std::toupper(static_cast<unsigned char>(p[2]))),
                       static_cast<char>(std::toupper(static_cast<unsigned char>(p[3])))};
  if (ext[0] != 'C' || ext[1] != 'T' || (ext[2] != 'L' && ext[2] != 'W')) return 0;
  return number;
}

long Queue_HighestNumberInFolder() {
  char pattern[300];
  std::snprintf(pattern, sizeof pattern, "%s\\*.CT?", VekQueue_SpoolDir());
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  long highest = 0;
  do {
    const long n = Queue_NameNumber(found.cFileName);
    if (n > highest) highest = n;
  } while (FindNextFile(search, &found));
  FindClose(search);
  return highest;
}

std::vector<unsigned char> QueueFile_Bytes(const std::vector<VekQueueNode>& nodes, const VekSheetJob& job) {
  std::vector<unsigned char> bytes(nodes.size() * kVekQueuePairSize);
  for (size_t i = 0; i < nodes.size(); ++i) {
    unsigned char* at = bytes.data() + i * kVekQueuePairSize;
    std::memcpy(at, &nodes[i], kVekQueueNodeSize);
    std::memcpy(at + kVekQueueNodeSize, job.Sheet(i), kVekSheetRecordSize);
    VekQueueNode_ClearLinks(reinterpret_cast<VekQueueNode*>(at));
    VekSheet_ClearLink(reinterpret_cast<VekSheetRecord*>(at + kVekQueueNodeSize));
  }
  return bytes;
}

namespace {

// The bytes into an open file, flushed when flushes are on.
bool writeAll(HANDLE file, const std::vector<unsigned char>& bytes) {
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  return ok && (!Queue_Flushes() || FlushFileBuffers(file));
}

// Writes the bytes to "<number>.CTW", flushed. 1, or 0 with no temporary
// left behind.
int writeTemp(long number, const std::vector<unsigned char>& bytes, bool* open_failed) {
  char temp[300];
  VekQueue_TempFilePath(number, temp, sizeof temp);
  HANDLE file = CreateFile(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) {
    if (open_failed) *open_failed = true;
    return 0;
  }
  const bool written = writeAll(file, bytes);
  if (CloseHandle(file) && written) return 1;
  DeleteFile(temp);
  return 0;
}

// The reception's save files written and not yet made the jobs', by number:
// files without a name in the spool folder, each with its bytes for the
// named way should naming it fail. The reception's threads share them.
struct Unnamed {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::vector<unsigned char> bytes;
};
std::mutex g_unnamed_lock;
std::map<long, Unnamed> g_unnamed;

std::optional<Unnamed> takeUnnamed(long number) {
  std::lock_guard<std::mutex> hold(g_unnamed_lock);
  auto it = g_unnamed.find(number);
  if (it == g_unnamed.end()) return std::nullopt;
  Unnamed taken = std::move(it->second);
  g_unnamed.erase(it);
  return taken;
}

}  // namespace

int QueueFile_WriteTemp(long number, const std::vector<VekQueueNode>& nodes, const VekSheetJob& job,
                        bool* open_failed) {
  if (open_failed) *open_failed = false;
  if (number <= 0 || nodes.size() != job.Count() || nodes.empty()) return 0;
  return writeTemp(number, QueueFile_Bytes(nodes, job), open_failed);
}

int QueueFile_CommitTemp(long number, bool write_through) {
  char temp[300], target[300];
  VekQueue_TempFilePath(number, temp, sizeof temp);
  VekQueue_SaveFilePath(number, target, sizeof target);
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (write_through && Queue_Flushes() ? MOVEFILE_WRITE_THROUGH : 0);
  if (MoveFileEx(temp, target, flags)) {
    Queue_Step();
    return 1;
  }
  DeleteFile(temp);
  return 0;
}

int QueueFile_WritePending(long number, const std::vector<VekQueueNode>& nodes, const VekSheetJob& job) {
  if (number <= 0 || nodes.size() != job.Count() || nodes.empty()) return 0;
  QueueFile_DropPending(number);
  std::vector<unsigned char> bytes = QueueFile_Bytes(nodes, job);
  HANDLE file = Kernel_CreateUnnamedFile(VekQueue_SpoolDir());
  if (file == INVALID_HANDLE_VALUE) return writeTemp(number, bytes, nullptr);
  if (!writeAll(file, bytes)) {
    CloseHandle(file);
    return 0;
  }
  std::lock_guard<std::mutex> hold(g_unnamed_lock);
  g_unnamed[number] = Unnamed{file, std::move(bytes)};
  return 1;
}

int QueueFile_CommitPending(long number) {
  std::optional<Unnamed> unnamed = takeUnnamed(number);
  if (!unnamed) return QueueFile_CommitTemp(number, false);
  char target[300];
  VekQueue_SaveFilePath(number, target, sizeof target);
  const bool named = Kernel_NameUnnamedFile(unnamed->file, target);
  CloseHandle(unnamed->file);
  if (named) {
    Queue_Step();
    return 1;
  }
  // No naming here (a file there already, no /proc): the temporary name's
  // way, which replaces as every save-file write does.
  return writeTemp(number, unnamed->bytes, nullptr) && QueueFile_CommitTemp(number, false);
}

void QueueFile_DropPending(long number) {
  if (std::optional<Unnamed> unnamed = takeUnnamed(number)) CloseHandle(unnamed->file);
}

int QueueFile_Write(long number, const std::vector<VekQueueNode>& nodes, const VekSheetJob& job,
                    bool* open_failed) {
  return QueueFile_WriteTemp(number, nodes, job, open_failed) && QueueFile_CommitTemp(number, true);
}

QueueFileMatch QueueFile_Compare(long number, const std::vector<unsigned char>& bytes) {
  if (number <= 0) return QueueFileMatch::kMissing;
  char path[300];
  VekQueue_SaveFilePath(number, path, sizeof path);
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Only a name that is not there is missing; a file that cannot be read
    // is there all the same.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? QueueFileMatch::kMissing
                                                                         : QueueFileMatch::kDiffers;
  }
  // One byte more than expected shows a longer file without a size query.
  std::vector<unsigned char> held(bytes.size() + 1);
  DWORD got = 0;
  const bool read = ReadFile(file, held.data(), static_cast<DWORD>(held.size()), &got, nullptr);
  CloseHandle(file);
  const bool same = read && !bytes.empty() && got == bytes.size() &&
                    std::memcmp(held.data(), bytes.data(), bytes.size()) == 0;
  return same ? QueueFileMatch::kSame : QueueFileMatch::kDiffers;
}

int QueueJob_Write(QueueJob& job, bool* open_failed) {
  if (!QueueFile_Write(job.sheets->number, job.nodes, *job.sheets, open_failed)) return 0;
  job.written_state = job.nodes.front().state;
  job.records_changed = false;
  return 1;
}

int QueueFile_Remove(long number) {
  if (number <= 0) return 1;
  char path[300];
  VekQueue_SaveFilePath(number, path, sizeof path);
  if (!DeleteFile(path) && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) return 0;
  if (Queue_Flushes()) Kernel_SyncFolder(VekQueue_SpoolDir());
  Queue_Step();
  return 1;
}

int QueueFile_Rename(long from, long to) {
  char source[300], target[300];
  VekQueue_SaveFilePath(from, source, sizeof source);
  VekQueue_SaveFilePath(to, target, sizeof target);
  if (!MoveFileEx(source, target, Queue_Flushes() ? MOVEFILE_WRITE_THROUGH : 0)) return 0;
  Queue_Step();
  return 1;
}

void Queue_DeleteSheetFiles(const std::vector<VekQueueNode>& nodes) {
  for (const VekQueueNode& node : nodes) {
    char path[sizeof node.ps_path + 4];
    VekQueueNode_PsPath(&node, path, sizeof path);
    if (!path[0]) continue;
    // "<base>.PS" becomes "<base>.*": the drawing, the print sheet and every
    // companion of the sheet, whatever the reception and the dispatch made.
    // The search alone answers for the folder (a missing one finds nothing),
    // so the folder is looked up once per sheet, not once more beforehand.
    const PathParts parts = Path_Split(path);
    const std::string folder = parts.drive + parts.dir;
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile((folder + parts.name + ".*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::string file = folder + found.cFileName;
      // Read-only companions go too.
      if (!DeleteFile(file.c_str()) && VekDos_ClearReadOnly(file.c_str())) DeleteFile(file.c_str());
    } while (FindNextFile(search, &found));
    FindClose(search);
  }
}

int Queue_Renumber(QueueJob& job) {
  const long number = VekQueue_TakeNumber();
  if (job.sheets->number > 0 && QueueFile_Rename(job.sheets->number, number)) {
    job.sheets->number = number;
    return 1;
  }
  if (job.sheets->number > 0) {
    char old_path[300];
    VekQueue_SaveFilePath(job.sheets->number, old_path, sizeof old_path);
    // It is still there: a second copy under a new number would bring the
    // job back twice after a kill, so it keeps its number.
    if (GetFileAttributes(old_path) != INVALID_FILE_ATTRIBUTES) return 0;
  }
  // The old file is gone: the job is written anew.
  const long old = job.sheets->number;
  job.sheets->number = number;
  if (!QueueJob_Write(job)) {
    job.sheets->number = old;
    return 0;
  }
  if (old > 0) QueueFile_Remove(old);
  return 1;
}

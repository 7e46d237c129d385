#include "spooler/startup/left_files.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/reservations/queue_list.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The process id a temporary name carries, 0 for a name of no such kind:
// "<8 hex digits>.WF" or ".PMP" (a dispatch's sheet and script: the id in
// the high bits, as temp_names makes them) and "~PS<hex id>_<hex n>.TMP".
// A time-stamp name ("<seconds>-<hex id>.WF", made when a process ran out of
// numbers) is left alone.
unsigned long MakerOf(const std::string& upper) {
  const size_t dot = upper.rfind('.');
  if (dot == std::string::npos) return 0;
  const std::string stem = upper.substr(0, dot), ext = upper.substr(dot);
  char* end = nullptr;
  if (ext == ".TMP" && stem.rfind("~PS", 0) == 0) {
    const unsigned long pid = std::strtoul(stem.c_str() + 3, &end, 16);
    if (end == stem.c_str() + 3 || *end != '_' || !std::isxdigit(static_cast<unsigned char>(end[1]))) return 0;
    const char* n = end + 1;
    std::strtoul(n, &end, 16);
    return *end == 0 ? pid : 0;
  }
  // Up to eight hex digits, unpadded ("2020001.WF" for process 0x202).
  if ((ext != ".WF" && ext != ".PMP") || stem.empty() || stem.size() > 8 ||
      !std::isxdigit(static_cast<unsigned char>(stem[0])))
    return 0;
  const unsigned long number = std::strtoul(stem.c_str(), &end, 16);
  if (*end != 0) return 0;
  return number & 0x80000000ul ? (number >> 9) & 0x3FFFFFul : number >> 16;
}

bool Runs(unsigned long pid) { return Kernel_ProcessStartTime(static_cast<DWORD>(pid)) != 0; }

// The upper-case bases (folder and name without extension) of every file
// the listed jobs name: their drawings and print sheets.
std::set<std::string> ListedBases() {
  std::set<std::string> bases;
  auto add = [&bases](const char* path) {
    const PathParts parts = Path_Split(path);
    bases.insert(Upper(parts.drive + parts.dir + parts.name));
  };
  for (int position = 1; position <= VekQueue_Count(); ++position) {
    for (int sheet = 0;; ++sheet) {
      const VekSheetRecord* record = VekQueue_SheetRecord(position, sheet);
      const VekQueueNode* node = VekQueue_SheetNode(position, sheet);
      if (!record && !node) break;
      char path[128] = "";
      if (record && VekSheet_DrawingPath(record, path, sizeof path)) add(path);
      if (node && VekQueueNode_PsPath(node, path, sizeof path)) add(path);
    }
  }
  return bases;
}

int Clear(const std::string& folder, const std::set<std::string>& listed) {
  int deleted = 0;
  for (const std::string& name : VekSpool_LeftFiles(folder, listed)) {
    const std::string path = folder + "\\" + name;
    if (DeleteFile(path.c_str())) {
      DbgPrt_Printf("VekSpool_ClearLeftFiles [%s]\n", path.c_str());
      ++deleted;
    }
  }
  return deleted;
}

}  // namespace

std::set<std::string> VekSpool_LeftFiles(const std::string& folder, const std::set<std::string>& listed) {
  std::set<std::string> left;
  WIN32_FIND_DATA found{};
  HANDLE search = FindFirstFile((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return left;
  do {
    // A folder (or a link to one) is never a leftover; a link is never
    // followed: its delete takes the name alone, whatever it points at.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = found.cFileName;
    const std::string upper = Upper(name);
    const unsigned long maker = MakerOf(upper);
    if (maker == 0 || Runs(maker)) continue;
    const size_t dot = upper.rfind('.');
    if (listed.count(Upper(folder) + "\\" + upper.substr(0, dot))) continue;
    left.insert(name);
  } while (FindNextFile(search, &found));
  FindClose(search);
  return left;
}

int VekSpool_ClearLeftFiles() {
  const int mid = static_cast<int>(VekSpool_Ctx().mid);
  const std::set<std::string> listed = ListedBases();
  int deleted = 0;
  char tmp[MAX_PATH] = "";
  if (VekIni_GetTmpDir(mid, tmp)) deleted += Clear(tmp, listed);
  if (const char* spool = VekQueue_SpoolDir(); spool && spool[0]) deleted += Clear(spool, listed);
  return deleted;
}

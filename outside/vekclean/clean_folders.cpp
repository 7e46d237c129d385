#include "outside/vekclean/clean_folders.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/pipes.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/print/held_temp.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"

namespace {

// The folders that belong to the machine 0 temporary folder's jobs.
constexpr const char* kJobFolders[] = {"CALLVEK", "MAKEPDF"};
// The document front end's and PDF maker's sessions.
constexpr int kSessionIds[] = {12001, 12003};

struct Planned {
  std::string path;  // Windows
  int mid;           // -1: the common group (system temporary folder)
  bool common;       // kept while anything runs
  std::set<std::string> keep_names;  // sub-folders cleaned on their own
};

std::string utf8(const std::string& cp932) {
  auto text = Kernel_Cp932ToUtf8(cp932);
  return text ? *text : cp932;
}

// Deletes what the folder holds (a Windows text), not the folder, nor the
// sub-folders named in keep (their names, CP932). A link is removed as a
// link, never followed: nothing outside the folder is reached.
void emptyFolder(const std::string& folder, const std::set<std::string>& keep, bool top, VekCleanFolder* out) {
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;  // missing or empty: nothing to clean
  std::vector<std::pair<std::string, bool>> entries;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    entries.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFile(search, &found));
  FindClose(search);
  for (const auto& [name, folder_like] : entries) {
    const std::string path = folder + "\\" + name;
    if (top && folder_like && keep.count(name)) continue;
    // A file, or a link (to a folder too): gone with DeleteFile.
    SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFile(path.c_str())) {
      ++out->removed;
      continue;
    }
    if (!folder_like) {
      ++out->failed;
      continue;
    }
    emptyFolder(path, keep, false, out);
    if (RemoveDirectory(path.c_str())) {
      ++out->removed;
    } else {
      ++out->failed;
    }
  }
}

std::vector<int> machines() {
  std::set<int> ids{0};
  for (const auto& [key, value] : Kernel_ConfigSection("machines")) {
    char* end = nullptr;
    const long mid = std::strtol(key.c_str(), &end, 10);
    if (end && !*end && mid > 0 && mid < 100000) ids.insert(static_cast<int>(mid));
  }
  return std::vector<int>(ids.begin(), ids.end());
}

std::string folderOf(int (*get)(int, char*), int mid) {
  char buffer[MAX_PATH] = "";
  return get(mid, buffer) ? std::string(buffer) : std::string();
}

// The folders documents are written into: each file printer's (the root's
// print\pdf when it names none) and where refused documents are kept.
std::vector<std::string> printFolders() {
  std::vector<std::string> folders;
  auto add = [&](const std::string& folder) {
    for (const std::string& known : folders)
      if (Kernel_EqualNoCase(known, folder)) return;
    folders.push_back(folder);
  };
  for (const PrnPrinter& printer : Prn_FilePrinters()) add(printer.folder.empty() ? "C:\\print\\pdf" : printer.folder);
  add(kPrnUnsentFolder);
  return folders;
}

}  // namespace

bool VekClean_SpoolerRuns(int mid) {
  const std::string pipe = "\\PIPE\\VEK\\APM" + std::to_string(mid);
  if (WaitNamedPipe(pipe.c_str(), 1)) return true;
  return GetLastError() != ERROR_FILE_NOT_FOUND;
}

bool VekClean_FrontEndRuns() {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "CALLVEK");
  if (!mapping) return false;
  CloseHandle(mapping);
  return true;
}

bool VekClean_PdfMakerRuns() {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "VekMakePDF_Q2SMKPDF");
  if (!mutex) return false;
  const DWORD wait = WaitForSingleObject(mutex, 0);
  // A wait that takes it gives it back at once: we only looked.
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(mutex);
  CloseHandle(mutex);
  return wait == WAIT_TIMEOUT;
}

namespace {

// A folder kept, with why in English (standard output) and in Japanese.
void Keep(VekCleanFolder* folder, const char* why, const char8_t* words) {
  folder->kept = true;
  folder->why = why;
  folder->why_words = reinterpret_cast<const char*>(words);
}

}  // namespace

std::vector<VekCleanFolder> VekClean_Run() {
  std::vector<VekCleanFolder> done;
  const std::string root = Kernel_RootDir();
  if (root.empty()) return done;

  std::vector<Planned> plan;
  std::set<int> spoolers;
  const std::vector<int> ids = machines();
  for (int mid : ids)
    if (mid != 0 && VekClean_SpoolerRuns(mid)) spoolers.insert(mid);
  auto add_machine = [&](int mid, bool common) {
    const std::string tmp = folderOf(VekIni_GetTmpDir, mid);
    if (tmp.empty()) return;
    const std::string book = folderOf(VekIni_GetTmpMetaBookDir, mid);
    const std::string qdml = folderOf(VekIni_GetTmpQdmlMetaDir, mid);
    // The sub-folders first, each a line; the machine folder keeps them.
    std::set<std::string> subs;
    for (const std::string& sub : {book, qdml}) {
      if (sub.empty()) continue;
      plan.push_back({sub, mid, common, {}});
      subs.insert(Path_FileName(sub));
    }
    // The front end's and PDF maker's work folders live in machine 0's
    // folder, and only while they have work.
    if (mid == 0) {
      for (const char* job : kJobFolders) {
        const std::string path = tmp + "\\" + job;
        subs.insert(job);
        const DWORD attributes = GetFileAttributes(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
          plan.push_back({path, mid, common, {}});
      }
    }
    plan.push_back({tmp, mid, common, {}});
    plan.back().keep_names = subs;
  };
  auto is_session = [](int mid) {
    for (int session : kSessionIds)
      if (mid == session) return true;
    return false;
  };
  for (int mid : ids) add_machine(mid, mid == 0 || is_session(mid));
  for (int session : kSessionIds)
    if (!std::count(ids.begin(), ids.end(), session)) add_machine(session, true);
  char system_tmp[MAX_PATH] = "";
  if (VekIni_GetSystemTempPath(system_tmp)) plan.push_back({system_tmp, -1, true, {}});

  const bool front_end = VekClean_FrontEndRuns();
  const bool pdf_maker = VekClean_PdfMakerRuns();
  // Only the root's own temporary folders are ever emptied.
  const auto root_tmp = Kernel_NativeToWindows(root + "/tmp");
  for (const Planned& p : plan) {
    VekCleanFolder folder;
    folder.path = p.path;
    const bool inside = root_tmp && p.path.size() > root_tmp->size() + 1 &&
                        Kernel_EqualNoCase(std::string_view(p.path).substr(0, root_tmp->size() + 1), *root_tmp + "\\");
    if (!inside) {
      Keep(&folder, "outside the root's tmp folder", u8"ルートの tmp フォルダの外にあります");
    } else if (p.mid > 0 && spoolers.count(p.mid)) {
      Keep(&folder, "its spooler runs", u8"そのスプーラが動いています");
    } else if (p.common && !spoolers.empty()) {
      Keep(&folder, "a spooler runs", u8"スプーラが動いています");
    } else if (p.common && front_end) {
      Keep(&folder, "the document front end runs", u8"ドキュメント印刷が動いています");
    } else if (p.common && pdf_maker) {
      Keep(&folder, "the PDF maker runs", u8"PDF 作成が動いています");
    } else {
      emptyFolder(p.path, p.keep_names, true, &folder);
    }
    done.push_back(folder);
  }
  // Whatever runs, a temporary file is removed only when its writer is gone.
  for (const std::string& path : printFolders()) {
    const auto native = Kernel_MapPath(path, PathMust::Exist);
    if (!native) continue;
    VekCleanFolder folder;
    folder.path = path;
    folder.unfinished_only = true;
    folder.removed = Prn_RemoveAbandonedTemps(*native);
    done.push_back(folder);
  }
  return done;
}

std::string VekClean_LineWords(const VekCleanFolder& folder) {
  const std::string path = utf8(folder.path);
  const auto text = [](const char8_t* words) { return std::string(reinterpret_cast<const char*>(words)); };
  if (folder.kept) return path + text(u8" は残しました: ") + folder.why_words;
  std::string line = path + text(folder.unfinished_only ? u8" の書きかけの文書を掃除しました (" : u8" を掃除しました (") +
                     std::to_string(folder.removed) + text(u8" 個削除");
  if (folder.failed) line += text(u8"、") + std::to_string(folder.failed) + text(u8" 個は削除できません");
  return line + ")";
}

std::string VekClean_Line(const VekCleanFolder& folder) {
  const std::string path = utf8(folder.path);
  if (folder.kept) return "kept " + path + ": " + folder.why;
  std::string line = "cleaned " + path + (folder.unfinished_only ? " of unfinished documents" : "") + " (" +
                     std::to_string(folder.removed) + " removed";
  if (folder.failed) line += ", " + std::to_string(folder.failed) + " could not be deleted";
  return line + ")";
}

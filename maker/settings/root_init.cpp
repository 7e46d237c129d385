// `vekroot init`: creates a suite root, or completes an existing one.
//
// Every path here is a native path in the kernel's text form (CP932 "/..."):
// the new root is not the configured one yet, so no drive letter names it.
#include <cstring>
#include <string>
#include <vector>

#include "maker/settings/root.h"
#include "maker/settings/settings_internal.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"

namespace {

struct InitState {
  std::string error;  // CP932; set on the first failure
  int folders_added = 0;
  int files_added = 0;

  bool Fail(const std::string& what, const std::string& path) {
    if (error.empty()) error = what + " " + path + ": " + Kernel_ErrorText(GetLastError());
    return false;
  }
};

bool Exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolderText(const std::string& path) {
  DWORD attributes = GetFileAttributes(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Fits(const std::string& path) { return path.size() < static_cast<size_t>(MAX_PATH); }

// Names in a folder other than "." and "..". Empty when it cannot be listed.
std::vector<std::pair<std::string, bool>> List(const std::string& folder) {
  std::vector<std::pair<std::string, bool>> names;
  WIN32_FIND_DATA data{};
  HANDLE search = FindFirstFile((folder + "/*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    names.emplace_back(name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFile(search, &data));
  FindClose(search);
  return names;
}

// The root names programs the suite runs (vek.conf) and holds its
// settings: every file and folder init makes is its owner's alone (0600,
// 0700) whatever the umask, and later files of the suite follow the closed
// folders they are made in (owner_only.h).
bool KeepToOwner(InitState& s, const std::string& path) {
  if (Kernel_KeepToOwner(path.c_str())) return true;
  return s.Fail("cannot keep to its owner", path);
}

bool AddFolder(InitState& s, const std::string& path) {
  if (!Fits(path)) return SetLastError(ERROR_FILENAME_EXCED_RANGE), s.Fail("cannot create the folder", path);
  if (IsFolderText(path)) return true;
  if (Exists(path)) return SetLastError(ERROR_ALREADY_EXISTS), s.Fail("a file is in the way of the folder", path);
  if (!CreateDirectory(path.c_str(), nullptr)) return s.Fail("cannot create the folder", path);
  ++s.folders_added;
  return KeepToOwner(s, path);
}

// The folders that hold queued drawings, their work copies and printed
// documents: only their owner may enter them, whatever the umask, and what
// is made in them later is its owner's too (owner_only.h).
bool OwnerOnly(const std::string& relative) {
  for (const char* top : {"spool", "tmp", "print"}) {
    size_t n = std::strlen(top);
    if (relative.compare(0, n, top) == 0 && (relative.size() == n || relative[n] == '/')) return true;
  }
  return false;
}

// Writes a file that does not exist yet; an existing one is left alone.
bool AddFile(InitState& s, const std::string& path, const std::string& content) {
  if (!Fits(path)) return SetLastError(ERROR_FILENAME_EXCED_RANGE), s.Fail("cannot create", path);
  if (Exists(path)) return true;
  HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return s.Fail("cannot create", path);
  size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    DWORD written = 0;
    ok = WriteFile(file, content.data() + done, static_cast<DWORD>(content.size() - done), &written, nullptr) &&
         written > 0;
    done += written;
  }
  if (ok) ok = FlushFileBuffers(file) != 0;
  DWORD error = GetLastError();
  CloseHandle(file);
  if (ok && !Kernel_KeepToOwner(path.c_str())) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    // No half-written file may remain: a later init would keep it.
    DeleteFile(path.c_str());
    SetLastError(error);
    return s.Fail("cannot write", path);
  }
  ++s.files_added;
  return true;
}

// Copies the build's data tree into the root by relative path, adding only
// what is missing.
bool CopyTree(InitState& s, const std::string& from, const std::string& to) {
  for (auto& [name, is_folder] : List(from)) {
    std::string source = from + "/" + name;
    std::string target = to + "/" + name;
    if (is_folder) {
      if (!AddFolder(s, target) || !CopyTree(s, source, target)) return false;
      continue;
    }
    if (!Fits(source) || !Fits(target)) return SetLastError(ERROR_FILENAME_EXCED_RANGE), s.Fail("cannot copy", source);
    if (Exists(target)) continue;
    if (!CopyFile(source.c_str(), target.c_str(), TRUE)) return s.Fail("cannot copy", source);
    if (!KeepToOwner(s, target)) return false;
    ++s.files_added;
  }
  return true;
}

std::string ComputerName() {
  char name[MAX_PATH] = {};
  DWORD size = sizeof name;
  if (!GetComputerName(name, &size) || !name[0]) return "VEK";
  return name;
}

}  // namespace

int VekRoot_Init(const char* dir, std::string* message) {
  std::string unused;
  if (!message) message = &unused;
  message->clear();
  if (!dir || !*dir) {
    *message = "vekroot init: no folder given";
    return 1;
  }
  auto native = Kernel_MapPath(dir, PathMust::MayCreate);
  if (!native) {
    DWORD error = GetLastError();
    *message = std::string("vekroot init: cannot use the folder ") + dir + ": " +
               (error == ERROR_PATH_NOT_FOUND ? "its parent folder does not exist" : Kernel_ErrorText(error));
    return 1;
  }
  auto root_text = vek_settings::KernelText(*native);
  if (!root_text || root_text->empty() || (*root_text)[0] != '/') {
    *message = std::string("vekroot init: cannot use the folder ") + dir;
    return 1;
  }
  std::string root = *root_text;
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  // Every path of the layout must fit before anything is written.
  for (auto& f : VekRoot_Folders())
    if (!Fits(root + "/" + f)) {
      *message = "vekroot init: the folder's path is too long for a suite root: " + root;
      return 1;
    }
  auto files = VekRoot_Files(ComputerName());
  for (auto& f : files)
    if (!Fits(root + "/" + f.relative)) {
      *message = "vekroot init: the folder's path is too long for a suite root: " + root;
      return 1;
    }

  InitState s;
  if (Exists(root)) {
    if (!IsFolderText(root)) {
      *message = "vekroot init: " + root + " is a file, not a folder";
      return 1;
    }
    if (!Exists(root + "/vek.conf") && !List(root).empty()) {
      *message = "vekroot init: " + root +
                 " is not empty and holds no vek.conf, so it is no suite root; nothing was written";
      return 1;
    }
    // A root an older umask left open is closed: it is the gate to
    // everything in it.
    if (!KeepToOwner(s, root)) {
      *message = "vekroot init: " + s.error;
      return 1;
    }
  } else if (!AddFolder(s, root)) {
    *message = "vekroot init: " + s.error;
    return 1;
  }

  // vek.conf first: a root interrupted after this point is completed by the
  // next init rather than refused as a foreign folder.
  bool ok = AddFile(s, root + "/" + files[0].relative, files[0].content);
  for (auto& f : VekRoot_Folders()) {
    if (ok) ok = AddFolder(s, root + "/" + f);
    if (ok && OwnerOnly(f)) ok = KeepToOwner(s, root + "/" + f);
  }
  for (size_t i = 1; ok && i < files.size(); ++i) ok = AddFile(s, root + "/" + files[i].relative, files[i].content);

  if (ok) {
    std::string program_folder = Kernel_ProgramFolder();
    size_t slash = program_folder.rfind('/');
    std::string data = (slash == std::string::npos ? std::string(".") : program_folder.substr(0, slash)) +
                       "/share/vek/root";
    auto data_text = vek_settings::KernelText(data);
    if (data_text && IsFolderText(*data_text)) ok = CopyTree(s, *data_text, root);
  }
  if (!ok) {
    *message = "vekroot init: " + s.error;
    return 1;
  }
  *message = "vekroot init: suite root " + root + ": " + std::to_string(s.folders_added) + " folders and " +
             std::to_string(s.files_added) + " files added";
  return 0;
}

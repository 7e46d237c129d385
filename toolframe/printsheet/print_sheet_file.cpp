#include "toolframe/printsheet/print_sheet_file.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"

namespace {

// Closes a kernel file handle on every path unless released.
class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (valid()) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != 0; }
  HANDLE get() const { return h_; }
  // Closes now and says whether the close succeeded.
  bool Close() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != FALSE;
  }

 private:
  HANDLE h_;
};

std::atomic<unsigned> g_temp_counter{0};

// Creates a new file with a name nobody else uses, in the folder of `path`,
// so that the final rename stays within one file system. Returns the handle
// (invalid when the folder cannot take a file) and the name used.
HANDLE CreateTempBeside(const char* path, std::string* temp_name) {
  std::string folder = Path_Folder(path);
  const unsigned pid = static_cast<unsigned>(GetCurrentProcessId());
  for (int attempt = 0; attempt < 64; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "~PS%X_%X.TMP", pid, g_temp_counter.fetch_add(1));
    temp_name->assign(folder);
    temp_name->append(name);
    HANDLE h = CreateFile(temp_name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, 0);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

int VekPrn_MakePrintSheet(const char* path, const VekPrintCondition* sheet) {
  if (path == nullptr || sheet == nullptr || path[0] == 0) {
    std::printf("VekPrn_MakePrintSheet fopen Error [%s]\n", path != nullptr ? path : "");
    return 0;
  }
  std::string temp;
  FileHandle file(CreateTempBeside(path, &temp));
  if (!file.valid()) {
    std::printf("VekPrn_MakePrintSheet fopen Error [%s]\n", path);
    return 0;
  }
  // A full disk or a file-size limit must never leave a short sheet behind:
  // every step is checked before the rename makes the new bytes visible.
  DWORD written = 0;
  bool ok = WriteFile(file.get(), sheet, kVekPrintConditionSize, &written, nullptr) != FALSE &&
            written == kVekPrintConditionSize;
  ok = ok && FlushFileBuffers(file.get()) != FALSE;
  ok = file.Close() && ok;
  // The clean-up keeps the failure's last error for the caller's message.
  if (!ok) {
    const DWORD error = GetLastError();
    DeleteFile(temp.c_str());
    SetLastError(error);
    std::printf("VekPrn_MakePrintSheet fread Error\n");
    return 0;
  }
  if (!MoveFileEx(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    // The path itself cannot take the file (a folder, a read-only file).
    const DWORD error = GetLastError();
    DeleteFile(temp.c_str());
    SetLastError(error);
    std::printf("VekPrn_MakePrintSheet fopen Error [%s]\n", path);
    return 0;
  }
  return 1;
}

int VekPrn_QueryPrintingSheet(const char* path, VekPrintCondition* sheet) {
  if (path == nullptr || sheet == nullptr) {
    std::printf("VekPrn_QueryPrintingSheet fopen Error [%s]\n", path != nullptr ? path : "");
    return 0;
  }
  FileHandle file(CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0));
  if (!file.valid()) {
    std::printf("VekPrn_QueryPrintingSheet fopen Error [%s]\n", path);
    return 0;
  }
  // Read into a local copy: the caller's sheet changes only when the whole
  // record arrived.
  unsigned char buffer[kVekPrintConditionSize];
  DWORD total = 0;
  while (total < kVekPrintConditionSize) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer + total, kVekPrintConditionSize - total, &got, nullptr) ||
        got == 0) {
      break;
    }
    total += got;
  }
  if (total != kVekPrintConditionSize) {
    std::printf("VekPrn_QueryPrintingSheet fread Error\n");
    return 0;
  }
  std::memcpy(sheet, buffer, kVekPrintConditionSize);
  return 1;
}

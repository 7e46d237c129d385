#include "driver/pmp/pmp_check_file.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

BOOL Pmp_ReadFile(const char* path, std::string* bytes) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  bytes->clear();
  char chunk[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      const DWORD code = GetLastError();
      CloseHandle(file);
      SetLastError(code);
      return FALSE;
    }
    if (got == 0) break;
    bytes->append(chunk, got);
  }
  CloseHandle(file);
  return TRUE;
}

int Pmp_CheckFile(const char* path, bool cancelled, PmpProblem* problem, DWORD* error) {
  std::string bytes;
  if (!Pmp_ReadFile(path, &bytes)) {
    if (error) *error = GetLastError();
    return kPmpCheckUnreadable;
  }
  PmpProblem found = Pmp_Check(bytes, cancelled);
  const bool bad = static_cast<bool>(found);
  if (problem) *problem = std::move(found);
  return bad ? kPmpCheckInvalid : kPmpCheckValid;
}

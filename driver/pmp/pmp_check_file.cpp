/*
 * Reads a file whole, and checks a page script by path by running the script reader and turning
 * its outcome into one of the three check codes, filling only the outputs the caller passes.
 */
#include "driver/pmp/pmp_check_file.h"

#include "driver/pmp/pmp_reader.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

BOOL Pmp_ReadFile(const char* path, std::string* bytes) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  bytes->clear();
  // Reads in 64 KiB pieces until ReadFile reports zero bytes, which is the end of the file.
  char chunk[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      // The read's error is kept across CloseHandle, which may change the last error, so the
      // caller sees the read's own code.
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

int Pmp_CheckFile(const char* path, bool cancelled, PmpProblem* problem, DWORD* error,
                  std::vector<PmpProblem>* warnings, size_t* more) {
  // Line by line, as the printer output stage reads it: a script of any
  // size is checked in the memory of one line.
  PmpReadOutcome outcome = Pmp_ReadScript(path, nullptr, nullptr, cancelled);
  // An unreadable script fills only *error; problem, warnings and more are left as the caller had
  // them.
  if (outcome.status == PmpReadStatus::kUnreadable) {
    if (error) *error = outcome.error;
    return kPmpCheckUnreadable;
  }
  if (warnings) *warnings = std::move(outcome.warnings);
  if (more) *more = outcome.warnings_more;
  const bool bad = outcome.status == PmpReadStatus::kInvalid;
  if (problem) *problem = std::move(outcome.problem);
  return bad ? kPmpCheckInvalid : kPmpCheckValid;
}

/*
 * Provides what the converter programs share: messages, reading and writing whole files, number
 * parsing and one full conversion run. Dxf_RunConversion chains Dxf_ReadInput, Dxf_Convert and
 * DrawDb_Save. It reports each failure through Dxf_Message and returns that step's kDxf code.
 * Messages bypass stdio and go through write(2) to descriptor 1 or 2, after both streams are
 * flushed, so earlier buffered output stays ahead of them. Dxf_WriteWhole puts the bytes into a
 * new file beside the target and renames it over the target only after writing and flushing
 * succeeded.
 */
#include "outside/xchgcad/dxf_cli.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maker/drawdb/drawing.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// Loops over short writes and retries on EINTR; any other error drops the rest of the line without
// a report.
void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void Dxf_Message(const char* program, const char* kind, const std::string& utf8) {
  // Written past stdio: the streams of a terminal convert CP932, and these
  // lines are UTF-8 already, wherever they go.
  std::fflush(stdout);
  std::fflush(stderr);
  // With kind "warning" this gives "vekdxf: warning: text" on descriptor 2; with an empty or null
  // kind, "vekdxf: text" on descriptor 1.
  std::string line = std::string(program) + ": " + (kind && *kind ? std::string(kind) + ": " : "") + utf8 + "\n";
  WriteAll(kind && *kind ? 2 : 1, line);
}

int Dxf_UsageError(const KernelProgram& program, const std::string& utf8) {
  Dxf_Message(program.name, "error", utf8);
  // The usage text follows the message line on standard error.
  std::fputs(program.usage, stderr);
  std::fflush(stderr);
  return kDxfUsage;
}

std::string Dxf_ArgText(const std::string& cp932) { return Kernel_MessageText(cp932); }

int Dxf_ReadInput(const std::string& path, std::string* bytes, std::string* error) {
  // Opened with FILE_SHARE_READ, so other readers may keep the file open at the same time.
  HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    *error = "cannot read " + Kernel_UserPath(path.c_str()) + ": " + Kernel_ErrorText(code);
    return kDxfUnreadable;
  }
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(h, &size);
  // Sizes above 2^32 bytes give kDxfLimit, but exactly 4 GiB still passes.
  if (ok && (size.QuadPart < 0 || size.QuadPart > (int64_t{1} << 32))) {
    CloseHandle(h);
    *error = "cannot read " + Kernel_UserPath(path.c_str()) + ": the file is larger than 4 GiB";
    return kDxfLimit;
  }
  bytes->clear();
  // When the size query failed the buffer stays empty, the loop is skipped and ok stays false, so
  // the error is reported below.
  if (ok) bytes->resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (ok && done < bytes->size()) {
    // A single call reads at most 1 GiB, which keeps the count within a DWORD.
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes->size() - done, 1 << 30)), got = 0;
    ok = ReadFile(h, bytes->data() + done, want, &got, nullptr);
    // A zero-byte read ends the loop early; resize(done) below trims the buffer to what actually
    // arrived, for example when the file shrank meanwhile.
    if (ok && got == 0) break;
    done += got;
  }
  // The code is taken before CloseHandle can overwrite it.
  DWORD code = GetLastError();
  CloseHandle(h);
  if (!ok) {
    *error = "cannot read " + Kernel_UserPath(path.c_str()) + ": " + Kernel_ErrorText(code);
    return kDxfUnreadable;
  }
  bytes->resize(done);
  return kDxfDone;
}

bool Dxf_ParseNumber(const std::string& text, double* value) {
  // Empty text or text over 64 characters is refused before strtod sees it.
  if (text.empty() || text.size() > 64) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be consumed ("12mm" fails), and inf or nan are refused by isfinite.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool Dxf_HaveRoot(const char* program) {
  const char* root = std::getenv("VEK_ROOT");
  // Set but empty counts as not set.
  if (root && *root) return true;
  Dxf_Message(program, "error", "VEK_ROOT is not set: fonts, fill patterns and paint colours come from the suite root");
  return false;
}

int Dxf_RunConversion(const char* program, const std::string& in, const std::string& out,
                      const DxfConvertOptions& options, bool remove_on_failure) {
  auto fail = [&](int code, const std::string& message) {
    Dxf_Message(program, "error", message);
    // Runs on every failure, including a failed read, so a file at out is deleted even when this
    // run wrote nothing to it.
    if (remove_on_failure) DeleteFile(out.c_str());
    return code;
  };
  std::string bytes, error;
  int rc = Dxf_ReadInput(in, &bytes, &error);
  if (rc != kDxfDone) return fail(rc, error);
  DrawDbDrawing drawing;
  DxfReport report;
  rc = Dxf_Convert(bytes, Dxf_ArgText(in), options, &drawing, &report);
  if (options.progress) options.progress(nullptr, 0, 0);  // the line ends before the messages
  for (const std::string& w : report.warnings) Dxf_Message(program, "warning", w);
  if (rc != kDxfDone) return fail(rc, report.error);
  if (!DrawDb_Save(out, drawing, &error)) {
    // A zero system code means the failure came from the saver itself, so its own text is shown
    // instead.
    DWORD code = GetLastError();
    return fail(kDxfUnwritable, "cannot write " + Kernel_UserPath(out.c_str()) + ": " +
                                    (code ? Kernel_ErrorText(code) : error));
  }
  // An empty kind sends the summary to standard output.
  Dxf_Message(program, "", report.summary);
  return kDxfDone;
}

bool Dxf_WriteWhole(const std::string& path, const std::string& bytes, std::string* error) {
  // A name of our own beside the target, created exclusively: a leftover of
  // an earlier run is passed over, never written into.
  std::string temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  // Tries up to 100 names of the form "path.<pid>-<n>.new~". CREATE_NEW fails on an existing file,
  // and only that failure moves on to the next n; any other failure stops the search.
  for (int n = 0; n < 100 && h == INVALID_HANDLE_VALUE; ++n) {
    temp = path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n) + ".new~";
    h = CreateFile(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    *error = Kernel_ErrorText(GetLastError());
    return false;
  }
  DWORD written = 0;
  // A single WriteFile with the size as a DWORD; the count written must match the size exactly.
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  ok = ok && FlushFileBuffers(h);
  // Taken before CloseHandle, so the write or flush failure is the one reported.
  DWORD code = GetLastError();
  CloseHandle(h);
  // The rename comes only after the bytes were written and flushed; any failure deletes the
  // temporary file and leaves the target as it was.
  if (ok && !MoveFileEx(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    code = GetLastError();
  }
  if (!ok) {
    DeleteFile(temp.c_str());
    *error = Kernel_ErrorText(code);
  }
  return ok;
}

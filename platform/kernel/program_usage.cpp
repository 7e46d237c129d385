#include "platform/kernel/program_usage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "platform/kernel/config.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace {

// Standard error holds CP932 inside the process (Kernel_InitProcess turns it
// into UTF-8 on a terminal), so a UTF-8 message goes back to CP932 first; a
// message without a CP932 form goes as it is rather than not at all.
void writeLine(const std::string& utf8) {
  std::string line = utf8 + "\n";
  if (auto cp932 = Kernel_Utf8ToCp932(line)) line = std::move(*cp932);
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// The usage --help asks for is for a person to read, on a terminal or paged
// through a pipe alike: it goes out as UTF-8 whatever the stream, straight
// to the descriptor (a terminal stream would take UTF-8 bytes for CP932).
void writeUsage(FILE* stream, int fd, const char* usage) {
  const std::string utf8 = Kernel_MessageText(usage ? usage : "");
  std::fflush(stream);
  size_t done = 0;
  while (done < utf8.size()) {
    const ssize_t n = ::write(fd, utf8.data() + done, utf8.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

bool Kernel_IsHelpArgument(const char* arg) {
  return arg != nullptr && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0);
}

bool Kernel_AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (Kernel_IsHelpArgument(argv[i])) return true;
  return false;
}

const char* Kernel_FirstOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] != nullptr && std::strncmp(argv[i], "--", 2) == 0 && argv[i][2] != 0) return argv[i];
  return nullptr;
}

int Kernel_ShowUsage(const KernelProgram& program) {
  writeUsage(stdout, STDOUT_FILENO, program.usage);
  return 0;
}

int Kernel_UsageError(const KernelProgram& program, const std::string& what) {
  writeLine(std::string(program.name) + ": " + what);
  // Beside the message, in the stream's charset as every message is.
  std::fputs(program.usage, stderr);
  std::fflush(stderr);
  return kExitUsage;
}

int Kernel_BadArgument(const KernelProgram& program, const char* arg) {
  return Kernel_UsageError(program, "unknown argument '" + Kernel_MessageText(arg ? arg : "") + "'");
}

int Kernel_PrintError(const char* program, const std::string& message) {
  writeLine(std::string(program) + ": " + message);
  return kExitFailed;
}

int Kernel_PrintPathError(const char* program, const char* action, const char* suitePath, DWORD code) {
  return Kernel_PrintError(program, std::string("cannot ") + action + " " + Kernel_UserPath(suitePath) + ": " +
                                        Kernel_ErrorText(code));
}

std::optional<std::string> Kernel_OutputPath(const char* program, const char* suitePath) {
  auto native = Kernel_MapPath(suitePath, PathMust::MayCreate);
  if (!native) {
    Kernel_PrintPathError(program, "write", suitePath, GetLastError());
    return std::nullopt;
  }
  struct stat st {};
  if (::stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Kernel_PrintError(program, "cannot write " + Kernel_UserPath(suitePath) + ": it is a folder");
    return std::nullopt;
  }
  return native;
}

int Kernel_PrintWriteError(const char* program, const char* suitePath, int err) {
  if (err == 0) return Kernel_PrintError(program, "cannot write " + Kernel_UserPath(suitePath));
  return Kernel_PrintPathError(program, "write", suitePath, Kernel_ErrnoToError(err));
}

std::string Kernel_RunDirProblem() {
  if (!Kernel_RunDir().empty()) return {};
  const std::string dir = Kernel_RunDirPath();
  const std::string advice = "; set VEK_RUNDIR to a folder of your own";
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    const int err = errno;
    // The folder is made on first use, so a missing one means its parent is.
    const std::string why = err == ENOENT ? "its parent folder does not exist"
                                          : Kernel_ErrorText(Kernel_ErrnoToError(err, true));
    return "cannot make the run folder " + dir + ": " + why + advice;
  }
  if (!S_ISDIR(st.st_mode)) return "the run folder " + dir + " is not a folder" + advice;
  if (st.st_uid != ::getuid())
    return "the run folder " + dir + " belongs to another user (uid " + std::to_string(st.st_uid) + ")" + advice;
  return "the run folder " + dir + " cannot be used" + advice;
}

/*
 * Tests how the kernel layer starts programs and follows them: it covers command-line splitting,
 * finding a program by its file name, crt spawn and cwait, CreateProcess and Kernel_StartProcess,
 * exit and signal codes, which descriptors and streams a child receives, the starter variable,
 * file holders and reaping. Most tests run the suite's kerneltest-child, which writes its
 * arguments as bracketed lines to the file named by KERNELTEST_OUT and exits with its last
 * argument as its code. The ProcessIntegration fixture gives each test a fresh temporary folder
 * holding that file. childLines reads the file and deletes it, so each start in a test begins
 * empty. runFromShell uses posix_spawn and bypasses the layer, to see how the child treats
 * arguments as a shell would pass them.
 */
#include "platform/kernel/crt.h"  // first: its stat-like field names meet <sys/stat.h> macros

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/kernel/threads.h"

// environ hands this test's environment, KERNELTEST_OUT included, to children started with
// posix_spawn.
extern char** environ;

namespace {

using Args = std::vector<std::string>;

// The child writes its arguments to $KERNELTEST_OUT; each test has its own.
class ProcessIntegration : public ::testing::Test {
 protected:
  // mkdtemp rewrites the XXXXXX in place, so tmpl holds the new folder's name afterwards.
  void SetUp() override {
    char tmpl[] = "/tmp/kerneltest-proc-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    out_ = dir_ + "/out.txt";
    // The variable is set in this process so that every child started during the test inherits it.
    setenv("KERNELTEST_OUT", out_.c_str(), 1);
  }
  // rmdir removes only an empty folder, so tests that make other files in dir_ delete those files
  // themselves.
  void TearDown() override {
    unsetenv("KERNELTEST_OUT");
    ::unlink(out_.c_str());
    ::rmdir(dir_.c_str());
  }
  // The lines the child wrote, "[...]" stripped; other lines as they stand.
  std::vector<std::string> childLines() {
    std::ifstream in(out_, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // [a b] becomes a b, and an empty argument written as [] comes back as an empty string.
      if (line.size() >= 2 && line.front() == '[' && line.back() == ']') line = line.substr(1, line.size() - 2);
      lines.push_back(line);
    }
    ::unlink(out_.c_str());
    return lines;
  }
  std::string dir_, out_;
};

// True once the child is gone from the process table: reaped, not a zombie.
bool reapedWithin(pid_t pid, int milliseconds) {
  // /proc/<pid>/stat still exists while the pid is a zombie, so the file being absent means the
  // process was reaped.
  std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  return testwait::Until([&] { return ::access(stat.c_str(), F_OK) != 0; }, milliseconds);
}

}  // namespace

TEST(ProcessCommandLine, SplitsByTheCRunTimeRules) {
  struct Case {
    const char* line;
    Args expected;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"prog  \t a\t", {"prog", "a"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog \"say \\\"hi\\\"\"", {"prog", "say \"hi\""}},
      {"prog a\\\\b c\\d", {"prog", "a\\\\b", "c\\d"}},           // backslashes alone stay
      {"prog \"C:\\TMP\\\\\"", {"prog", "C:\\TMP\\"}},             // 2n + quote: n, quote ends
      {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},                     // 2n+1 + quote: n and a quote
      {"prog a\\\\\\\\\"b c\"", {"prog", "a\\\\b c"}},            // 4 + quote: 2, quoting on
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},                       // "" inside quotes
      {"prog \"\" x", {"prog", "", "x"}},                          // empty argument
      {"prog a\"b c\"d", {"prog", "ab cd"}},                       // quotes inside a word
      {"prog \"unterminated arg", {"prog", "unterminated arg"}},
      {"prog \"表\" ソ\\ 十", {"prog", "表", "ソ\\", "十"}},      // trail byte 0x5C is no escape
      {"\"C:\\Program Files\\x.exe\" y", {"C:\\Program Files\\x.exe", "y"}},
      {"C:\\dir\\\"x.exe", {"C:\\dir\\x.exe"}},                   // program name: no escapes
      {"", {""}},
  };
  // Each case is checked on its own and names its line on failure. A null line gives no arguments
  // at all, while an empty line gives one empty argument.
  for (const auto& c : cases) EXPECT_EQ(Kernel_SplitCommandLine(c.line), c.expected) << c.line;
  EXPECT_TRUE(Kernel_SplitCommandLine(nullptr).empty());
}

TEST(ProcessFind, ByFileNameInTheProgramFolderOnly) {
  // Each of these names resolves to the program folder's copy: any folder given is ignored, and
  // case and a .EXE suffix do not matter.
  std::string child = Kernel_ProgramFolder() + "/kerneltest-child";
  EXPECT_EQ(Kernel_FindProgram("KERNELTEST-CHILD.EXE"), child);
  EXPECT_EQ(Kernel_FindProgram("kerneltest-child"), child);
  EXPECT_EQ(Kernel_FindProgram("Z:\\elsewhere\\KernelTest-Child.exe"), child);
  EXPECT_EQ(Kernel_FindProgram("/usr/bin/kerneltest-child"), child);
  // An unknown name, a path ending in a separator, .., an empty name and a native program outside
  // the folder each return an empty string and set ERROR_FILE_NOT_FOUND.
  for (const char* missing : {"NOSUCHPROGRAM.EXE", "C:\\BIN\\", "..", "", "/bin/sh"}) {
    SetLastError(0);
    EXPECT_EQ(Kernel_FindProgram(missing), "") << missing;
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << missing;
  }
}

TEST_F(ProcessIntegration, SpawnPassesTheVectorExactlyAndReturnsSignedCodes) {
  // The arguments reach the child exactly, spaces, quotes, trailing backslash and empty string
  // included, and the last one, 7, becomes the exit code.
  intptr_t code = crt_spawnl(CRT_P_WAIT, "KERNELTEST-CHILD.EXE", "KERNELTEST-CHILD.EXE", "a b", "say \"hi\"",
                             "C:\\TMP\\", "表", "", "7", nullptr);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(childLines(), (Args{"KERNELTEST-CHILD.EXE", "a b", "say \"hi\"", "C:\\TMP\\", "\x95\x5C", "", "7"}));

  const char* const argv[] = {"x", "-1", nullptr};
  // The folder in the program path is ignored, and argv[0] need not name the program: it arrives
  // as x.
  EXPECT_EQ(crt_spawnv(CRT_P_WAIT, "C:\\ANY\\KERNELTEST-CHILD.EXE", argv), -1);
  EXPECT_EQ(childLines(), (Args{"x", "-1"}));
  EXPECT_EQ(crt_spawnl(CRT_P_WAIT, "kerneltest-child", "x", "-104", nullptr), -104);
  // The code comes back signed from its low byte: -104 leaves the child as status 152 and is read
  // back as -104, while 255 reads as -1.
  EXPECT_EQ(crt_spawnl(CRT_P_WAIT, "kerneltest-child", "x", "255", nullptr), -1);
}

TEST_F(ProcessIntegration, MissingProgramGivesMinusOneAndError2) {
  SetLastError(0);
  // A missing program gives -1 in both the wait and nowait modes, and CreateProcess fails with the
  // same ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(crt_spawnl(CRT_P_WAIT, "NOSUCH.EXE", "NOSUCH.EXE", nullptr), -1);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(crt_spawnl(CRT_P_NOWAIT, "NOSUCH.EXE", "NOSUCH.EXE", nullptr), -1);
  char line[] = "NOSUCH.EXE a";
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProcessIntegration, HandleFollowsTheChild) {
  // With CRT_P_NOWAIT the result is a process handle, not an exit code. The child sleeps 300 ms
  // and then exits with 5.
  intptr_t h = crt_spawnl(CRT_P_NOWAIT, "KERNELTEST-CHILD.EXE", "c", "--sleep", "300", "5", nullptr);
  ASSERT_GT(h, 0);
  HANDLE process = static_cast<HANDLE>(h);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  // GetExitCodeProcess reports STILL_ACTIVE while the child runs, and 5 only once it has ended.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_FALSE(TerminateProcess(process, 1));                  // already ended
  EXPECT_TRUE(CloseHandle(process));

  h = crt_spawnl(CRT_P_NOWAIT, "KERNELTEST-CHILD.EXE", "c", "-3", nullptr);
  int cwait_code = 0;
  // crt_cwait returns the handle it waited on and stores the signed code, which is -3 here.
  EXPECT_EQ(crt_cwait(&cwait_code, h, 0), h);
  EXPECT_EQ(cwait_code, -3);
  EXPECT_EQ(crt_cwait(&cwait_code, h, 0), -1);  // _cwait closed it
}

TEST_F(ProcessIntegration, TerminateAndSignalCodes) {
  HANDLE process = static_cast<HANDLE>(
      crt_spawnl(CRT_P_NOWAIT, "KERNELTEST-CHILD.EXE", "c", "--sleep", "20000", nullptr));
  ASSERT_NE(process, 0u);
  // Ending the child through its spawn handle gives exactly the code asked for, so
  // GetExitCodeProcess reads 42.
  EXPECT_TRUE(TerminateProcess(process, 42));
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(process);

  char line[] = "KERNELTEST-CHILD.EXE --sleep 20000";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  ::kill(static_cast<pid_t>(info.dwProcessId), SIGTERM);
  // The thread handle from CreateProcess is also signalled when the process ends, so waiting on it
  // is enough.
  EXPECT_EQ(WaitForSingleObject(info.hThread, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  // A process ended by a signal reports 0xC0000000 plus the signal number: SIGTERM, which is 15 on
  // Linux, gives 0xC000000F.
  EXPECT_EQ(code, 0xC0000000u + SIGTERM);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
}

TEST_F(ProcessIntegration, CreateProcessSplitsTheCommandLine) {
  struct Case {
    const char* line;
    Args expected;
  } cases[] = {
      {"KERNELTEST-CHILD.EXE a b", {"KERNELTEST-CHILD.EXE", "a", "b"}},
      {"\"C:\\Program Files\\KERNELTEST-CHILD.EXE\" \"say \\\"hi\\\"\"",
       {"C:\\Program Files\\KERNELTEST-CHILD.EXE", "say \"hi\""}},
      {"kerneltest-child \"C:\\TMP\\\\\" a\\\\\\\"b \"\" \"表\"", {"kerneltest-child", "C:\\TMP\\", "a\\\"b", "", "表"}},
  };
  for (const auto& c : cases) {
    // CreateProcess takes a writable buffer, so each case's literal is first copied into a string.
    std::string line = c.line;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info))
        << c.line;
    // Waiting for the child to end before childLines makes sure its output file is complete.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(childLines(), c.expected) << c.line;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }

  // An application name picks the program; the command line is still argv.
  char line[] = "anything x";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcess("C:\\X\\KERNELTEST-CHILD.EXE", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            nullptr, &info));
  WaitForSingleObject(info.hProcess, INFINITE);
  EXPECT_EQ(childLines(), (Args{"anything", "x"}));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
}

TEST_F(ProcessIntegration, WorkingFolderDetachedStreamsAndDescriptors) {
  // Working folder (a native text maps to itself) and only 0..2 inherited,
  // even a descriptor opened without close-on-exec.
  int leaked = ::dup(0);
  // dup returns the lowest free descriptor, which is at least 3 while 0..2 are open, and it leaves
  // close-on-exec unset. This is the descriptor the --fds child must not inherit.
  ASSERT_GE(leaked, 3);
  // The last argument is the detached flag, as the loop below shows. dir_ is a native path, so it
  // comes back unchanged as the child's working folder.
  HANDLE process = Kernel_StartProcess("KERNELTEST-CHILD.EXE", {"c", "--cwd"}, dir_.c_str(), false);
  ASSERT_NE(process, 0u);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  EXPECT_EQ(childLines(), (Args{"c", "--cwd", "cwd=" + dir_}));
  process = Kernel_StartProcess("KERNELTEST-CHILD.EXE", {"c", "--fds"}, nullptr, false);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  ::close(leaked);
  // The --fds child's file holds only its two arguments and no extra line.
  EXPECT_EQ(childLines(), (Args{"c", "--fds"}));

  // Detached: standard output goes to /dev/null, not to our stdout.
  unsetenv("KERNELTEST_OUT");
  std::string captured = dir_ + "/stdout.txt";
  // stdout is flushed before descriptor 1 is redirected, so nothing buffered earlier lands in the
  // capture file.
  fflush(stdout);
  // The saved copy of descriptor 1 puts the test's real output back afterwards.
  int saved = ::dup(1);
  FILE* f = std::fopen(captured.c_str(), "wb");
  ASSERT_TRUE(f);
  ::dup2(fileno(f), 1);
  for (bool detached : {true, false}) {
    // With KERNELTEST_OUT unset, the child prints its argument in brackets to standard output, and
    // only the attached run should reach the capture file.
    process = Kernel_StartProcess("KERNELTEST-CHILD.EXE", {detached ? "detached" : "attached"}, nullptr, detached);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  // A new console is none here: the child's output goes nowhere either.
  char console_line[] = "KERNELTEST-CHILD.EXE console";
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcess(nullptr, console_line, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                            &startup, &info));
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  ::dup2(saved, 1);
  ::close(saved);
  std::fclose(f);
  std::ifstream in(captured);
  std::stringstream text;
  text << in.rdbuf();
  // Only the attached child's line reached descriptor 1; the detached and new-console children's
  // output went elsewhere.
  EXPECT_EQ(text.str(), "[attached]\n");
  ::unlink(captured.c_str());

  SetLastError(0);
  // A working folder that does not exist makes the start return a null handle and set some nonzero
  // error.
  EXPECT_EQ(Kernel_StartProcess("KERNELTEST-CHILD.EXE", {"c"}, (dir_ + "/missing").c_str(), false), 0u);
  EXPECT_NE(GetLastError(), 0u);
}

// A suite program is told its starter (it may have ended before the child
// loaded), in place of a name this process inherited; another program is
// told none, as what it starts would take the name for its own parent's.
TEST_F(ProcessIntegration, ASuiteProgramIsToldItsStarterAndAnotherProgramIsNot) {
  // A starter pid already in our environment must be replaced for the suite child, not passed on
  // to it.
  setenv(kKernelStarterVariable, "1234567", 1);
  HANDLE process = Kernel_StartProcess("KERNELTEST-CHILD.EXE", {"c", "--sleep", "20000"}, nullptr, false);
  ASSERT_NE(process, 0u);
  // A child still being loaded shows no environment yet.
  const std::string environ_path = "/proc/" + std::to_string(GetProcessId(process)) + "/environ";
  std::string environment;
  // The check polls for up to 10 seconds until the child's /proc environ reads as nonempty.
  EXPECT_TRUE(testwait::Until(
      [&] {
        std::ifstream in(environ_path, std::ios::binary);
        environment.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !environment.empty();
      },
      10000));
  std::vector<std::string> named;
  std::istringstream entries(environment);
  // Entries are separated by NUL bytes. rfind at position 0 tests for the NAME= prefix, so a
  // variable whose name merely starts with the same text does not match.
  for (std::string entry; std::getline(entries, entry, '\0');)
    if (entry.rfind(std::string(kKernelStarterVariable) + "=", 0) == 0) named.push_back(entry);
  TerminateProcess(process, 1);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  // Exactly one entry must remain, naming this process's pid in place of the inherited 1234567.
  EXPECT_EQ(named, (Args{std::string(kKernelStarterVariable) + "=" + std::to_string(getpid())}));

  const std::string listed = dir_ + "/env.txt";
  // The starter variable is unset only after this start, so it is still set in our environment
  // when the native program starts, and must be absent from env's own list.
  process = Kernel_StartNativeProgram("/usr/bin/env", {"env"}, listed);
  unsetenv(kKernelStarterVariable);
  ASSERT_NE(process, 0u);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  std::ifstream text(listed, std::ios::binary);
  std::stringstream all;
  all << text.rdbuf();
  // Finding KERNELTEST_OUT shows that env wrote its whole environment, so the starter name's
  // absence means something.
  EXPECT_NE(all.str().find("KERNELTEST_OUT="), std::string::npos);
  EXPECT_EQ(all.str().find(kKernelStarterVariable), std::string::npos) << all.str();
  ::unlink(listed.c_str());
}

// A file held while a process runs has a holder until that process ends,
// however it ends (here by SIGKILL); a missing file has none.
TEST_F(ProcessIntegration, AFileHeldWhileRunningIsFreeOnceItsHolderIsKilled) {
  const std::string held = dir_ + "/held.PM";
  // A missing file has no holder, and neither does an existing file that nothing holds.
  EXPECT_TRUE(Kernel_AwaitNoHolder(held.c_str(), 0));
  std::ofstream(held) << "x";
  EXPECT_TRUE(Kernel_AwaitNoHolder(held.c_str(), 0));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The holder is a fork rather than a started program, so the test can kill it with SIGKILL and
  // no cleanup of its own runs.
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The child reports through the pipe whether the hold took, then pauses so that it keeps
    // running until it is killed.
    const char told = Kernel_HoldWhileRunning(held.c_str()) ? 'y' : 'n';
    (void)!::write(ready[1], &told, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char told = 0;
  // Blocking on this read waits until the hold is in place before the test checks for a holder.
  EXPECT_EQ(::read(ready[0], &told, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(told, 'y');
  // While the holder lives, the wait gives up after its timeout of 60 and returns false.
  EXPECT_FALSE(Kernel_AwaitNoHolder(held.c_str(), 60));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // After waitpid the holder is gone, so the file has no holder at once.
  EXPECT_TRUE(Kernel_AwaitNoHolder(held.c_str(), 0));
  ::unlink(held.c_str());
}

TEST_F(ProcessIntegration, ClosedHandlesLeaveNoZombie) {
  // Both a child that exits at once and one that outlives the handle closes must leave the process
  // table within 10 seconds after both of their handles are closed.
  for (const char* sleep_ms : {"0", "200"}) {
    std::string line = std::string("KERNELTEST-CHILD.EXE --sleep ") + sleep_ms;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                              nullptr, &info));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_TRUE(reapedWithin(static_cast<pid_t>(info.dwProcessId), 10000)) << sleep_ms;
  }
}

namespace {

// Runs the test child as a shell would (UTF-8 arguments, no mark of the
// kernel); its standard error lands in *err.
int runFromShell(const std::vector<std::string>& args, const std::string& err_file, std::string* err) {
  // The path comes from Kernel_FindProgram, but the spawn bypasses the layer, so the child gets
  // raw UTF-8 arguments and no mark of the kernel.
  std::string path = Kernel_FindProgram("kerneltest-child");
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptor 2 is opened on err_file, truncated, so its standard error is captured
  // on its own.
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // -1 stands for a failed spawn or a child that did not exit normally; real codes from
  // WEXITSTATUS run from 0 to 255.
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  std::ifstream in(err_file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  *err = text.str();
  ::unlink(err_file.c_str());
  return WEXITSTATUS(status);
}

TEST_F(ProcessIntegration, ShellArgumentsWithoutACp932FormAreRefusedByName) {
  // Written as bytes: the sources' literals are CP932, and "é" has no such form.
  const std::string cafe = "caf\xC3\xA9-root";
  struct Case {
    std::string argument, says;
  } cases[] = {
      {cafe, "'" + cafe + "' has a character with no Shift_JIS (CP932) form"},
      {"caf\xE9", "'caf\\xE9' is not UTF-8 text"},
  };
  // Each refused argument makes the child exit with 2 and name the argument in its message, and it
  // never creates the output file.
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(runFromShell({"kerneltest-child", "ok", c.argument, "0"}, dir_ + "/err.txt", &err), 2);
    EXPECT_NE(err.find("kerneltest-child: the argument " + c.says), std::string::npos) << err;
    // It stopped before doing anything with its arguments.
    EXPECT_NE(::access(out_.c_str(), F_OK), 0);
  }
  // Text that has a CP932 form arrives as CP932 ("表" ends in 0x5C).
  std::string err;
  // An argument with a CP932 form is accepted with exit code 0 and no message, and the child
  // records it as CP932 bytes.
  EXPECT_EQ(runFromShell({"kerneltest-child", "\xE8\xA1\xA8", "0"}, dir_ + "/err.txt", &err), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(childLines(), (Args{"kerneltest-child", "\x95\x5C", "0"}));
}

}  // namespace

// Processes. A program is found by its file name in the program folder
// (Kernel_ProgramFolder), whatever folder the text names: ".EXE" dropped and
// the name lower-cased ("DRVVK.EXE" → drvvk), the exact name tried first.
// Never through a shell: arguments reach the child as a vector, exactly.
// Children get CP932 arguments and the environment mark of text.h.
//
// Exit codes read back as a signed byte (255 → -1), so the suite's negative
// codes survive; a child killed by a signal reads 0xC0000000 + the signal.
// Children whose handles are all closed are reaped (no zombies).
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/win_types.h"

constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;

// CREATE_NEW_CONSOLE: there is no console to give, so the child runs as
// with DETACHED_PROCESS (standard streams on /dev/null).
// STARTUPINFO's show flags are accepted and ignored: a child's windows
// decide for themselves.
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
struct STARTUPINFO {
  DWORD cb;
  DWORD reserved[10];
  DWORD dwFlags;
  WORD wShowWindow;
  WORD reserved_word;
  DWORD reserved_tail[4];
};
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // a handle that waits like the process (no thread object of the child)
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// application may be null: then the program is the command line's first
// word. The command line is split by the Microsoft C run-time rules.
BOOL CreateProcess(LPCSTR application, LPSTR command_line, void* process_security,
                   void* thread_security, BOOL inherit_handles, DWORD flags, void* environment,
                   LPCSTR current_directory, STARTUPINFO* startup, PROCESS_INFORMATION* info);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code);

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;
// A waitable handle of any process of the user (not only our children):
// the wait ends when it exits. SYNCHRONIZE, the query rights, PROCESS_VM_READ,
// PROCESS_TERMINATE and PROCESS_ALL_ACCESS are granted; any other right
// gives ERROR_ACCESS_DENIED, an unknown pid ERROR_INVALID_PARAMETER.
// GetExitCodeProcess does not answer for it (the process is not our child).
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD process_id);
// The process id of a process handle (CreateProcess or OpenProcess), 0 with
// ERROR_INVALID_HANDLE for other handles.
DWORD GetProcessId(HANDLE process);
// Kills a child, or a process opened with PROCESS_TERMINATE (SIGKILL through
// its pidfd, so a pid used again is never hit). Such a process reports its
// own end, not exit_code. ERROR_ACCESS_DENIED once it has ended or without
// the right.
BOOL TerminateProcess(HANDLE process, UINT exit_code);
// Asks a child or a process opened with PROCESS_TERMINATE to end (SIGTERM):
// the suite's programs shut down in order on it. False with the last error
// as TerminateProcess.
bool Kernel_RequestEnd(HANDLE process);
DWORD GetCurrentProcessId();
// The signal that ended a child, from its exit code: 0 when it exited.
int Kernel_ExitSignal(DWORD exit_code);
// True once the process that started this one has ended: this process then
// belongs to the init process (or a subreaper). A starter that ended before
// this program had loaded counts too, when it started it through this layer
// (it names itself to the child). A program that works for a
// parent that waits on it (a driver for its spooler) gives its work up
// then, as nobody is left to take its end.
bool Kernel_ParentEnded();
// The environment variable in which a starter names itself (its pid) to a
// suite program it starts; the child takes it out as it loads.
inline constexpr const char* kKernelStarterVariable = "VEK_STARTER";
// Marks the file (a Windows path) as in use by this process until it ends,
// however it ends (a shared lock the kernel drops with the process). False
// when the file cannot be opened or locked.
bool Kernel_HoldWhileRunning(const char* path);
// True once no process holds the file (a missing file has no holder):
// waits up to `milliseconds` for the holders to end.
bool Kernel_AwaitNoHolder(const char* path, int milliseconds);
// Makes the kernel kill this process (SIGKILL) when the thread that started
// it ends, for a helper whose work means nothing once its starter has gone
// (a cutter writing into its starter's work folder). False when the starter
// had already ended before this was asked: the caller ends at once.
bool Kernel_EndWithParent();
// The start time of a running process as the kernel counts it (field 22 of
// /proc/<pid>/stat): with the pid it names one process, even after the pid
// is used again. 0 when no such process runs (a zombie has ended).
unsigned long long Kernel_ProcessStartTime(DWORD pid);
// The state letter of a process (field 3 of /proc/<pid>/stat: R, S, Z...);
// 0 when it cannot be read (no such process).
char Kernel_ProcessState(DWORD pid);
// Kills the process and every process it started, and theirs, when the pid
// still names the process that started at `start`.
void Kernel_KillProcessTree(DWORD pid, unsigned long long start);
[[noreturn]] void ExitProcess(UINT code);

// Process enumeration, the exports of the kernel's built-in "PSAPI.DLL".
// The ids of the user's own processes (read from /proc), as many as fit in
// `bytes`; *needed gets the bytes written. A full buffer may mean more.
BOOL EnumProcesses(DWORD* process_ids, DWORD bytes, DWORD* needed);
// The Windows path of a process's program (/proc/<pid>/exe; a program file
// replaced since its start still names its path). `module` must be 0 (the
// program). Cut to size - 1 bytes on a character boundary; the bytes copied,
// 0 with the last error on failure. An opened handle needs a query right.
DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR file_name, DWORD size);
// The run directory a process of this user uses, from the environment it
// was started with (VEK_RUNDIR, else $XDG_RUNTIME_DIR/vek, else
// /tmp/vek-<uid>, as Kernel_RunDirPath derives ours); empty when its
// environment cannot be read (another user's, ended, or still being loaded
// by a start that has just returned). Programs that end
// others compare it with Kernel_RunDirPath(), so another root's or test's
// processes survive.
std::string Kernel_ProcessRunDir(DWORD pid);

// The Microsoft C run-time split of a command line into arguments.
std::vector<std::string> Kernel_SplitCommandLine(const char* command_line);

// The native path of a suite program named by a Windows text, or empty with
// ERROR_FILE_NOT_FOUND.
std::string Kernel_FindProgram(const char* program);

// Ends the program (exit 2) with a message naming a shell argument that has
// no CP932 form (or is not UTF-8): a substitute would name something else,
// such as a folder made under a garbled name. Kernel_InitProcess calls it.
[[noreturn]] void Kernel_RefuseArgument(const char* program_path, const char* argument);

// Starts a program with an argument vector (argv[0] included). Returns a
// process handle, or 0 with the last error set. working_folder is a Windows
// text or null; detached gives /dev/null as standard streams.
HANDLE Kernel_StartProcess(const char* program, const std::vector<std::string>& argv,
                           const char* working_folder, bool detached);

// Starts a system program outside the program folder (a converter's office
// suite, the PDF tools) by its absolute native path, with a native argv
// (argv[0] included) passed exactly; standard input and error go to
// /dev/null, standard output to `output_path` (native) when given. A
// relative path or one that is not executable gives 0 with
// ERROR_FILE_NOT_FOUND.
HANDLE Kernel_StartNativeProgram(const std::string& native_path, const std::vector<std::string>& argv,
                                 const std::string& output_path = std::string());

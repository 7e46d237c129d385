/*
 * Runs and opens the suite's outside programs for the launcher's buttons. VekEnv_RunWait starts a
 * hidden process and blocks until it ends. VekEnv_ShellOpen looks the program up first and warns
 * instead of opening when it is not found. The clean-up sends its program's output to a report
 * file, reads that file back, deletes it, and builds the operator's message from the exit code and
 * that text. The forced restart waits for the stop program to finish before it opens the two
 * programs it restarts.
 */
#include "envutil/env_actions.h"

#include <cstdio>
#include <string>

#include "maker/settings/settings.h"
#include "maker/sxfcolor/sxf_color_dialog.h"
#include "platform/kernel/config.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/user/msgbox.h"
#include "platform/user/shell.h"

namespace {

// "<folder>\<name>", the backslash only between a folder and the name.
std::string joined(const char* folder, const char* name) {
  // An empty folder gives the bare name: joined("", "a.exe") is "a.exe", while joined("D:\\x",
  // "a.exe") is "D:\\x\\a.exe".
  std::string path = folder;
  if (!path.empty()) path += '\\';
  return path + name;
}

}  // namespace

DWORD VekEnv_RunWait(const char* command_line, const char* folder) {
  // CreateProcess takes a writable command line, so a copy is passed, and a null line becomes an
  // empty one.
  std::string line = command_line ? command_line : "";
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  // An empty folder is passed as null, so the child starts in the caller's current directory.
  if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                     folder && *folder ? folder : nullptr, &startup, &info))
    return GetLastError();
  DWORD code = 0;
  // The exit code is read only after the wait reports that the process ended; a failed wait or
  // read puts the last error in its place, and both handles are closed either way.
  if (WaitForSingleObject(info.hProcess, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(info.hProcess, &code))
    code = GetLastError();
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code;
}

int VekEnv_ShellOpen(const char* file, const char* parameters, const char* folder) {
  if (!file || !*file) return 0;
  // The same lookup ShellExecute starts it by.
  if (Kernel_FindProgram(file).empty()) {
    Beep(300, 100);
    MessageBoxA(0, "これはインストールしていないので起動できません。", "警告", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  HINSTANCE opened = ShellExecuteA(0, "open", file, parameters && *parameters ? parameters : nullptr, folder, SW_SHOW);
  // ShellExecute reports success with a value above 32.
  return opened > 32 ? 1 : 0;
}

std::string VekEnv_CleanUp() {
  char folder[MAX_PATH] = "";
  VekIni_GetVekDir(folder);
  // The program path is quoted so that a folder with spaces stays one word when the line is split.
  const std::string command = "\"" + std::string(folder) + "\\VEKCLEAN.EXE\"";
  // Its lines in Japanese (one a folder: cleaned, or kept and why) are
  // caught in a file of the run directory, for the operator to read what was
  // done.
  const std::string program = Kernel_FindProgram(Kernel_SplitCommandLine(command.c_str()).front().c_str());
  if (program.empty()) return "VEKCLEAN.EXE が見つかりません。";
  char name[64];
  // The process id in the report's name keeps two launchers running at once from sharing one file.
  std::snprintf(name, sizeof name, "/vekenv-clean-%lu.txt", static_cast<unsigned long>(GetCurrentProcessId()));
  const std::string report = Kernel_RunDirPath() + name;
  HANDLE process = Kernel_StartNativeProgram(program, {program, "--japanese"}, report);
  if (!process) return "VEKCLEAN.EXE を起動できません。";
  DWORD code = 0;
  // When the wait or the exit-code read fails, ended is false, and the message then says something
  // could not be removed even if code is 0.
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
  CloseHandle(process);
  std::string lines;
  if (FILE* in = crt_fopen(report.c_str(), "rb")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) lines.append(buffer, n);
    std::fclose(in);
  }
  // The report is deleted whether or not it could be read.
  crt_remove(report.c_str());
  std::string text = ended && code == 0 ? "一時作成ファイルのごみ掃除を行ないました。"
                                        : "一時作成ファイルのごみ掃除で消せないものがありました。";
  text += "\n\n";
  // When the conversion to CP932 fails, the program's raw bytes are shown instead.
  text += Kernel_Utf8ToCp932(lines).value_or(lines);
  return text;
}

void VekEnv_ForceRestart(HWND form) {
  if (MessageBoxA(form, "「強制終了・再起動」を実行してもいいですか。", "実行確認", MB_OKCANCEL | MB_ICONINFORMATION) !=
      IDOK)
    return;
  char suite[MAX_PATH] = "";
  char programs[MAX_PATH] = "";
  VekIni_GetVekDir(suite);
  VekIni_GetQuzprogsDir2(programs);
  const std::string argument = "\"" + joined(suite, "vektgt.ctl") + "\" /NOUI";
  const std::string command = "\"" + joined(programs, "STOPALL.exe") + "\" " + argument;
  // Its result is not checked: the two programs below are opened whatever the stop program
  // returned.
  VekEnv_RunWait(command.c_str(), programs);
  char file[MAX_PATH * 2];
  std::snprintf(file, sizeof file, "%s\\PORTCTL.exe", suite);
  VekEnv_ShellOpen(file, "", suite);
  std::snprintf(file, sizeof file, "%s\\vekstate.exe", suite);
  VekEnv_ShellOpen(file, "", suite);
}

void VekEnv_ColorSettings(HWND form) { R2iruRad_ColorChg_forSXF(form); }

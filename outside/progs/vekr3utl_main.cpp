// vekr3utl: the cabinet registration utility's stand-in. The settings tools
// start it with four numbers, "/Hp:<window>", "/Ho:<number>" and, with a
// sheet, "/P:<print condition file>" and "/NP:<name>". It keeps a copy of
// the print condition as R3UTL\<n>.PS in the sheet cabinet (n the next free
// number) and a UTF-8 line per run in R3UTL.LOG there, so tests and review
// runs see what a tool handed over.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "toolframe/printsheet/print_condition.h"

namespace {

// Usage and exit codes; the two environment variables change the end of every run that passes the
// argument checks.
const KernelProgram kProgram = {
    "vekr3utl",
    "usage: vekr3utl FIRST SECOND THIRD FOURTH /Hp:WINDOW /Ho:NUMBER [/P:SHEETFILE [/NP:NAME]]\n"
    "  Registers the print condition in SHEETFILE (2048 bytes) in the sheet cabinet: a copy as\n"
    "  R3UTL\\<n>.PS and a line in R3UTL.LOG there.\n"
    "  VEK_R3UTL_WAIT_MS delays the end; VEK_STANDIN_EXIT sets the exit code.\n"
    "  Exit codes: 0 registered, 1 a file that cannot be read or written, 2 a wrong argument.\n"};

// Digits only, with one leading minus when allow_sign is set; an empty text or a lone "-" fails.
bool IsNumber(const char* text, bool allow_sign) {
  if (allow_sign && *text == '-') ++text;
  if (!*text) return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

std::string Utf8(const std::string& cp932) { return Kernel_Cp932ToUtf8(cp932).value_or(cp932); }

// Every exit after the argument checks goes through here. It sleeps VEK_R3UTL_WAIT_MS milliseconds
// when set, and VEK_STANDIN_EXIT, when set, replaces the real exit code.
int Finish(int code) {
  if (const char* wait = getenv("VEK_R3UTL_WAIT_MS")) usleep(static_cast<useconds_t>(atol(wait)) * 1000);
  if (const char* exit_code = getenv("VEK_STANDIN_EXIT")) return atoi(exit_code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kProgram, option);
  // Six fixed arguments plus at most /P: and /NP:, so argc is 7 to 9.
  if (argc < 7 || argc > 9) return Kernel_UsageError(kProgram, argc < 7 ? "too few arguments" : "too many arguments");
  // The first three numbers may be negative, the fourth may not.
  for (int i = 1; i <= 4; ++i)
    if (!IsNumber(argv[i], i < 4)) return Kernel_BadArgument(kProgram, argv[i]);
  if (std::strncmp(argv[5], "/Hp:", 4) != 0 || !IsNumber(argv[5] + 4, false)) return Kernel_BadArgument(kProgram, argv[5]);
  if (std::strncmp(argv[6], "/Ho:", 4) != 0 || !IsNumber(argv[6] + 4, false)) return Kernel_BadArgument(kProgram, argv[6]);
  const char* sheet_file = nullptr;
  const char* name = nullptr;
  // /P: may appear once; /NP: only after it and only once; any other order or repetition is a bad
  // argument.
  for (int i = 7; i < argc; ++i) {
    if (std::strncmp(argv[i], "/P:", 3) == 0 && !sheet_file && !name) sheet_file = argv[i] + 3;
    else if (std::strncmp(argv[i], "/NP:", 4) == 0 && sheet_file && !name) name = argv[i] + 4;
    else return Kernel_BadArgument(kProgram, argv[i]);
  }

  char cabinet[MAX_PATH] = "";
  VekIni_GetTolvanCabinetDir(2, cabinet);
  const std::string folder = std::string(cabinet) + "\\R3UTL";
  // The result is not checked; a folder that already exists is fine.
  CreateDirectory(folder.c_str(), nullptr);
  std::string line;
  // The log line starts with every argument, converted from CP932 to UTF-8 and joined by spaces.
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + Utf8(argv[i]);
  if (sheet_file) {
    VekPrintCondition sheet{};
    HANDLE in = CreateFile(sheet_file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (in == INVALID_HANDLE_VALUE) return Finish(Kernel_PrintPathError("vekr3utl", "open", sheet_file, GetLastError()));
    DWORD got = 0;
    // The condition counts only when a full sizeof sheet bytes is read; a shorter file fails,
    // while a longer one is read for its first part only.
    const bool whole = ReadFile(in, &sheet, sizeof sheet, &got, nullptr) && got == sizeof sheet;
    CloseHandle(in);
    if (!whole) return Finish(Kernel_PrintError("vekr3utl", Utf8(sheet_file) + ": not a print condition of 2048 bytes"));
    std::string copy;
    // Finds the first free number: with 1.PS and 2.PS present, the copy is 3.PS.
    for (int n = 1;; ++n) {
      copy = folder + "\\" + std::to_string(n) + ".PS";
      if (GetFileAttributes(copy.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    }
    // CREATE_NEW fails rather than overwrite a file that appeared after the search.
    HANDLE out = CreateFile(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    DWORD written = 0;
    const bool ok = out != INVALID_HANDLE_VALUE && WriteFile(out, &sheet, sizeof sheet, &written, nullptr) &&
                    written == sizeof sheet;
    // The error is taken before CloseHandle, which could change the last error.
    const DWORD error = ok ? 0 : GetLastError();
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (!ok) return Finish(Kernel_PrintPathError("vekr3utl", "write", copy.c_str(), error));
    char fields[96];
    // The sheet's name is cut at its first NUL, or at the field's end when it has none.
    std::snprintf(fields, sizeof fields, " | machine %ld | sheet ", static_cast<long>(sheet.machine_id));
    line += fields + Utf8(std::string(sheet.name, strnlen(sheet.name, sizeof sheet.name))) + " | " +
            Utf8(copy.substr(Path_NameStart(copy)));
  }
  const std::string log = std::string(cabinet) + "\\R3UTL.LOG";
  // Opened for appending, so each run adds one line to the log.
  FILE* f = crt_fopen(log.c_str(), "ab");
  bool logged = f && std::fprintf(f, "%s\n", line.c_str()) >= 0;
  // A failed close also counts as a failed write, even when fprintf succeeded.
  logged = f && std::fclose(f) == 0 && logged;
  if (!logged) return Finish(Kernel_PrintWriteError("vekr3utl", log.c_str(), errno));
  return Finish(0);
}

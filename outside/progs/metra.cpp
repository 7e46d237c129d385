// VEKMETRA: one file sent to a machine's spooler as a sheet of its own, as
// vekthrow sends drawings.
#include <strings.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

#include "toolframe/path_base_name.h"
#include "outside/progs/progs.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/deadline.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_usage.h"
#include "spooler/transfer/throw_remote.h"
#include "spooler/transfer/throw_sheet.h"
#include "spooler/machine/machine.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "toolframe/printsheet/sheet_job.h"
#include "toolframe/printsheet/sheet_path.h"

namespace {

// Maps a file-kind word of the parameter file to a sheet kind number.
struct KindWord {
  const char* word;
  int kind;
};
// BMP and TIFF share kind 10. Only kind 1, DRAFT, is sent as a drawing; the others take their
// print settings from the machine's defaults for the kind.
constexpr KindWord kKinds[] = {{"DRAFT", 1}, {"K3S", 2}, {"TEXT", 4}, {"BMP", 10}, {"TIFF", 10}, {"FTF", 9}};

// Only trailing CR, LF and blanks are removed, so a line keeps its leading blanks and a path its
// inner ones.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Messages arrive as code page 932 text; the raw text is printed when conversion fails. The 0 is
// the callback's answer.
int PrintMessage(const char* text) {
  Kernel_PrintError("vekmetra", Kernel_CodePageToUtf8(932, text, nullptr).value_or(text));
  return 0;
}

}  // namespace

// Reads lines of the form "WORD rest". MID and CONTINUE take numbers of 0 or more, and exactly one
// kind line gives the file. For example, "MID 103" and "TIFF C:\a.tif" give mid 103, kind 10 and
// that path. why must be empty on entry, because failure is judged by it.
int Progs_ReadMetraParams(const char* param_path, MetraParams* out, std::string* why) {
  FILE* file = crt_fopen(param_path, "r");
  if (!file) {
    *why = "cannot read the parameter file " + Kernel_UserPath(param_path) + ": " + Kernel_ErrorText(GetLastError());
    return 0;
  }
  *out = MetraParams{};
  bool has_mid = false;
  char buffer[1024];
  int line_number = 0;
  // A line longer than the buffer is read in pieces, each counted and checked as a line of its
  // own.
  while (std::fgets(buffer, sizeof buffer, file)) {
    ++line_number;
    std::string line = Trimmed(buffer);
    if (line.empty()) continue;
    size_t space = line.find(" ");  // g++ 12 warns falsely of the character search here
    // With no blank, the whole line is the word and rest is empty.
    std::string word = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "MID" || word == "CONTINUE") {
      char* end = nullptr;
      long value = std::strtol(rest.c_str(), &end, 10);
      // "MID -1" or "MID 12a" stops reading here. "MID 0" passes, but leaves has_mid false, so the
      // file is refused at the end.
      if (rest.empty() || *end || value < 0) {
        *why = "line " + std::to_string(line_number) + ": " + word + " needs a number";
        break;
      }
      if (word == "MID") {
        out->mid = value;
        // A later MID line replaces an earlier one, including setting has_mid back to false with
        // 0.
        has_mid = value > 0;
      } else {
        out->continuous = value != 0;
      }
      continue;
    }
    const KindWord* kind = nullptr;
    // Words are matched case-sensitively, so "tiff" is no parameter line.
    for (const KindWord& k : kKinds)
      if (word == k.word) kind = &k;
    // A kind word with no path, or a second file line, ends the reading with an error.
    if (!kind || rest.empty() || !out->word.empty()) {
      *why = "line " + std::to_string(line_number) + " is no parameter line";
      break;
    }
    out->word = word;
    out->kind = kind->kind;
    out->path = rest;
  }
  std::fclose(file);
  if (!why->empty()) return 0;
  if (!has_mid) *why = "no machine id (MID) in the parameter file";
  else if (out->word.empty()) *why = "no file to send in the parameter file";
  return why->empty() ? 1 : 0;
}

int Progs_MetraSheet(const MetraParams& params, VekSheetRecord* record, std::string* why) {
  const char* path = params.path.c_str();
  // A drawing gets its sheet from VekThrow_DrawingSheet and its print settings from the drawing's
  // header; a failure of either returns 0 with why set.
  if (params.kind == 1) {
    if (!VekThrow_DrawingSheet(record, params.mid, path, "", 0, params.continuous, why)) return 0;
    if (VekPrn_MakeForDrawing(static_cast<int>(params.mid), path, &record->print) != 0) {
      *why = "the drawing's header cannot be read";
      return 0;
    }
  } else {
    // Other kinds start from a zeroed record, and the file must exist and not be a folder.
    std::memset(record, 0, sizeof *record);
    DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      *why = "the file does not exist";
      return 0;
    }
    std::string full;
    if (!VekSheet_DrawingPathFor(path, &full, why)) return 0;
    VekSheet_SetDrawingPath(record, full.c_str());
    // The print settings are the machine's defaults for the kind.
    VekPrn_QuzDefReadKind(static_cast<int>(params.mid), 0, params.kind, &record->print);
  }
  // The sheet name is the file's base name, cut to fit the record's field.
  char name[sizeof record->sheet_name];
  Path_BaseName(path, name, sizeof name);
  VekSheet_SetSheetName(record, name);
  // These are set last, so they override whatever the drawing or the defaults gave.
  record->print.machine_id = static_cast<int32_t>(params.mid);
  record->print.continuous = params.continuous ? 1 : 0;
  record->print.remote = 0;
  return 1;
}

int Progs_Metra(const char* param_path, int wait_ms, std::string* why) {
  MetraParams params;
  if (!Progs_ReadMetraParams(param_path, &params, why)) return kMetraBadFile;
  VekSheetJob job;
  // The sheet is filled in place, inside the job that is then sent.
  if (!Progs_MetraSheet(params, job.AddSheet(), why)) {
    *why = "cannot send " + Kernel_UserPath(params.path.c_str()) + ": " + *why;
    return kMetraBadFile;
  }
  const int mid = static_cast<int>(params.mid);
  // When no spooler serves, KZMMAIN is started and the pipe is polled every 200 ms until it serves
  // or wait_ms passes. If the start failed, the first check gives up at once.
  if (!Progs_SpoolerServes(mid)) {
    HANDLE process = Kernel_StartProcess("KZMMAIN.EXE", {"KZMMAIN.EXE", std::to_string(mid)}, nullptr, true);
    // The handle is not waited on; only the spooler's pipe decides success.
    if (process) CloseHandle(process);
    for (const KernelDeadline deadline(wait_ms); !Progs_SpoolerServes(mid);) {
      if (!process || deadline.Passed()) {
        *why = "no spooler serves machine " + std::to_string(mid);
        return kMetraNoSpooler;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The spooler started here outlives the submission: whoever sent the
    // file should know a spooler now runs in the background.
    std::printf("vekmetra: started the spooler of machine %d; it keeps running\n", mid);
    std::fflush(stdout);
  }
  // Messages and error boxes of the sending code go to stderr instead of the screen.
  VekTool_SetMsgRunner(PrintMessage);
  VekThrow_SetErrorBox([](HWND, const char* text) { PrintMessage(text); });
  char prefix[MAX_PATH] = "";
  // The prefix is left empty; a false answer means the spooler did not take the sheet.
  if (!ThrowRemote(0, prefix, job.First(), nullptr)) {
    *why = "machine " + std::to_string(mid) + "'s spooler did not take the sheet";
    return kMetraRefused;
  }
  return kMetraSent;
}

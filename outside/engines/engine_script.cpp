// The page-job tail the document and FTF engines share: a temporary script,
// a property file when none was given, the output program, and the files
// removed whatever happened.
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/programs.h"
#include "drawlib/whole_file.h"
#include "maker/settings/settings.h"
#include "outside/engines/engines.h"
#include "platform/kernel/files.h"
#include "spooler/state/vek_state.h"

int Engine_RunScript(const VekPrintCondition& sheet, const std::string& property_file, const VekDrvVariant& variant,
                     const char* engine, std::string* why, const EngineScriptWriter& write) {
  char folder[MAX_PATH] = {}, script[MAX_PATH] = {};
  // The script file is created empty by GetTempFileName; failing here is bad input, and no printer
  // has been chosen yet.
  if (!VekIni_GetTmpDir(0, folder) || !GetTempFileName(folder, "PJ", 0, script)) {
    *why = "no page script can be made in the temporary folder";
    return kEngineBadInput;
  }
  std::string ppt = property_file, own_ppt;
  // With no property file, the chosen printer's settings are written to a second temporary file,
  // which is recorded in own_ppt so it is removed at the end.
  if (ppt.empty()) {
    EnginePrintJob job;
    int code = kEngineNotPrinted;
    char made[MAX_PATH] = {};
    if (!Engine_ChoosePrinter(sheet, ppt, &job, &code, why)) {
      // The already-created script file is removed on every early return.
      DeleteFile(script);
      return code;
    }
    if (!GetTempFileName(folder, "PJ", 0, made) || !WholeFile_Write(made, job.devmode)) {
      DeleteFile(script);
      DeleteFile(made);
      *why = "no printer property file can be made in the temporary folder";
      return kEngineBadInput;
    }
    own_ppt = ppt = made;
  }
  bool stopped = false;
  // The begin and end calls bracket only the writer, so the stop flag is live while pages are
  // written.
  VekState_StopGetInit();  // the machine's stop flag is read before each page
  const int written = write(script, ppt.c_str(), &stopped);
  VekState_StopGetTerm();
  int result = kEnginePrinted;
  // A stop takes precedence over the writer's own result and prevents the output program from
  // running.
  if (stopped) {
    DbgPrt_Printf("%s: stopped before all pages were written\n", engine);
    *why = "stopped";
    result = kEngineNotPrinted;
  } else if (!written) {
    *why = "the page script " + std::string(script) + " cannot be written";
    result = kEngineNotPrinted;
  } else {
    // The variant's program is run with the script as its only argument; any nonzero exit code
    // means not printed.
    const intptr_t code = Exe_Spawn(0, variant.printer_program, variant.printer_program, script, nullptr);
    if (code != 0) {
      *why = std::string(variant.printer_program) + " ended with " + std::to_string(static_cast<long long>(code));
      result = kEngineNotPrinted;
    }
  }
  // Cleanup runs on every path past this point; a property file given by the caller is never
  // deleted.
  DeleteFile(script);
  if (!own_ppt.empty()) DeleteFile(own_ppt.c_str());
  return result;
}

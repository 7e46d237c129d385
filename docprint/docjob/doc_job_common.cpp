// The variants, the work folder, the stop flag, boxes and engine starts.
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "docprint/docjob/doc_job.h"
#include "docprint/docjob/doc_job_internal.h"
#include "driver/printout/pdf/pdf_temp_name.h"
#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "drawlib/programs.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"
#include "platform/user/msgbox.h"
#include "spooler/state/vek_state.h"

// The front end's variant: session 12001, work folder CALLVEK, no page title of its own (the
// caller's title is used), no metafile level (-1), SFC/P21 defaults required, and raster
// conditions moved onto the session machine.
const DocJobVariant kDocJobFrontEnd = {
    12001, "CALLVEK", "印刷", nullptr, "このドキュメントは印刷できません。", -1, false, true,
    "DRVVK.EXE", "PRNQDML.EXE", "DRVVKFTF.EXE", "TXTPRN.EXE"};
// The PDF maker's variant differs in session, folder, a fixed page title, metafile level 104,
// optional SFC/P21 defaults, print sheets read as they are, and its own engine names.
const DocJobVariant kDocJobPdfMaker = {
    12003, "MAKEPDF", "ＰＤＦ作成", "PDF作成", "印刷できないファイルが含まれています。", 104, true, false,
    "DRVVKT.EXE", "PRNQDMLT.EXE", "DRVVKFTT.EXE", "TXTPRNT.EXE"};

namespace {
// When set through DocJob_SetSpawnForTests, every engine start goes here instead of Exe_Spawn.
DocJobSpawnFn g_spawn = nullptr;
}

int DocJob_WorkDir(const DocJobVariant& v, char* out) {
  char tmp[MAX_PATH] = {};
  if (!VekIni_GetTmpDir(0, tmp)) return 0;
  std::string dir = tmp;
  if (!dir.empty() && !Path_EndsInSeparator(dir)) dir += '\\';
  dir += v.work_folder;
  // A folder path of MAX_PATH bytes or more would not fit out with its terminator, so it fails
  // before the copy.
  if (dir.size() >= MAX_PATH) return 0;
  // The creation result is ignored because the folder may already exist; the attribute check below
  // decides.
  CreateDirectory(dir.c_str(), nullptr);
  if (GetFileAttributes(dir.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  std::strcpy(out, dir.c_str());
  return 1;
}

int DocJob_TempName(const DocJobVariant& v, const char* extension, std::string* out) {
  char dir[MAX_PATH] = {};
  if (!DocJob_WorkDir(v, dir)) return 0;
  // The maker of names puts the dot itself: ".BMP" is asked for as "BMP".
  if (extension && *extension == '.') ++extension;
  char name[MAX_PATH] = {};
  // A nonzero result from the name maker is its failure; names it makes carry the "DJ" prefix.
  if (VekFile_MakeTempName(dir, "DJ", extension, name) != 0) return 0;
  *out = name;
  return 1;
}

bool DocJob_Stopped(const DocJobVariant& v) { return VekState_StopGet(v.session_id) != 0; }

void DocJob_Error(const DocJobVariant& v, const char* text) {
  DbgPrt_Printf("DocJob: %s\n", text);
  MessageBoxA(0, text, v.caption, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}

bool DocJob_SpawnStarted(long long result) {
  if (result == -1) return false;
  // Any other result is an exit code; one that maps to a signal means the engine was killed.
  return Kernel_ExitSignal(static_cast<DWORD>(result)) == 0;
}

void DocJob_SetSpawnForTests(DocJobSpawnFn spawn) { g_spawn = spawn; }

long long DocJob_Spawn(const char* program, const std::vector<std::string>& args) {
  if (g_spawn) return g_spawn(program, args);
  std::vector<const char*> argv{program};
  for (const std::string& a : args) argv.push_back(a.c_str());
  // argv holds the program first, so only one or two arguments pass through; any other count
  // returns -1, as if the engine could not start.
  switch (argv.size()) {
    case 2: return Exe_Spawn(0, program, argv[0], argv[1], nullptr);
    case 3: return Exe_Spawn(0, program, argv[0], argv[1], argv[2], nullptr);
    default: return -1;
  }
}

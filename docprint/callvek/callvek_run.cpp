// The front end's run: one instance, the session slot, the dialog and the
// job, then the clean-up in the order the engines expect.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "docprint/callvek/callvek.h"
#include "docprint/callvek/callvek_progress.h"
#include "docprint/common/proc_terminate.h"
#include "docprint/docjob/doc_job.h"
#include "driver/printout/prn_util.h"
#include "maker/resources/resources.h"
#include "maker/settings/settings.h"
#include "maker/stepfile/q3stpprt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/print/printer_dc.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/dos_delete.h"
#include "spooler/printobj/print_object.h"
#include "spooler/spinfo/spinfo.h"
#include "spooler/state/vek_state.h"
#include "toolframe/dbserve_end.h"

namespace {

const KernelProgram kCallVek{
    "callvek",
    "usage: callvek DOCUMENT [TITLE [PARENT-WINDOW-TITLE]]\n"
    "  prints DOCUMENT (a drawing, DXF, DWG, TUF, SFC, P21, a metafile, PDF, office\n"
    "  document, image, FTF or text) on a printer chosen in the print dialog\n"
    "  exit 10 without a document, 1 when it cannot be read or printed, its print engine's\n"
    "  failure included (a box and a line on standard error say why), 0 when printed, cancelled\n"
    "  or stopped\n"};

void infoBox(const char* text) { MessageBoxA(0, text, "印刷", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL); }

std::string workDir() {
  char tmp[MAX_PATH] = {};
  VekIni_GetTmpDir(0, tmp);
  std::string dir = tmp;
  if (!dir.empty() && !Path_EndsInSeparator(dir)) dir += '\\';
  return dir + "CALLVEK";
}

// The file name without folder and extension ("表" of "C:\\docs\\表.pdf": the
// trail byte 0x5C of 表 is no separator).
std::string titleOf(const char* document) {
  const PathParts parts = Path_Split(document);
  return parts.name.empty() ? parts.ext : parts.name;
}

// How long the job's manager may take to write its drawings and leave.
constexpr DWORD kManagerEndMs = 10000;

void endJobManager(int32_t before) {
  // A manager started during the job may serve another program too (a
  // division started meanwhile holds its drawings in it): it is asked, and
  // ends only when nobody else uses it, its drawings written.
  const DbServeEnd end = DbServe_EndUnused(before, kManagerEndMs);
  DbgPrt_Printf("CALLVEK: %s\n", DbServe_EndText(end));
}

}  // namespace

void CallVek_RegisterModules() {
  Prn_Register();  // printer information contexts for the printer's page size
  VekRes_Register();
  VekSpInfo_Register();
  VekStp_Register();
  CallVek_RegisterProgressDialog();
}

int CallVek_PrintDocument(const char* document, const char* title, const char* parent_title) {
  // The operator learns it before choosing a printer for nothing.
  if (const std::string why = Kernel_WhyUnreadable(document); !why.empty()) {
    const std::string path = Kernel_UserPath(document);
    Kernel_PrintError("callvek", "cannot open " + path + ": " + why);
    const std::string words = Kernel_WhyUnreadableWords(document);
    const std::string text = "ドキュメントを開けません。\n" + Kernel_Utf8ToCp932(path + "\n" + words).value_or(document);
    infoBox(text.c_str());
    return -1;
  }
  if (!DocJob_IsPrintable(document)) {
    DbgPrt_Printf("CALLVEK: not printable [%s]\n", document);
    Kernel_PrintError("callvek", Kernel_UserPath(document) + ": documents of this kind cannot be printed");
    infoBox((std::string("このドキュメントは印刷できません。\n") + document).c_str());
    return -1;
  }
  HWND parent = parent_title ? FindWindowA(nullptr, parent_title) : 0;
  const std::string own_title = title ? title : titleOf(document);
  PrintChoice block = DocJob_ChoiceFor(document);
  DEVMODEA* devmode = nullptr;
  if (!CallVek_PrintDialog(parent, "印刷", &devmode, &block)) return 0;
  HANDLE progress = CallVek_ProgressStart(parent);
  long long engine_exit = 0;
  if (!DocJob_Run(document, own_title.c_str(), devmode, &block, &engine_exit)) {
    std::free(devmode);
    return -1;  // the progress window stays until the program ends
  }
  CallVek_ProgressEnd(progress);
  std::free(devmode);
  // The engine and its printer stage show their failures in boxes of their
  // own; the front end does not report the document printed. A job the
  // operator stopped ends as a cancel does.
  if (engine_exit != 0 && !DocJob_Stopped(kDocJobFrontEnd)) {
    DbgPrt_Printf("CALLVEK: engine exit code %lld [%s]\n", engine_exit, document);
    Kernel_PrintError("callvek", Kernel_UserPath(document) + " was not printed: its print engine ended with exit code " +
                                     std::to_string(engine_exit));
    return -1;
  }
  return 1;
}

int CallVek_Main(int argc, char** argv) {
  if (argc >= 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kCallVek);
  if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0)
    return Kernel_UsageError(kCallVek, std::string("unknown option ") + argv[1]);
  if (argc < 2) {
    MessageBoxA(0, "パラメータ不足です。起動できません。\nCALLVEK [ドキュメントファイル名] (ドキュメントタイトル) (親ウィンドウタイトル)",
                "印刷", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    return 10;
  }
  if (argc > 4) return 0;
  HANDLE marker = 0;
  void* view = VekShm_Open("CALLVEK", 100, &marker);
  if (!view) return 0;  // another front end runs
  CallVek_RegisterModules();
  // The helpers already running serve others (the operator's manager, the
  // spooler's tools): only those this job starts are ended with it.
  const std::vector<DWORD> dbxtwo_before = Proc_ListByName("DBXTWO.EXE");
  const int32_t manager_before = DbServe_ServingPid();
  const std::string dir = workDir();
  VekDos_DeleteDir(dir.c_str(), 0);
  VekR3Ctl_Create();
  VekState_StopGetInit();
  VekState_ClaimSlot(kCallVekSession);
  VekState_StopSet(kCallVekSession, 0);
  VekIni_SysCab_FileCtl_exclusion();

  const int printed = CallVek_PrintDocument(argv[1], argc >= 3 ? argv[2] : nullptr, argc >= 4 ? argv[3] : nullptr);

  VekState_StopSet(kCallVekSession, 0);
  VekState_StopGetTerm();
  VekR3Ctl_Fini();
  VekDos_DeleteDir(dir.c_str(), 0);
  Proc_TerminateByName("DBXTWO.EXE", dbxtwo_before);
  endJobManager(manager_before);
  VekShm_Close(view, marker);
  return printed < 0 ? kExitFailed : 0;
}

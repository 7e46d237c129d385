// Writing the converter's parameter file and running the converter, with
// the computer-wide mutexes that keep PDF and office runs one at a time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/programs.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/text.h"
#include "spooler/proc_run.h"
#include "spooler/qdml/qdml_conversion.h"
#include "spooler/qdml/qdml_message.h"
#include "spooler/printers/port_binding.h"
#include "spooler/printers/printer_queues.h"
#include "tools/printerfiles/printer_query.h"

namespace {

QdmlRunHook g_run_hook = nullptr;

constexpr const char* kPdfConverter = "PDFCONV.EXE";
constexpr const char* kOfficeConverter = "OLECONV.EXE";
constexpr const char* kVersionChecker = "ACROVER.EXE";

// Owns the named mutex for the life of a run: created owned, or waited for
// when another run has it; an abandoned one is taken over. Every way out of
// the run releases it.
class RunLock {
 public:
  explicit RunLock(const char* name) {
    handle_ = CreateMutexA(nullptr, TRUE, name);
    if (!handle_) return;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      const DWORD waited = WaitForSingleObject(handle_, INFINITE);
      if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(handle_);
        handle_ = 0;
      }
    }
  }
  ~RunLock() {
    if (!handle_) return;
    ReleaseMutex(handle_);
    CloseHandle(handle_);
  }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  HANDLE handle_ = 0;
};

// The EMF converter printer keeps no stray job of an earlier run: paused so
// nothing leaves it, purged. A file printer refuses both, which changes
// nothing for the conversion.
void SetAsideEmfPrinter(const char* printer) {
  VekSpool_PrinterControl(printer, PRINTER_CONTROL_PAUSE);
  VekSpool_PrinterControl(printer, PRINTER_CONTROL_PURGE);
}

// Finished jobs of the EMF converter printer stay listed, so the converter
// can tell its own printed job. False when the printer cannot be read (it
// is not installed); a refused store changes nothing for the conversion.
bool KeepPrintedJobs(const char* printer) {
  PRINTER_INFO_2A* info = nullptr;
  if (VekPrn_GetPrinterInfo2(printer, &info) != 0 || !info) return false;
  info->Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  VekSpool_SetPrinterInfo2(printer, info);
  std::free(info);
  return true;
}

// The installed printer whose name holds the converter printer's, else the
// first local printer: false when there is neither.
bool DriverPrinter(const char* converter_printer, char* out) {
  return VekSpool_FindPrinterByPart(converter_printer, out) ||
         VekSpool_GetLocalPrinter(1, out, nullptr, nullptr, nullptr);
}

// The PDF converter's preparation: 0 to go on, else the run's code.
int PreparePdfRun(char* emf_printer) {
  if (!VekPort_ConverterPrinter("EMF", emf_printer)) {
    QdmlMsg_Stop("EMFｺﾝﾊﾞｰﾄ用のプリンタドライバ指定項目が見つかりません", "EMFｺﾝﾊﾞｰﾄ");
    return kQdmlNoEmfPrinterEntry;
  }
  if (!KeepPrintedJobs(emf_printer)) {
    QdmlMsg_Stop("EMFｺﾝﾊﾞｰﾄ用のプリンタドライバが見つかりません", "EMFｺﾝﾊﾞｰﾄ");
    return kQdmlEmfPrinterMissing;
  }
  SetAsideEmfPrinter(emf_printer);
  return 0;
}

bool WritePrmFile(const QdmlConversion* conversion, const char* prm_path) {
  char inf[kQdmlPathSize], emf[kQdmlPathSize], printer[256], driver[256];
  QdmlConv_InfPath(conversion->machine_id, 1, inf);
  QdmlConv_EmfPath(conversion->machine_id, 1, 1, emf);
  VekPort_ConverterPrinter("EMF", printer);
  FILE* file = crt_fopen(prm_path, "w");
  if (!file) return false;
  std::fprintf(file, "%s %s\n", "QDML", conversion->document);
  std::fprintf(file, "%s %s\n", "METAINF", inf);
  std::fprintf(file, "%s %s\n", "METAFILE", emf);
  std::fprintf(file, "%s %s\n", "PRTNAME", printer);
  if (DriverPrinter(printer, driver)) std::fprintf(file, "%s [%s]\n", "DRIVER", driver);
  std::fprintf(file, "%s %ld\n", "MONOCHROME", 0L);
  return std::fclose(file) == 0;
}

}  // namespace

void QdmlConv_SetRunHook(QdmlRunHook hook) { g_run_hook = hook; }

int QdmlConv_RunConverter(int /*machine_id*/, const char* converter, const char* prm_path) {
  if (g_run_hook) return g_run_hook(converter, prm_path);
  // The program has no folder: the kernel looks for it in the suite's
  // program folder only, never beside the document or on PATH.
  char command[2 * kQdmlPathSize + 8];
  std::snprintf(command, sizeof command, "\"%s\" \"%s\"", converter ? converter : "", prm_path ? prm_path : "");
  int exit_code = 0;
  const int result = VekProc_RunCommand(command, 1, &exit_code);
  return result != 0 ? result : exit_code;
}

int QdmlConv_AcrobatVersion() {
  char folder[MAX_PATH];
  std::string program = kVersionChecker;
  if (VekIni_GetCabrunDir(folder) && folder[0]) program = std::string(folder) + "\\" + kVersionChecker;
  int code;
  if (g_run_hook) {
    code = g_run_hook(program.c_str(), ("\"" + program + "\"").c_str());
  } else {
    const std::string quoted = "\"" + program + "\"";
    code = static_cast<int>(Exe_Spawn(0, program.c_str(), quoted.c_str(), nullptr));
  }
  if (code == -3 || code == 0 || code == 3 || code == 4) return code;
  char text[256];
  std::snprintf(text, sizeof text, "%sから、コード [%ld]が返されました。バージョンチェックを実行できません", kVersionChecker,
                static_cast<long>(code));
  QdmlMsg_Stop(text, "バージョンチェッカー");
  return 0;
}

int QdmlConv_WritePrm(QdmlConversion* conversion) {
  if (!conversion) return kQdmlNoConversion;
  char folder[MAX_PATH];
  if (!VekIni_GetTmpQdmlMetaDir(conversion->machine_id, folder)) return kQdmlNoMetaDir;
  const std::string prm_path = std::string(folder) + "\\QDML.PRM";
  if (!WritePrmFile(conversion, prm_path.c_str())) return kQdmlNoPrmFile;

  const bool pdf = Kernel_EqualNoCase(conversion->converter, kPdfConverter);
  const bool office = Kernel_EqualNoCase(conversion->converter, kOfficeConverter);
  if (pdf) {
    if (QdmlConv_AcrobatVersion() < 4) {
      QdmlMsg_Stop("PDF印刷には、Adobe Acrobat 4.0 以上が必要です", "ＰＤＦ印刷");
      return kQdmlAcrobatTooOld;
    }
    RunLock lock("QDML_PDFCONV");
    char emf_printer[256];
    const int prepared = PreparePdfRun(emf_printer);
    if (prepared != 0) return prepared;
    const int code = QdmlConv_RunConverter(conversion->machine_id, conversion->converter, prm_path.c_str());
    SetAsideEmfPrinter(emf_printer);
    return code;
  }
  if (office) {
    RunLock lock("QDML_OLECONV");
    return QdmlConv_RunConverter(conversion->machine_id, conversion->converter, prm_path.c_str());
  }
  return QdmlConv_RunConverter(conversion->machine_id, conversion->converter, prm_path.c_str());
}

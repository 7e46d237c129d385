// `vekrast job`: a raster job as the device side of a RIP machine runs it.
#include <cstdio>
#include <cstring>

#include "drawlib/temp_files.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/program_usage.h"
#include "raster/device/run_job.h"
#include "raster/vekrast/vekrast.h"

namespace {

constexpr const char* kName = "vekrast";

std::string JobFile(const std::string& folder, const std::string& name) {
  if (folder.empty() || Path_EndsInSeparator(folder)) return folder + name;
  return folder + (folder[0] == '/' ? "/" : "\\") + name;
}

bool WriteJobFile(const std::string& path, const void* data, size_t size) {
  HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
  return CloseHandle(h) && ok;
}

// A new file of the machine's temporary folder holding `size` bytes; empty
// when it cannot be made (nothing is left behind).
std::string TempFileWith(int machine_id, const char* ext, const void* data, size_t size) {
  char path[MAX_PATH] = "";
  if (!TmpFile_Create(machine_id, ext, path)) return {};
  if (!WriteJobFile(path, data, size)) {
    DeleteFile(path);
    return {};
  }
  return path;
}

}  // namespace

int VekRast_Job(const VekRastJobOptions& options, int threads, const std::string& outdir) {
  VekSheetRecord record;
  std::string why;
  if (!VekRast_MakeRecord(options, &record, &why)) return Kernel_PrintError(kName, why);
  if (GetFileAttributes(outdir.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(outdir.c_str(), nullptr))
    return Kernel_PrintPathError(kName, "create", outdir.c_str(), GetLastError());
  // An earlier job's RTL files go in RastDev_RunJob: every P<n>.RTL, not
  // only those up to the first gap.
  const std::string copy = JobFile(outdir, kVekRastRecordFile);
  if (!WriteJobFile(copy, &record, sizeof record)) return Kernel_PrintPathError(kName, "write", copy.c_str(), GetLastError());
  const std::string record_path = TempFileWith(options.machine_id, "REC", &record, sizeof record);
  if (record_path.empty())
    return Kernel_PrintError(kName, "cannot write the sheet record in the temporary folder of machine " +
                                        std::to_string(options.machine_id));
  const std::string sheet_path = TempFileWith(options.machine_id, "PS", &record.print, sizeof record.print);
  if (sheet_path.empty()) {
    DeleteFile(record_path.c_str());
    return Kernel_PrintError(kName, "cannot write the print sheet in the temporary folder of machine " +
                                        std::to_string(options.machine_id));
  }
  RastDevJob job;
  job.machineId = options.machine_id;
  job.recordPath = record_path;
  job.sheetPath = sheet_path;
  job.threads = threads;
  job.outputFolder = outdir;
  job.cleanUp = true;
  job.onRun = [](const RastDevRun& run) {
    std::printf("pass %ld thread %ld exit %d\n", run.pass, run.thread, run.code);
    std::fflush(stdout);
  };
  RastDevResult result;
  const int code = RastDev_RunJob(job, &result);
  if (result.cleared > 0)
    std::printf("deleted %ld RTL file%s of an earlier job from %s first\n", result.cleared, result.cleared == 1 ? "" : "s",
                outdir.c_str());
  // The clean-up run deletes the record file; the print sheet is ours.
  DeleteFile(sheet_path.c_str());
  if (code == kRastDevFailed) return Kernel_PrintError(kName, "the raster job failed: " + result.why);
  if (code != 0) return Kernel_PrintError(kName, "the raster job ended with code " + std::to_string(code));
  return 0;
}

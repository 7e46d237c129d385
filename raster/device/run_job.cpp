#include "raster/device/run_job.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "raster/params/param_text.h"
#include "raster/params/stage_params.h"

namespace {

// 999999 is what the controller takes for a missing pass line: no pass of
// ours may reach it.
constexpr long kLastPass = 999998;

constexpr int kPassDone = 0;
constexpr int kPassMore = 99;
constexpr int kPassNone = 3;

std::string ParamPath(const std::string& folder, long thread) {
  return folder + "DEV" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(thread) + ".PRM";
}

// Starts the controller on each parameter file at once and waits for all;
// a controller that could not be started reads nullopt.
std::vector<std::optional<int>> RunAll(const std::string& program, const std::vector<std::string>& params) {
  std::vector<HANDLE> started;
  for (const std::string& param : params) started.push_back(Kernel_StartProcess(program.c_str(), {program, param}, nullptr, false));
  std::vector<std::optional<int>> codes;
  for (HANDLE process : started) {
    if (!process) {
      codes.emplace_back();
      continue;
    }
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const bool read = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (read) codes.emplace_back(static_cast<int>(code));
    else codes.emplace_back();
  }
  return codes;
}

bool Exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || Path_EndsInSeparator(folder)) return folder + name;
  return folder + "\\" + name;
}

// "<prefix>P<digits>.RTL", without case, as the kernel's search matches.
bool IsPassFile(const std::string& name, const std::string& prefix) {
  const size_t lead = prefix.size() + 1, tail = 4;
  if (name.size() <= lead + tail) return false;
  auto same = [](const std::string& a, size_t at, const std::string& b) {
    for (size_t i = 0; i < b.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[at + i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
  };
  if (!same(name, 0, prefix + "P") || !same(name, name.size() - tail, ".RTL")) return false;
  for (size_t i = lead; i < name.size() - tail; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// An earlier job with more passes left P<n>.RTL files that this job does
// not write again; whoever reads the folder after it would take them for
// this sheet's. The job therefore starts from a folder without pass files
// of its own prefix (other prefixes are other jobs' and stay). Returns the
// file that could not be deleted, empty when all went; counts the deleted.
std::string DeleteOldPassFiles(const RastDevJob& job, long* deleted) {
  WIN32_FIND_DATA found{};
  const std::string pattern = Joined(job.outputFolder, job.outputPrefix + "P*.RTL");
  HANDLE search = FindFirstFile(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::vector<std::string> old;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPassFile(found.cFileName, job.outputPrefix))
      old.push_back(Joined(job.outputFolder, found.cFileName));
  } while (FindNextFile(search, &found));
  FindClose(search);
  for (const std::string& path : old) {
    if (!DeleteFile(path.c_str())) return path;
    ++*deleted;
  }
  return {};
}

}  // namespace

std::string RastDev_MachineFolder(int machine_id) {
  char buffer[MAX_PATH] = {};
  if (!VekIni_GetTmpDir(machine_id, buffer) || !buffer[0]) return {};
  std::string folder = buffer;
  CreateDirectory(folder.c_str(), nullptr);
  if (!Path_EndsInSeparator(folder)) folder += '\\';
  return folder;
}

int RastDev_RunJob(const RastDevJob& job, RastDevResult* result) {
  *result = RastDevResult{};
  auto fail = [&](const std::string& why) {
    result->why = why;
    return result->code = kRastDevFailed;
  };
  const std::string folder = RastDev_MachineFolder(job.machineId);
  if (folder.empty()) return fail("no temporary folder for machine " + std::to_string(job.machineId));
  const long threads = std::max(1, job.threads);
  if (const std::string stuck = DeleteOldPassFiles(job, &result->cleared); !stuck.empty())
    return fail("cannot delete the earlier job's " + stuck);
  std::vector<std::string> params;
  for (long t = 1; t <= threads; ++t) params.push_back(ParamPath(folder, t));

  bool ended = false;
  for (long first = 1; !ended; first += threads) {
    if (first + threads - 1 > kLastPass) {
      fail("the controller " + job.program + " asked for more than " + std::to_string(kLastPass) + " passes");
      break;
    }
    std::string why;
    for (long t = 1; t <= threads && why.empty(); ++t) {
      RastPrmControl control{job.recordPath, job.sheetPath, first + t - 1, t};
      RastPrm_WriteControl(params[t - 1].c_str(), control, &why);
    }
    if (!why.empty()) {
      fail(why);
      break;
    }
    const std::vector<std::optional<int>> codes = RunAll(job.program, params);
    for (const std::string& param : params) DeleteFile(param.c_str());

    std::optional<long> last_pass;  // the lowest pass that ended with 0
    for (long t = 1; t <= threads; ++t)
      if (codes[t - 1] == kPassDone && !last_pass) last_pass = first + t - 1;
    int end_code = 0;  // the first code that ends the job, in pass order
    for (long t = 1; t <= threads; ++t) {
      const long pass = first + t - 1;
      if (!codes[t - 1]) {
        if (end_code == 0) {
          fail("cannot run " + job.program + " for pass " + std::to_string(pass));
          end_code = kRastDevFailed;
        }
        continue;
      }
      const int code = *codes[t - 1];
      result->runs.push_back({pass, t, code});
      if (job.onRun) job.onRun(result->runs.back());
      if (code == kPassDone || code == kPassMore) {
        // The thread's next pass deletes its RTL file first: take it now.
        const std::string rtl = folder + "Target.RT" + std::to_string(t);
        const std::string out = Joined(job.outputFolder, job.outputPrefix + "P" + std::to_string(pass) + ".RTL");
        if (!Exists(rtl)) continue;
        if (MoveFileEx(rtl.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
          ++result->files;
        } else if (end_code == 0) {
          fail("cannot move " + rtl + " to " + out);
          end_code = kRastDevFailed;
        }
        continue;
      }
      if (code == kPassNone && last_pass && pass > *last_pass) continue;  // beyond the total
      if (end_code == 0) end_code = code;
    }
    if (end_code != 0) result->code = end_code;
    ended = result->code != 0 || last_pass.has_value();
  }

  if (job.cleanUp) {
    // The list the spooler hands PREVIMG when a sheet ends.
    const std::string param = ParamPath(folder, 0);
    std::string why;
    if (rastprm::WriteText(param.c_str(), job.recordPath + "\n\n", &why)) {
      const std::vector<std::optional<int>> codes = RunAll(job.program, {param});
      DeleteFile(param.c_str());
      if (!codes[0] && result->code == 0) fail("cannot run " + job.program + " for the clean-up");
    } else if (result->code == 0) {
      fail(why);
    }
  }
  return result->code;
}

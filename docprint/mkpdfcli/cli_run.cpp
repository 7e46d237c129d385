#include "docprint/mkpdfcli/cli_run.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "docprint/mkpdfcli/cli_page_count.h"
#include "docprint/mkpdfcli/cli_params.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/com.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/files.h"
#include "platform/user/msgbox.h"

namespace {

void ErrorBox(const std::string& text) {
  MessageBoxA(0, text.c_str(), "ＰＤＦ作成", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

// What failed, in words on standard error (the boxes speak to the operator).
void Say(const std::string& what, const std::string& path = std::string()) {
  const std::string shown = Kernel_CodePageToUtf8(932, path, nullptr).value_or(path);
  std::fprintf(stderr, "mkpdfcli: %s%s%s\n", what.c_str(), path.empty() ? "" : " ", shown.c_str());
}

std::string LogPath() {
  char folder[MAX_PATH] = {};
  if (GetTempPath(sizeof folder, folder) == 0) return {};
  return std::string(folder) + kMkPdfCliLogName;
}

// Which file stands at a path: the library puts a PDF in place whole,
// under a new identity, so a PDF of an earlier run is never taken for this
// one's.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0, inode = 0;
  int64_t size = 0, mtime = 0;
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size && mtime == o.mtime;
  }
};

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity id;
  crt_stat_t info{};
  if (crt_stat(path.c_str(), &info) != 0 || !Kernel_FileIdentity(path.c_str(), &id.device, &id.inode)) return id;
  id.exists = true;
  id.size = info.size;
  id.mtime = info.mtime;
  return id;
}

// What failed where the exit code cannot say it: words and the path.
struct CliFailure {
  std::string what, path;
  bool Any() const { return !what.empty(); }
};

// The rest of the run once COM is started: the exit code; *failed as above.
int RunJob(const char* param_path, const MkPdfCliApi& api, CliFailure* failed) {
  std::string bytes;
  FILE* file = crt_fopen(param_path, "rb");
  if (!file) {
    Say("cannot open the parameter file", std::string(param_path) + ": " + Kernel_WhyNotRead(param_path));
    ErrorBox(std::string("パラメータファイルが開けません。\n[") + param_path + "]");
    return kMkPdfCliRefused;
  }
  char buffer[8192];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  const MkPdfCliParams params = MkPdfCli_ParseParams(bytes);
  if (!MkPdfCli_CheckParams(params)) {
    Say("a value out of range, or a line or path too long, in the parameter file", param_path);
    ErrorBox("パラメータファイルの指定に不正な部分があります。");
    return kMkPdfCliRefused;
  }
  if (params.ppt_file.empty() || crt_access(params.ppt_file.c_str(), 0) != 0) {
    Say("cannot access the property file (PPTFILE)", params.ppt_file);
    ErrorBox("指定されたプロパティファイルにアクセスできません。\n[" + params.ppt_file + "]");
    return kMkPdfCliRefused;
  }
  if (params.files.empty()) {
    Say("no document after FILES in the parameter file", param_path);
    return kMkPdfCliRefused;
  }
  std::string pdf, job_options;
  if (!MkPdfCli_ReadPropertyFile(params.ppt_file.c_str(), &pdf, &job_options)) {
    Say("cannot open the property file", params.ppt_file);
    ErrorBox("プロパティファイルが開けません。");
    return kMkPdfCliRefused;
  }
  int width = 0, height = 0;
  MkPdfCli_PaperSize(params, &width, &height);
  std::vector<int> first_numbers(params.files.size(), 0);
  if (params.page_num != 0) {
    int next = params.page_no_start;
    for (size_t i = 0; i < params.files.size(); ++i) {
      first_numbers[i] = next;
      next += MkPdfCli_PageCount(params.files[i]);
    }
  }
  if (!api.init(0, pdf.c_str(), job_options.empty() ? nullptr : job_options.c_str())) {
    Say("the PDF maker refused the job for", pdf);
    return kMkPdfCliRefused;
  }
  api.page_no_set(params.page_no_ud, params.page_no_lcr);
  const FileIdentity before = IdentityOf(pdf);
  bool refused = false;
  for (size_t i = 0; i < params.files.size() && !refused; ++i) {
    refused = !api.page2(params.files[i].c_str(), 0, 0, width, height, params.center_id, params.scale_id,
                         params.margin, first_numbers[i]);
    if (refused) *failed = {"the PDF maker refused the document, so no PDF was made:", params.files[i]};
  }
  api.fini(refused ? 1 : 0, 0);
  // The library answers 1 whatever became of the pages: the PDF itself says
  // whether it was made.
  const FileIdentity after = IdentityOf(pdf);
  if (!refused && (!after.exists || after == before)) *failed = {"no PDF was made:", pdf};
  if (!failed->Any()) return kMkPdfCliDone;
  Say(failed->what, failed->path);
  return kMkPdfCliNoPdf;
}

// The log keeps what failed, as a comment line after the parameters.
void NoteInLog(const std::string& log, const CliFailure& failed) {
  FILE* file = crt_fopen(log.c_str(), "ab");
  if (!file) return;
  std::fprintf(file, "\n// mkpdfcli: %s %s\n", failed.what.c_str(), failed.path.c_str());
  std::fclose(file);
}

}  // namespace

int MkPdfCli_Run(const char* param_path, const MkPdfCliApi& api) {
  if (!param_path) return kMkPdfCliNoArgument;
  // The copy lets the operator see what was asked when the run fails.
  const std::string log = LogPath();
  if (!log.empty()) CopyFile(param_path, log.c_str(), FALSE);
  CoInitialize(nullptr);
  CliFailure failed;
  const int code = RunJob(param_path, api, &failed);
  CoUninitialize();
  // A document refused or a PDF not made: the log stays and says what
  // failed.
  if (failed.Any() && !log.empty()) NoteInLog(log, failed);
  if (code == kMkPdfCliDone && !failed.Any() && !log.empty()) DeleteFile(log.c_str());
  return code;
}

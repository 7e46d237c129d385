#include "outside/qdmlconv/conv_office.h"

#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "maker/pagecount/native_run.h"
#include "outside/qdmlconv/conv_pdf.h"
#include "outside/qdmlconv/conv_prm.h"
#include "platform/kernel/config.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace {

// Only an absolute path names the office program; whether it runs shows
// when it is started.
bool Present(const std::string& path) {
  return !path.empty() && path[0] == '/' && GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Stem(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A native path as the path of a file URL: bytes other than letters,
// digits and "/-._~" are percent-encoded (a space or a Japanese folder name
// would otherwise end or garble the URL).
std::string FileUrlPath(const std::string& native) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url;
  for (unsigned char c : native) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return url;
}

// The office PDF's folder, removed with what it holds at the end.
class PrivateFolder {
 public:
  // Made by its native path (the office program's side), emptied by the
  // suite's own: the two differ once a folder's name is not ASCII.
  explicit PrivateFolder(const std::string& inside) {
    std::string pattern = inside + "/~office-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    if (auto suite = Kernel_NativeToWindows(path_)) suite_path_ = *suite;
  }
  // The office program leaves only files here.
  ~PrivateFolder() {
    if (suite_path_.empty()) return;
    crt_finddata_t found{};
    const intptr_t search = crt_findfirst((suite_path_ + "\\*").c_str(), &found);
    for (int more = search != -1 ? 0 : -1; more == 0; more = crt_findnext(search, &found))
      if (!(found.attrib & CRT_A_SUBDIR)) DeleteFile((suite_path_ + "\\" + found.name).c_str());
    if (search != -1) crt_findclose(search);
    RemoveDirectory(suite_path_.c_str());
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }
  const std::string& suite_path() const { return suite_path_; }

 private:
  std::string path_, suite_path_;
};

}  // namespace

std::string Conv_OfficeProgram() {
  if (auto configured = Kernel_ConfigGet("converters", "office"))
    return Present(*configured) ? *configured : std::string();
  for (const char* path : {"/usr/bin/soffice", "/usr/lib/libreoffice/program/soffice"})
    if (Present(path)) return path;
  return std::string();
}

unsigned Conv_OfficeSeconds() {
  if (auto value = Kernel_ConfigGet("converters", "office_seconds")) {
    const long seconds = std::strtol(value->c_str(), nullptr, 10);
    if (seconds > 0) return static_cast<unsigned>(seconds);
  }
  return 300;
}

int Conv_OfficeDocument(const char* prm_path) {
  QdmlPrmFile params;
  if (!Conv_ReadParams(prm_path, &params)) return kConvBadPrm;
  const std::string office = Conv_OfficeProgram();
  if (office.empty()) return kConvNoOffice;
  const std::string document = Conv_NativePath(params.document);
  const std::string folder_native = Conv_NativePath(params.folder);
  if (document.empty()) return kConvBadDocument;
  if (folder_native.empty()) return kConvNotWritten;
  PrivateFolder out(folder_native);
  if (out.suite_path().empty()) return kConvNotWritten;
  // One profile serves every run: "QDML_OLECONV" lets one run at a time.
  const std::string profile = "-env:UserInstallation=file://" + FileUrlPath(Kernel_RunDir() + "/soffice-profile");
  const int code = Conv_RunNative(office, {office, profile, "--headless", "--norestore", "--convert-to", "pdf",
                                           "--outdir", out.path(), document},
                                  Conv_OfficeSeconds());
  if (code != 0) return kConvBadDocument;
  const std::string pdf = out.path() + "/" + Stem(document) + ".pdf";
  const auto pdf_suite = Kernel_NativeToWindows(pdf);
  if (!pdf_suite || GetFileAttributes(pdf_suite->c_str()) == INVALID_FILE_ATTRIBUTES) return kConvBadDocument;
  const int pages = Conv_PdfPages(pdf, params.folder);
  return pages == kConvPdfFailed ? kConvBadDocument : pages;
}

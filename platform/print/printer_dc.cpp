// The print layer's side of printer DCs and their documents.
#include "platform/print/printer_dc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi/printer_hook.h"
#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/signal_cleanup.h"
#include "platform/kernel/text.h"
#include "platform/print/held_temp.h"
#include "platform/print/page_geometry.h"
#include "platform/print/printer_info.h"
#include "platform/print/winspool.h"

namespace {

// A queue document's finished part: its bytes and the job options of its
// paper.
struct HeldPart {
  std::string bytes;
  std::vector<std::pair<std::string, std::string>> options;
};

// What a printer DC knows between its calls; the DC's hooks hold it.
struct DocState {
  PrnPrinter printer;
  DEVMODEA dm;
  std::string title = "document";
  // File output: the final and temporary native paths.
  std::string finalPath, tempPath;
  // The temporary file's slot of the removal on a termination signal, and
  // the lock that tells a sweep its writer lives.
  int tempSlot = -1;
  int tempHold = -1;
  // Queue output: the writer of the current part and its bytes for unsent.
  std::unique_ptr<PrnJobWriter> writer;
  std::string bytes;
  // Queue output: the finished parts, sent as jobs once the document ends,
  // so a document abandoned on a later paper sends none of its pages.
  std::vector<HeldPart> held;
  // The settings of the current part's pages: those in force when its
  // first page started (a ResetDC before any page of the part counts).
  DEVMODEA partDm;
  int pagesAtPartStart = 0;
  HDC hdc = 0;

  DocState() = default;
  DocState(const DocState&) = delete;
  DocState& operator=(const DocState&) = delete;
  // A document never ended leaves its temporary file to the next sweep.
  ~DocState() { Prn_ReleaseHeldTemp(tempHold); }
};

int PagesDone(HDC hdc) {
  gdi::VectorDcReport r;
  return hdc && gdi::GetVectorDcReport(hdc, &r) ? r.pagesDone : 0;
}

std::mutex g_lock;
std::map<HDC, std::weak_ptr<DocState>> g_states;

bool MakeFolders(const std::string& native) {
  for (size_t at = 1; at <= native.size(); ++at) {
    if (at != native.size() && native[at] != '/') continue;
    std::string part = native.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The native folder of a Windows folder text, made when missing (with its
// parents: a fresh root has no print folders yet). Empty on failure.
std::string EnsureFolder(const std::string& windows) {
  std::optional<std::string> native = Kernel_MapPath(windows, PathMust::MayCreate);
  if (!native && windows.size() > 3 && windows[1] == ':' && windows[2] == '\\') {
    std::string folder = Kernel_DriveFolder(windows[0]);
    auto rest = Kernel_Cp932ToUtf8(windows.substr(3));
    if (!folder.empty() && rest) {
      std::string tail = *rest;
      for (char& c : tail)
        if (c == '\\') c = '/';
      native = folder + "/" + tail;
    }
  }
  if (!native || !MakeFolders(*native)) return {};
  return *native;
}

std::string Stamp() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// A temporary file beside `final_path` that no other document writes:
// ".<name>.tmp", or ".<name>.<n>.tmp" while another print holds that one;
// held in *hold. Those a killed print left of this name go first. Empty on
// failure, errno kept.
std::string TakeTempBeside(const std::string& final_path, int* hold) {
  size_t slash = final_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : final_path.substr(0, slash);
  Prn_RemoveAbandonedTempsOf(folder, final_path.substr(slash + 1));
  std::string stem = final_path.substr(0, slash + 1) + "." + final_path.substr(slash + 1);
  for (int n = 0; n < 1000; ++n) {
    std::string temp = stem + (n ? "." + std::to_string(n) : "") + ".tmp";
    *hold = Prn_CreateHeldTemp(temp);
    if (*hold >= 0) return temp;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

std::string Extension(const DocState& s) { return s.printer.postscript ? ".ps" : ".pdf"; }

// Keeps a document a queue did not take; traced, never fatal.
void KeepUnsent(const DocState& s, const std::string& bytes) {
  std::string folder = EnsureFolder(kPrnUnsentFolder);
  if (folder.empty()) return;
  Prn_RemoveAbandonedTemps(folder);
  std::string temp;
  int hold = -1;
  std::string name = Prn_TakeDocumentFile(s.title, folder, ".pdf", &temp, &hold);
  if (name.empty()) return;
  std::string path = folder + "/" + name;
  if (FILE* f = std::fopen(temp.c_str(), "wb")) {
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) ::link(temp.c_str(), path.c_str());
  }
  ::unlink(temp.c_str());
  Prn_ReleaseHeldTemp(hold);
}

std::vector<std::pair<std::string, std::string>> JobOptions(const DocState& s) {
  std::vector<std::pair<std::string, std::string>> o;
  const DEVMODEA& dm = s.partDm;
  std::string media = dm.vkMedia;
  if (media.empty())
    if (auto p = Prn_PrinterPaper(s.printer, static_cast<unsigned short>(dm.dmPaperSize))) media = p->media;
  if (!media.empty()) o.emplace_back("media", media);
  o.emplace_back("orientation-requested", dm.dmOrientation == DMORIENT_LANDSCAPE ? "4" : "3");
  if (dm.dmDuplex >= 1 && dm.dmDuplex <= 3)
    o.emplace_back("sides", dm.dmDuplex == 1   ? "one-sided"
                            : dm.dmDuplex == 2 ? "two-sided-long-edge"
                                               : "two-sided-short-edge");
  if (dm.dmColor == 1 || dm.dmColor == 2) o.emplace_back("print-color-mode", dm.dmColor == 1 ? "monochrome" : "color");
  o.emplace_back("copies", std::to_string(dm.dmCopies > 0 ? dm.dmCopies : 1));
  // The option text: "name=value" words; a word without "=" is skipped.
  std::string text(dm.vkOptions, strnlen(dm.vkOptions, sizeof dm.vkOptions));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    size_t eq = word.find('=');
    if (eq != std::string::npos && eq > 0) o.emplace_back(word.substr(0, eq), word.substr(eq + 1));
    at = end + 1;
  }
  return o;
}

// The start of a document part: where its bytes go.
bool StartPart(const std::shared_ptr<DocState>& s, const DOCINFOA* doc, int part, gdi::VectorTarget& out) {
  if (doc && doc->lpszDocName && *doc->lpszDocName) s->title = doc->lpszDocName;
  s->bytes.clear();
  if (part == 0 && doc && doc->lpszOutput && *doc->lpszOutput && std::strcmp(doc->lpszOutput, "FILE:") != 0) {
    auto path = Kernel_MapPath(doc->lpszOutput, PathMust::MayCreate);
    if (!path) return false;
    s->finalPath = *path;
    s->tempPath = TakeTempBeside(s->finalPath, &s->tempHold);
  } else if (s->printer.kind == PrnKind::File && part == 0) {
    std::string folder = EnsureFolder(s->printer.folder.empty() ? "C:\\print\\pdf" : s->printer.folder);
    if (folder.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    // What a killed print left here goes before a new document starts.
    Prn_RemoveAbandonedTemps(folder);
    std::string name = Prn_TakeDocumentFile(s->title, folder, Extension(*s).c_str(), &s->tempPath, &s->tempHold);
    if (!name.empty()) s->finalPath = folder + "/" + name;
  } else if (s->printer.kind == PrnKind::Queue) {
    // The part's bytes gather here; EndPart hands them to the queue with
    // the options of the part's own paper.
    s->partDm = s->dm;
    s->pagesAtPartStart = PagesDone(s->hdc);
    std::weak_ptr<DocState> weak = s;
    out.path.clear();
    out.stream = [weak](const unsigned char* data, size_t size) {
      auto st = weak.lock();
      if (!st) return false;
      st->bytes.append(reinterpret_cast<const char*>(data), size);
      return true;
    };
    out.format = gdi::VectorTarget::Format::Pdf;
    return true;
  }
  if (s->tempPath.empty()) {
    Kernel_SetLastErrno(errno);
    return false;
  }
  // A printer stage told to stop ends by a signal: its unfinished document
  // goes with it.
  s->tempSlot = Kernel_RemoveOnSignal(s->tempPath.c_str());
  out.path = s->tempPath;
  out.stream = nullptr;
  return true;
}

bool EndPart(const std::shared_ptr<DocState>& s) {
  if (s->printer.kind == PrnKind::Queue && s->tempPath.empty()) {
    s->held.push_back({std::move(s->bytes), JobOptions(*s)});
    s->bytes.clear();
    return true;
  }
  if (s->tempPath.empty()) return false;
  // The output file appears whole, or not at all.
  bool ok = std::rename(s->tempPath.c_str(), s->finalPath.c_str()) == 0;
  if (!ok) {
    Kernel_SetLastErrno(errno);
    ::unlink(s->tempPath.c_str());
  }
  Kernel_KeepOnSignal(s->tempSlot);
  s->tempSlot = -1;
  s->tempPath.clear();
  Prn_ReleaseHeldTemp(s->tempHold);
  s->tempHold = -1;
  return ok;
}

// The document's end: each held part goes to the queue as a job of its
// own. A part the queue does not take fails the document; it and the parts
// after it are kept unsent.
bool SendHeld(const std::shared_ptr<DocState>& s) {
  std::vector<HeldPart> parts = std::move(s->held);
  s->held.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    DWORD error = 0;
    s->writer = Prn_QueueBackend()->StartJob(s->printer, s->title, parts[i].options, &error);
    const std::string& bytes = parts[i].bytes;
    if (s->writer && !s->writer->Write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
      error = ERROR_WRITE_FAULT;
    if (s->writer && !error) error = s->writer->Finish();
    if (!s->writer && !error) error = ERROR_INVALID_PRINTER_NAME;
    s->writer.reset();
    if (error) {
      for (size_t k = i; k < parts.size(); ++k) KeepUnsent(*s, parts[k].bytes);
      SetLastError(error);
      return false;
    }
  }
  return true;
}

void AbortDocument(const std::shared_ptr<DocState>& s) {
  if (s->writer) s->writer->Cancel();
  s->writer.reset();
  s->held.clear();
  if (!s->tempPath.empty()) ::unlink(s->tempPath.c_str());
  Kernel_KeepOnSignal(s->tempSlot);
  s->tempSlot = -1;
  s->tempPath.clear();
  Prn_ReleaseHeldTemp(s->tempHold);
  s->tempHold = -1;
}

class Hook : public gdi::PrinterHook {
 public:
  HDC Create(LPCSTR, LPCSTR device, LPCSTR, const void* devmode, bool info) override {
    auto state = std::make_shared<DocState>();
    gdi::VectorTarget target;
    if (!Prn_DcPrinter(device, devmode, &state->printer, &state->dm, &target)) return 0;
    if (info) return gdi::CreateInfoDC(Prn_PageDeviceInfo(target));
    target.splitOnPaperChange = state->printer.kind == PrnKind::Queue;
    target.start = [state](const DOCINFOA* doc, int part, gdi::VectorTarget& out) {
      return StartPart(state, doc, part, out);
    };
    target.end = [state](int) { return EndPart(state); };
    target.endDoc = [state] { return SendHeld(state); };
    target.abort = [state] { AbortDocument(state); };
    HDC dc = gdi::CreateVectorDC(target);
    if (dc) {
      std::lock_guard<std::mutex> g(g_lock);
      for (auto it = g_states.begin(); it != g_states.end();)
        it = it->second.expired() ? g_states.erase(it) : std::next(it);
      g_states[dc] = state;
      state->hdc = dc;
    }
    return dc;
  }

  bool Reset(HDC hdc, const void* devmode) override {
    std::shared_ptr<DocState> state;
    {
      std::lock_guard<std::mutex> g(g_lock);
      auto it = g_states.find(hdc);
      if (it != g_states.end()) state = it->second.lock();
    }
    if (!state) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    DEVMODEA dm = Prn_DevModeFor(state->printer, devmode);
    gdi::VectorTarget target;
    if (!Prn_PageTarget(state->printer, dm, &target) || !gdi::ResetVectorDC(hdc, target)) return false;
    state->dm = dm;
    if (PagesDone(hdc) == state->pagesAtPartStart) state->partDm = dm;
    return true;
  }
};

}  // namespace

void Prn_Register() {
  // The hook keeps no state of its own; installed again, it displaces an
  // information-only hook or one a test put in.
  static const auto hook = std::make_shared<Hook>();
  gdi::SetPrinterHook(hook);
}

std::string Prn_DocumentFile(HDC dc) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_states.find(dc);
  auto state = it == g_states.end() ? nullptr : it->second.lock();
  return state ? state->finalPath : std::string();
}

std::string Prn_TakeDocumentFile(const std::string& title, const std::string& native_folder, const char* ext,
                                 std::string* temp_path, int* hold) {
  std::string base;
  for (size_t i = 0; i < title.size() && base.size() < 96;) {
    size_t len = Kernel_IsLeadByte(static_cast<unsigned char>(title[i])) && i + 1 < title.size() ? 2 : 1;
    if (len == 1) {
      char c = title[i];
      base += (std::strchr("\\/:*?\"<>|", c) || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    } else {
      base.append(title, i, 2);
    }
    i += len;
  }
  if (base.empty() || base[0] == '.') base = "document" + base;
  base += "_" + Stamp();
  // A number is taken by creating its temporary file exclusively: two prints
  // of one title in one second never share it. The temporary file lives
  // until it is renamed to the document, so a number whose temporary file
  // could be made is free unless a finished document already holds it.
  for (int n = 1; n < 100000; ++n) {
    std::string name = base + "_" + std::to_string(n) + ext;
    auto utf8 = Kernel_Cp932ToUtf8(name);
    if (utf8) name = *utf8;
    std::string temp = native_folder + "/." + name + ".tmp";
    const int held = Prn_CreateHeldTemp(temp);
    if (held < 0) {
      if (errno == EEXIST) continue;
      Kernel_SetLastErrno(errno);
      return {};
    }
    if (::access((native_folder + "/" + name).c_str(), F_OK) == 0) {
      ::unlink(temp.c_str());
      Prn_ReleaseHeldTemp(held);
      continue;
    }
    *temp_path = temp;
    if (hold) *hold = held;
    else Prn_ReleaseHeldTemp(held);
    return name;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return {};
}

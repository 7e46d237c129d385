// The printer list: vek.conf's file printers ahead of the queues.
#include "platform/print/printers.h"

#include <strings.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"
#include "platform/print/cups_backend.h"
#include "platform/print/queue_cache.h"

namespace {

// Used both to hide queues behind file printers and to drop duplicate file printer sections.
bool SameName(const std::string& a, const std::string& b) { return Kernel_EqualNoCase(a, b); }

// Guards g_backend, which Prn_QueueBackend creates lazily as the CUPS backend when nothing is
// installed.
std::mutex g_backendLock;
std::shared_ptr<PrnQueueBackend> g_backend;

// Set on a thread that must never wait on the print system.
thread_local bool t_never_waits = false;

// The lambda asks Prn_QueueBackend at each listing, so a listing uses whichever backend is
// current; Prn_SetQueueBackend calls Forget so that old answers are dropped.
PrnQueueCache& Cache() {
  static PrnQueueCache cache([] { return Prn_QueueBackend()->Listing(); });
  return cache;
}

// The queues for this thread: as listed now, or as held now for a thread
// that never waits (empty until a first listing has ended).
PrnQueueAnswer Queues() {
  if (!t_never_waits) return Cache().ListNow();
  PrnQueueView view = Cache().Now();
  // answered is false only for kNotAnswering, so a never-waiting thread before the first listing
  // gets answered with no queues.
  return {view.state != PrnAnswerState::kNotAnswering, std::move(view.queues), std::move(view.defaultQueue)};
}

// File printers come first; a queue is skipped when its name is empty, 256 bytes or longer, or
// equal without case to a file printer's. Only file printers are compared, so two queues of one
// name both stay. Queues are moved out of `answer`.
std::vector<PrnPrinter> WithQueues(PrnQueueAnswer& answer) {
  std::vector<PrnPrinter> out = Prn_FilePrinters();
  size_t files = out.size();
  for (PrnPrinter& q : answer.queues) {
    if (q.name.empty() || q.name.size() >= 256) continue;
    bool hidden = false;
    for (size_t i = 0; i < files; ++i) hidden = hidden || SameName(out[i].name, q.name);
    if (!hidden) out.push_back(std::move(q));
  }
  return out;
}

// "yes", "true" and "on" match without case, "1" only exactly; any other text, including empty, is
// false.
bool Yes(const std::string& v) {
  return strcasecmp(v.c_str(), "yes") == 0 || strcasecmp(v.c_str(), "true") == 0 || v == "1" ||
         strcasecmp(v.c_str(), "on") == 0;
}

// Text that does not convert gives an empty name; a printer section whose name is empty is skipped
// by Prn_FilePrinters.
std::string Cp932Of(const std::string& utf8) {
  auto t = Kernel_Utf8ToCp932(utf8);
  return t ? *t : std::string();
}

// All or nothing: "5 5 10 5" gives four values, while "5 x", "-1" or "1000" gives an empty list,
// so the margins stay zero.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    if (*end || !(v >= 0 && v < 1000)) return {};
    out.push_back(v);
  }
  return out;
}

// Defaults are a non-PostScript printer on "FILE:" with driver "vekprint" and A4 media; unknown
// keys are ignored and a later key overrides an earlier one.
PrnPrinter FilePrinter(const std::string& name, const std::string& section) {
  PrnPrinter p;
  p.kind = PrnKind::File;
  p.name = name;
  p.driver = "vekprint";
  p.port = "FILE:";
  std::vector<double> margins;
  std::string media = "iso_a4_210x297mm", defaultMedia;
  for (const auto& [key, value] : Kernel_ConfigSection(section)) {
    if (strcasecmp(key.c_str(), "type") == 0) p.postscript = strcasecmp(value.c_str(), "ps") == 0;
    else if (strcasecmp(key.c_str(), "folder") == 0) p.folder = Cp932Of(value);
    else if (strcasecmp(key.c_str(), "media") == 0) media = value;
    else if (strcasecmp(key.c_str(), "default-media") == 0) defaultMedia = value;
    else if (strcasecmp(key.c_str(), "margins") == 0) margins = Numbers(value);
    else if (strcasecmp(key.c_str(), "resolution") == 0) {
      int r = std::atoi(value.c_str());
      // A resolution outside 72..4800, or text atoi reads as 0, leaves the printer's default
      // resolution.
      if (r >= 72 && r <= 4800) p.resolution = r;
    } else if (strcasecmp(key.c_str(), "color") == 0) p.color = Yes(value);
    else if (strcasecmp(key.c_str(), "driver") == 0) p.driver = Cp932Of(value);
    else if (strcasecmp(key.c_str(), "port") == 0) p.port = Cp932Of(value);
  }
  double m[4] = {0, 0, 0, 0};
  // One value applies to all four sides and four values are left, top, right, bottom; any other
  // count leaves every margin zero. Each is multiplied by 100, so "margins = 5" stores 500.
  if (margins.size() == 1) m[0] = m[1] = m[2] = m[3] = margins[0];
  if (margins.size() == 4)
    for (int i = 0; i < 4; ++i) m[i] = margins[i];
  std::vector<std::string> unknown;
  for (const std::string& pwg : Prn_MediaList(media, &unknown)) {
    auto size = Prn_PwgSize(pwg);
    // Media names the size table does not know are left out without a trace line.
    if (!size) continue;
    PrnPaper paper;
    paper.media = pwg;
    paper.width = size->first;
    paper.length = size->second;
    paper.marginLeft = static_cast<int>(m[0] * 100);
    paper.marginTop = static_cast<int>(m[1] * 100);
    paper.marginRight = static_cast<int>(m[2] * 100);
    paper.marginBottom = static_cast<int>(m[3] * 100);
    p.papers.push_back(paper);
  }
  if (!unknown.empty()) {
    // Said once per word and process: the list is read on every lookup.
    static std::mutex said_lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> g(said_lock);
    for (const std::string& word : unknown) {
      // Keyed by section and word, so the same unknown word in two printer sections is reported
      // for each.
      if (!said.insert(section + "|" + word).second) continue;
      // vek.conf is UTF-8 and the trace CP932: the line only has to point
      // at the word, so other bytes show as "?".
      std::string line = "vek.conf [" + section + "] media: no paper is named \"" + word.substr(0, 64) + "\", left out\n";
      for (char& c : line)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
      Kernel_TraceSend(line.c_str());
    }
  }
  // Codes are assigned only once the whole paper list is built.
  Prn_AssignPaperCodes(p.papers);
  // A default that is no PWG size is tried as a short name such as A4, then must match a listed
  // paper.
  if (!defaultMedia.empty() && !Prn_PwgSize(defaultMedia)) defaultMedia = Prn_MediaFromShortName(defaultMedia);
  bool known = false;
  for (const auto& paper : p.papers) known = known || paper.media == defaultMedia;
  // An unlisted default falls back to the first paper, or to empty when the printer has no papers.
  p.defaultMedia = known ? defaultMedia : p.papers.empty() ? std::string() : p.papers.front().media;
  return p;
}

}  // namespace

void Prn_SetQueueBackend(std::shared_ptr<PrnQueueBackend> backend) {
  {
    std::lock_guard<std::mutex> g(g_backendLock);
    g_backend = std::move(backend);
  }
  // Forgotten outside g_backendLock, so the cache's own listing, which takes that lock through
  // Prn_QueueBackend, cannot deadlock with it.
  Cache().Forget();
}

void Prn_NeverWaitOnThisThread() { t_never_waits = true; }

PrnAnswerState Prn_PrintSystemState() { return Cache().Now().state; }

std::shared_ptr<PrnQueueBackend> Prn_QueueBackend() {
  std::lock_guard<std::mutex> g(g_backendLock);
  if (!g_backend) g_backend = Prn_CupsBackend();
  return g_backend;
}

std::vector<PrnPrinter> Prn_FilePrinters() {
  std::vector<PrnPrinter> out;
  for (const std::string& section : Kernel_ConfigSections()) {
    // A section must be "printer " plus at least one character; leading spaces of the name are
    // trimmed, the first of duplicate names wins, and names of 256 bytes or more are dropped.
    if (section.size() <= 8 || strncasecmp(section.c_str(), "printer ", 8) != 0) continue;
    std::string name = Cp932Of(section.substr(8));
    size_t b = name.find_first_not_of(' ');
    if (b == std::string::npos) continue;
    name = name.substr(b);
    bool dup = false;
    for (const auto& p : out) dup = dup || SameName(p.name, name);
    if (!dup && name.size() < 256) out.push_back(FilePrinter(name, section));
  }
  return out;
}

std::vector<PrnPrinter> Prn_Printers() {
  PrnQueueAnswer queues = Queues();
  return WithQueues(queues);
}

std::optional<PrnPrinter> Prn_FindPrinter(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::vector<PrnPrinter> all = Prn_Printers();
  // Exact bytes are tried first, so with printers "abc" and "ABC" the name "abc" finds the first
  // one regardless of list order.
  for (auto& p : all)
    if (p.name == name) return p;
  for (auto& p : all)
    if (SameName(p.name, name)) return p;
  return std::nullopt;
}

std::optional<std::string> Prn_DefaultPrinterName() {
  PrnQueueAnswer queues = Queues();
  // Copied before WithQueues, which moves the queues out of the answer.
  const std::optional<std::string> default_queue = queues.defaultQueue;
  std::vector<PrnPrinter> all = WithQueues(queues);
  char device[512] = "";
  GetProfileString("windows", "device", "", device, sizeof device);
  std::string wanted = device;
  // win.ini's device value is "name,driver,port"; only the text before the first comma is
  // compared.
  wanted = wanted.substr(0, wanted.find(','));
  for (auto& p : all)
    if (!wanted.empty() && SameName(p.name, wanted)) return p.name;
  // A default printer that is named but not listed now (a queue of a print
  // system that cannot be reached, a printer removed) is an error: another
  // printer in its place would print the sheet where nobody asked for it.
  if (!wanted.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return std::nullopt;
  }
  if (default_queue)
    for (auto& p : all)
      if (p.kind == PrnKind::Queue && p.queue == *default_queue) return p.name;
  // A print system that did not answer, or one whose default queue is not listed, gives no default
  // rather than a file printer.
  if (!queues.answered || default_queue) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return std::nullopt;
  }
  for (auto& p : all)
    if (p.kind == PrnKind::File) return p.name;
  // No device setting, no default queue and no file printer.
  SetLastError(ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

std::optional<PrnPaper> Prn_PrinterPaper(const PrnPrinter& p, int code) {
  // Code 0 means the printer's default media.
  if (code == 0) return Prn_PrinterPaperByMedia(p, p.defaultMedia);
  for (const auto& paper : p.papers)
    if (paper.code == code) return paper;
  return std::nullopt;
}

std::optional<PrnPaper> Prn_PrinterPaperByMedia(const PrnPrinter& p, const std::string& media) {
  for (const auto& paper : p.papers)
    if (paper.media == media) return paper;
  // When no paper carries the default media, the first paper stands in for it.
  if (!p.papers.empty() && media == p.defaultMedia) return p.papers.front();
  return std::nullopt;
}

// CUPS through libcups: destinations, media, jobs and queue control.
#include "platform/print/cups_backend.h"

#include <cups/cups.h>
#include <strings.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"

namespace {

// The connect step gets at most this, and never more than the exchange's own limit: a limit of
// 3000 gives 2000, a limit of 500 gives 500, and a limit of 0 gives 1.
constexpr int kConnectMs = 2000;
// A scheduler that connects and then does not answer (stopped, hung) holds
// no caller longer than this: the deadline covers the whole exchange, the
// connect and every answer. A document's transfer has a longer one.
std::atomic<int> g_exchange_ms{3000};
// Only CupsWriter::Finish uses this, so job creation, the upload and the finish share one 60 s
// deadline.
constexpr int kDocumentMs = 60000;
// How often a wait looks at its deadline (seconds).
constexpr double kWaitSlice = 0.1;
// Every Http construction writes this (true when it has no connection), and KeepWaiting sets it on
// a missed deadline, so a later successful connect clears it again. It reports the last attempt,
// not any past one; being atomic, it can be read while another exchange writes it.
std::atomic<bool> g_unreachable{false};
// Makes the unreachable trace line appear once per process, however many exchanges fail.
std::once_flag g_traced;

// The monotonic clock keeps deadlines from moving when the wall clock is set. For example, tv_sec
// 5 and tv_nsec 250000000 give 5250.
int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A null input and a failed conversion both give an empty string. Listing drops a queue whose
// converted name comes out empty.
std::string ToCp932(const char* utf8) {
  if (!utf8) return {};
  auto t = Kernel_Utf8ToCp932(utf8);
  return t ? *t : std::string();
}

// Used on the job title before it is sent; a title that does not convert is sent empty.
std::string ToUtf8(const std::string& cp932) {
  auto t = Kernel_Cp932ToUtf8(cp932);
  return t ? *t : std::string();
}

void TraceUnreachable() {
  std::call_once(g_traced, [] {
    std::string line = "print: no CUPS scheduler answers (" + Prn_CupsServer() + "): file printers only";
    Kernel_TraceSend(line.c_str());
  });
}

// A connection to the scheduler for one exchange, or null (traced once per
// process). Every wait of the exchange gives up at its deadline; late()
// tells whether one did, so an exchange cut short is not taken for an
// answer.
struct Http {
  http_t* h = nullptr;
  // Fixed at construction, so time spent connecting counts against the same limit as every later
  // wait.
  int64_t deadline;
  bool timed_out = false;
  // The limit is read from g_exchange_ms at each construction, so Prn_SetCupsDeadlineMs affects
  // only exchanges started after it.
  explicit Http(int limit_ms = g_exchange_ms) : deadline(NowMs() + limit_ms) {
    const int connect_ms = std::max(1, std::min(kConnectMs, limit_ms));
    // Cleared first so that an errno left over from earlier code is not read as a connect timeout.
    errno = 0;
    h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, connect_ms, nullptr);
    // No scheduler at all refuses at once; one that does not take the
    // connection in time is there but silent.
    timed_out = !h && (errno == ETIMEDOUT || errno == EAGAIN || errno == EINPROGRESS);
    g_unreachable = h == nullptr;
    if (!h) {
      TraceUnreachable();
      return;
    }
    // While a read or write waits, libcups calls KeepWaiting every kWaitSlice seconds; 1 keeps
    // waiting and 0 abandons the exchange. A 3000 ms deadline thus allows about 30 slices.
    httpSetTimeout(h, kWaitSlice, &Http::KeepWaiting, this);
  }
  ~Http() {
    if (h) httpClose(h);
  }
  // KeepWaiting holds this object's address, so it must neither be copied nor moved; a copy would
  // also close the same connection twice.
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;
  explicit operator bool() const { return h != nullptr; }
  bool late() const { return timed_out; }

  // After a missed deadline the exchange is cut off, and g_unreachable and the trace report it as
  // if no scheduler answered.
  static int KeepWaiting(http_t*, void* self) {
    auto* http = static_cast<Http*>(self);
    if (NowMs() < http->deadline) return 1;
    http->timed_out = true;
    g_unreachable = true;
    TraceUnreachable();
    return 0;
  }
};

// Success statuses give 0 and a few give familiar error codes. Any other status below 0x10000 is
// shifted by 0x10000 (0x0400 becomes 0x10400), so it never reads as 0; larger ones pass unchanged.
DWORD ErrorOf(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_OK:
    case IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED:
    case IPP_STATUS_OK_CONFLICTING:
      return 0;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
      return ERROR_ACCESS_DENIED;
    case IPP_STATUS_ERROR_NOT_FOUND:
      return ERROR_INVALID_PRINTER_NAME;
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return ERROR_NOT_SUPPORTED;
    default:
      return static_cast<DWORD>(status) < 0x10000 ? 0x10000u + static_cast<DWORD>(status) : static_cast<DWORD>(status);
  }
}

std::string PrinterUri(const std::string& queue) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  return uri;
}

// An IPP request on a printer; the error code of its answer.
DWORD PrinterRequest(ipp_op_t op, const std::string& queue, const std::function<void(ipp_t*)>& more = {}) {
  Http http;
  // No connection answers as an unknown printer does.
  if (!http) return ERROR_INVALID_PRINTER_NAME;
  ipp_t* request = ippNewRequest(op);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // The callback adds operation-specific attributes after the printer URI and user name.
  if (more) more(request);
  // Adding or modifying a printer goes to /admin/, every other operation to /. The response is
  // deleted unread, and the result comes from cupsLastError.
  ippDelete(cupsDoRequest(http.h, request, op == IPP_OP_CUPS_ADD_MODIFY_PRINTER ? "/admin/" : "/"));
  return ErrorOf(cupsLastError());
}

void ReadMedia(http_t* http, cups_dest_t* dest, PrnPrinter& p) {
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (!info) return;
  int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  // At most 1000 sizes are read, whatever count the scheduler reports.
  for (int i = 0; i < count && i < 1000; ++i) {
    cups_size_t size{};
    if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
    if (size.width <= 0 || size.length <= 0) continue;
    PrnPaper paper;
    paper.media = size.media;
    paper.width = size.width;
    paper.length = size.length;
    paper.marginLeft = size.left;
    paper.marginTop = size.top;
    paper.marginRight = size.right;
    paper.marginBottom = size.bottom;
    // Sizes are matched by media name: the first one wins, and later ones with the same name are
    // dropped.
    bool dup = false;
    for (const auto& q : p.papers) dup = dup || q.media == paper.media;
    if (!dup) p.papers.push_back(paper);
  }
  cups_size_t def{};
  if (cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &def)) p.defaultMedia = def.media;
  p.color = cupsCheckDestSupported(http, dest, info, CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR) != 0;
  p.duplex = cupsCheckDestSupported(http, dest, info, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT) != 0;
  if (ipp_attribute_t* r = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
    int yres = 0;
    ipp_res_t units;
    int xres = ippGetResolution(r, 0, &yres, &units);
    // Per-centimetre values are converted with truncation: 118 per cm gives 299.72, stored as 299.
    if (units == IPP_RES_PER_CM) xres = static_cast<int>(xres * 2.54);
    // A value outside 72–4800 leaves p.resolution as it was.
    if (xres >= 72 && xres <= 4800) p.resolution = xres;
  }
  // At most 50 input sources are kept.
  if (ipp_attribute_t* src = cupsFindDestSupported(http, dest, info, "media-source"))
    for (int i = 0; i < ippGetCount(src) && i < 50; ++i)
      if (const char* s = ippGetString(src, i, nullptr)) p.sources.push_back(s);
  cupsFreeDestInfo(info);
  if (p.papers.empty()) {
    // A raw queue names no media: the usual sheets.
    for (const char* media : {"iso_a4_210x297mm", "iso_a3_297x420mm", "na_letter_8.5x11in"}) {
      PrnPaper paper;
      paper.media = media;
      auto s = Prn_PwgSize(media);
      paper.width = s->first;
      paper.length = s->second;
      p.papers.push_back(paper);
    }
  }
  // Without a scheduler default, the first listed paper becomes the default, including a fallback
  // sheet.
  if (p.defaultMedia.empty() && !p.papers.empty()) p.defaultMedia = p.papers.front().media;
  // Codes are assigned only once the list is final, fallback sheets included.
  Prn_AssignPaperCodes(p.papers);
}

// Buffers the whole document in memory: Write never fails, and nothing reaches the scheduler until
// Finish.
class CupsWriter : public PrnJobWriter {
 public:
  CupsWriter(std::string queue, std::string title, std::vector<std::pair<std::string, std::string>> options)
      : queue_(std::move(queue)), title_(std::move(title)), options_(std::move(options)) {}
  bool Write(const unsigned char* data, size_t size) override {
    data_.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  // The whole document goes at once: a failure in between leaves no half
  // job, and the caller keeps the bytes for print/unsent.
  DWORD Finish() override {
    Http http(kDocumentMs);
    if (!http) return ERROR_INVALID_PRINTER_NAME;
    cups_dest_t* dest = cupsGetNamedDest(http.h, queue_.c_str(), nullptr);
    if (!dest) return ERROR_INVALID_PRINTER_NAME;
    cups_dinfo_t* info = cupsCopyDestInfo(http.h, dest);
    cups_option_t* options = nullptr;
    int count = 0;
    // cupsAddOption returns the new count, which has to be threaded through each call.
    for (const auto& [k, v] : options_) count = cupsAddOption(k.c_str(), v.c_str(), count, &options);
    int job = 0;
    std::string title = ToUtf8(title_);
    DWORD error = ErrorOf(cupsCreateDestJob(http.h, dest, info, &job, title.c_str(), count, options));
    if (!error && job > 0) {
      // The document is sent as PDF, marked as the last one of the job, with every byte written in
      // one call.
      if (cupsStartDestDocument(http.h, dest, info, job, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) !=
              HTTP_STATUS_CONTINUE ||
          cupsWriteRequestData(http.h, data_.data(), data_.size()) != HTTP_STATUS_CONTINUE) {
        // If the last error still reads as success, the failure becomes ERROR_NOT_SUPPORTED, so it
        // is never reported as 0. The document is then finished and the job cancelled, so no
        // partial job stays queued.
        error = ErrorOf(cupsLastError());
        if (!error) error = ERROR_NOT_SUPPORTED;
        cupsFinishDestDocument(http.h, dest, info);
        cupsCancelDestJob(http.h, dest, job);
      } else {
        error = ErrorOf(cupsFinishDestDocument(http.h, dest, info));
      }
    } else if (!error) {
      // Creation that reports success but returns no job id is treated as a failure.
      error = ERROR_NOT_SUPPORTED;
    }
    cupsFreeOptions(count, options);
    if (info) cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return error;
  }
  // Only drops the buffered bytes, because nothing has been sent yet.
  void Cancel() override { data_.clear(); }

 private:
  std::string queue_, title_;
  std::vector<std::pair<std::string, std::string>> options_;
  std::string data_;
};

// Jobs asks for exactly these attributes, and its parser reads only these names.
const char* kJobAttributes[] = {"job-id", "job-name", "job-originating-user-name", "job-state",
                                "job-state-reasons", "job-impressions", "job-impressions-completed",
                                "job-k-octets", "document-format", "time-at-creation", "media",
                                "copies", "orientation-requested", "sides", "print-color-mode"};

class CupsBackend : public PrnQueueBackend {
 public:
  // List and DefaultQueue each run a full Listing, so calling both costs two exchanges.
  std::vector<PrnPrinter> List() override { return Listing().queues; }

  std::optional<std::string> DefaultQueue() override { return Listing().defaultQueue; }

  // One exchange gives the queues and the default. A scheduler that does
  // not answer within the deadline, answers with a server error, or cannot
  // be reached at all (its socket gone, the connection refused) did not
  // answer: no queues, and the caller may keep those it knew. Taken for
  // "answered, no queues", a print system that is down would let a sheet
  // meant for its default queue go to a file printer instead.
  PrnQueueAnswer Listing() override {
    PrnQueueAnswer answer;
    Http http;
    answer.answered = false;
    if (!http) return answer;
    std::vector<PrnPrinter>& out = answer.queues;
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(http.h, &dests);
    // Zero destinations alongside a server-error status counts as a refusal. Zero destinations
    // with a success status is a real empty list.
    const bool refused = n == 0 && cupsLastError() >= IPP_STATUS_ERROR_INTERNAL;
    for (int i = 0; i < n; ++i) {
      cups_dest_t* d = &dests[i];
      // Only base destinations are listed; their instances are skipped.
      if (d->instance) continue;
      PrnPrinter p;
      p.kind = PrnKind::Queue;
      p.queue = d->name;
      p.name = ToCp932(d->name);
      if (p.name.empty()) continue;
      auto opt = [&](const char* key) {
        const char* v = cupsGetOption(key, d->num_options, d->options);
        return std::string(v ? v : "");
      };
      p.port = Prn_PortFromDeviceUri(opt("device-uri"));
      p.location = ToCp932(opt("printer-location").c_str());
      p.comment = ToCp932(opt("printer-info").c_str());
      p.driver = ToCp932(opt("printer-make-and-model").c_str());
      if (p.driver.empty()) p.driver = "CUPS";
      // IPP printer-state 5 is stopped (3 is idle, 4 is processing).
      p.paused = opt("printer-state") == "5";
      // A missing attribute counts as accepting; only an explicit "false" turns it off.
      p.accepting = opt("printer-is-accepting-jobs") != "false";
      p.reasons = opt("printer-state-reasons");
      int type = std::atoi(opt("printer-type").c_str());
      p.network = (type & CUPS_PRINTER_REMOTE) != 0;
      // Media are read over the same connection, under the same deadline as the listing.
      ReadMedia(http.h, d, p);
      out.push_back(std::move(p));
    }
    // The default's name is copied before cupsFreeDests releases the array.
    if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) answer.defaultQueue = d->name;
    cupsFreeDests(n, dests);
    // A late or refused exchange discards whatever was gathered, so partial results never pass as
    // an answer.
    answer.answered = !http.late() && !refused;
    if (!answer.answered) {
      out.clear();
      answer.defaultQueue.reset();
    }
    return answer;
  }

  DWORD SetPaused(const PrnPrinter& p, bool paused) override {
    return PrinterRequest(paused ? IPP_OP_PAUSE_PRINTER : IPP_OP_RESUME_PRINTER, p.queue);
  }
  DWORD Purge(const PrnPrinter& p) override { return PrinterRequest(IPP_OP_PURGE_JOBS, p.queue); }
  DWORD SetPort(const PrnPrinter& p, const std::string& uri) override {
    return PrinterRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, p.queue, [&](ipp_t* r) {
      ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, uri.c_str());
    });
  }

  std::vector<PrnJob> Jobs(const PrnPrinter& p, bool finished_too) override {
    std::vector<PrnJob> out;
    Http http;
    if (!http) return out;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(p.queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 finished_too ? "all" : "not-completed");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(sizeof kJobAttributes / sizeof *kJobAttributes), nullptr, kJobAttributes);
    ipp_t* response = cupsDoRequest(http.h, request, "/");
    PrnJob job;
    // A job is kept only once it has a positive id, so the operation-attributes group ahead of the
    // first job is discarded at the first separator.
    auto flush = [&] {
      if (job.id > 0) out.push_back(job);
      job = PrnJob();
    };
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
      const char* name = ippGetName(a);
      // A nameless attribute separates groups in the response, so it closes the job collected so
      // far.
      if (!name) {
        flush();
        continue;
      }
      std::string n = name;
      if (n == "job-id") job.id = ippGetInteger(a, 0);
      else if (n == "job-name") job.document = ToCp932(ippGetString(a, 0, nullptr));
      else if (n == "job-originating-user-name") job.user = ToCp932(ippGetString(a, 0, nullptr));
      else if (n == "job-state") {
        switch (ippGetInteger(a, 0)) {
          case IPP_JSTATE_PENDING: job.state = "pending"; break;
          case IPP_JSTATE_HELD: job.state = "held"; break;
          case IPP_JSTATE_PROCESSING: job.state = "processing"; break;
          case IPP_JSTATE_STOPPED: job.state = "stopped"; break;
          case IPP_JSTATE_CANCELED: job.state = "canceled"; break;
          case IPP_JSTATE_ABORTED: job.state = "aborted"; break;
          // Every state not listed above, completed included, is reported as completed.
          default: job.state = "completed"; break;
        }
      } else if (n == "job-state-reasons") {
        for (int i = 0; i < ippGetCount(a); ++i)
          if (const char* s = ippGetString(a, i, nullptr); s && std::strcmp(s, "job-incoming") == 0)
            job.incoming = true;
      } else if (n == "job-impressions") job.pages = ippGetInteger(a, 0);
      else if (n == "job-impressions-completed") job.pagesPrinted = ippGetInteger(a, 0);
      else if (n == "job-k-octets") job.size = static_cast<int64_t>(ippGetInteger(a, 0)) * 1024;
      else if (n == "document-format") job.datatype = ippGetString(a, 0, nullptr);
      else if (n == "time-at-creation") job.submitted = ippGetInteger(a, 0);
      else if (n == "media" || n == "sides" || n == "print-color-mode") {
        if (const char* s = ippGetString(a, 0, nullptr)) job.options.emplace_back(n, s);
      } else if (n == "copies" || n == "orientation-requested") {
        job.options.emplace_back(n, std::to_string(ippGetInteger(a, 0)));
      }
    }
    // The last job has no separator after it, so it is flushed here.
    flush();
    ippDelete(response);
    return out;
  }

  DWORD ControlJob(const PrnPrinter& p, int id, int command) override {
    // 1 holds the job and 2 releases it; any other value, 0 or 3 for example, cancels it.
    ipp_op_t op = command == 1 ? IPP_OP_HOLD_JOB : command == 2 ? IPP_OP_RELEASE_JOB : IPP_OP_CANCEL_JOB;
    return PrinterRequest(op, p.queue,
                          [&](ipp_t* r) { ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id); });
  }

  std::unique_ptr<PrnJobWriter> StartJob(const PrnPrinter& p, const std::string& title,
                                         const std::vector<std::pair<std::string, std::string>>& options,
                                         DWORD* error) override {
    // Starting never fails, because no connection is made until Finish.
    if (error) *error = 0;
    return std::make_unique<CupsWriter>(p.queue, title, options);
  }
};

}  // namespace

std::shared_ptr<PrnQueueBackend> Prn_CupsBackend() { return std::make_shared<CupsBackend>(); }

std::string Prn_CupsServer() { return cupsServer(); }

bool Prn_CupsUnreachable() { return g_unreachable; }

// Zero or a negative value restores 3000 ms.
void Prn_SetCupsDeadlineMs(int ms) { g_exchange_ms = ms > 0 ? ms : 3000; }

std::string Prn_PortFromDeviceUri(const std::string& uri) {
  const std::string lp = "parallel:/dev/lp";
  // The digits after lp are read with atoi, so parallel:/dev/lp0 gives LPT1:, and non-digits there
  // read as 0.
  if (uri.compare(0, lp.size(), lp) == 0) {
    int n = std::atoi(uri.c_str() + lp.size());
    return "LPT" + std::to_string(n + 1) + ":";
  }
  size_t scheme = uri.find("://");
  // A URI without :// is returned unchanged, for example file:/dev/null.
  if (scheme == std::string::npos) return uri;
  size_t hostStart = scheme + 3;
  size_t pathStart = uri.find('/', hostStart);
  size_t at = uri.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
  if (at != std::string::npos && at >= hostStart) return uri.substr(0, hostStart) + uri.substr(at + 1);
  return uri;
}

/*
 * Works as an in-memory queue backend for tests, holding its queues, jobs and delivered documents
 * in vectors under one mutex. StartJob checks the queue and returns a writer that buffers the
 * document. Only its Finish hands the document to Deliver, which records a job and keeps the
 * document unless the queue is gone or set to refuse. Jobs finish at once as completed, or stay
 * pending on a paused queue, so tests can then hold, release, cancel or purge them.
 */
#include "platform/print/testing/fake_queues.h"

namespace {

class FakeWriter : public PrnJobWriter {
 public:
  FakeWriter(PrnFakeQueues* owner, PrnFakeQueues::Document doc) : owner_(owner), doc_(std::move(doc)) {}
  // Write always succeeds and only appends; nothing reaches the queues before Finish.
  bool Write(const unsigned char* data, size_t size) override {
    doc_.data.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  // Deliver gets a copy of the document, and Cancel only empties the buffer without telling the
  // owner.
  DWORD Finish() override { return owner_->Deliver(doc_); }
  void Cancel() override { doc_.data.clear(); }

 private:
  PrnFakeQueues* owner_;
  PrnFakeQueues::Document doc_;
};

}  // namespace

// Matches the backend name held in queue, not the display name; every caller holds lock_ around
// it.
PrnFakeQueues::Queue* PrnFakeQueues::Find(const std::string& name) {
  for (auto& q : queues_)
    if (q.printer.queue == name) return &q;
  return nullptr;
}

void PrnFakeQueues::AddQueue(const std::string& name, const std::vector<std::string>& media, bool color,
                             bool duplex) {
  std::lock_guard<std::mutex> g(lock_);
  Queue q;
  q.printer.kind = PrnKind::Queue;
  // The display name and the backend name are the same text for a fake queue.
  q.printer.name = q.printer.queue = name;
  q.printer.driver = "fake";
  q.printer.port = "vekfile:/" + name;
  q.printer.color = color;
  q.printer.duplex = duplex;
  for (const auto& m : media) {
    // Media that Prn_PwgSize cannot size are skipped, so a queue may end up with no papers and no
    // default media.
    auto size = Prn_PwgSize(m);
    if (!size) continue;
    PrnPaper paper;
    paper.media = m;
    paper.width = size->first;
    paper.length = size->second;
    paper.marginLeft = paper.marginTop = paper.marginRight = paper.marginBottom = 423;  // 1/6 inch
    q.printer.papers.push_back(paper);
  }
  // Codes are assigned only once every paper is in, and the first paper then becomes the default
  // media.
  Prn_AssignPaperCodes(q.printer.papers);
  if (!q.printer.papers.empty()) q.printer.defaultMedia = q.printer.papers.front().media;
  queues_.push_back(q);
}

// Only the first queue with that name is removed; its jobs and documents stay in their lists.
void PrnFakeQueues::RemoveQueue(const std::string& name) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto it = queues_.begin(); it != queues_.end(); ++it)
    if (it->printer.queue == name) {
      queues_.erase(it);
      return;
    }
}

// A nonzero error makes each later Deliver to the queue return it, and 0 accepts again; an unknown
// name is ignored.
void PrnFakeQueues::Refuse(const std::string& name, DWORD error) {
  std::lock_guard<std::mutex> g(lock_);
  if (Queue* q = Find(name)) q->refuse = error;
}

void PrnFakeQueues::SetReasons(const std::string& name, const std::string& reasons) {
  std::lock_guard<std::mutex> g(lock_);
  if (Queue* q = Find(name)) q->printer.reasons = reasons;
}

std::vector<PrnFakeQueues::Document> PrnFakeQueues::Documents() const {
  std::lock_guard<std::mutex> g(lock_);
  return documents_;
}

std::vector<PrnJob> PrnFakeQueues::AllJobs() const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<PrnJob> out;
  for (const auto& j : jobs_) out.push_back(j.second);
  return out;
}

std::vector<PrnPrinter> PrnFakeQueues::List() {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<PrnPrinter> out;
  for (const auto& q : queues_) out.push_back(q.printer);
  return out;
}

std::optional<std::string> PrnFakeQueues::DefaultQueue() {
  std::lock_guard<std::mutex> g(lock_);
  // An empty default_ reads as no default queue.
  if (default_.empty()) return std::nullopt;
  return default_;
}

DWORD PrnFakeQueues::SetPaused(const PrnPrinter& p, bool paused) {
  std::lock_guard<std::mutex> g(lock_);
  Queue* q = Find(p.queue);
  if (!q) return ERROR_INVALID_PRINTER_NAME;
  q->printer.paused = paused;
  return 0;
}

DWORD PrnFakeQueues::Purge(const PrnPrinter& p) {
  std::lock_guard<std::mutex> g(lock_);
  // Only pending and held jobs of the queue are canceled, and 0 is returned even for an unknown
  // queue.
  for (auto& j : jobs_)
    if (j.first == p.queue && (j.second.state == "pending" || j.second.state == "held")) j.second.state = "canceled";
  return 0;
}

DWORD PrnFakeQueues::SetPort(const PrnPrinter& p, const std::string& port) {
  std::lock_guard<std::mutex> g(lock_);
  Queue* q = Find(p.queue);
  if (!q) return ERROR_INVALID_PRINTER_NAME;
  q->printer.port = port;
  return 0;
}

std::vector<PrnJob> PrnFakeQueues::Jobs(const PrnPrinter& p, bool finished_too) {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<PrnJob> out;
  for (const auto& j : jobs_) {
    if (j.first != p.queue) continue;
    bool finished = j.second.state == "completed" || j.second.state == "canceled" || j.second.state == "aborted";
    if (!finished || finished_too) out.push_back(j.second);
  }
  return out;
}

DWORD PrnFakeQueues::ControlJob(const PrnPrinter& p, int id, int command) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto& j : jobs_) {
    if (j.first != p.queue || j.second.id != id) continue;
    std::string& state = j.second.state;
    // Hold works only on a pending job, release only on a held one, and cancel on anything but a
    // completed one. Any other pair, such as hold on a held job, returns ERROR_INVALID_PARAMETER,
    // as does an unknown id.
    if (command == 1 && state == "pending") state = "held";
    else if (command == 2 && state == "held") state = "pending";
    else if (command == 3 && state != "completed") state = "canceled";
    else return ERROR_INVALID_PARAMETER;
    return 0;
  }
  return ERROR_INVALID_PARAMETER;
}

std::unique_ptr<PrnJobWriter> PrnFakeQueues::StartJob(const PrnPrinter& p, const std::string& title,
                                                      const std::vector<std::pair<std::string, std::string>>& options,
                                                      DWORD* error) {
  std::lock_guard<std::mutex> g(lock_);
  if (!Find(p.queue)) {
    if (error) *error = ERROR_INVALID_PRINTER_NAME;
    return nullptr;
  }
  Document doc;
  doc.queue = p.queue;
  doc.title = title;
  doc.options = options;
  return std::make_unique<FakeWriter>(this, doc);
}

DWORD PrnFakeQueues::Deliver(Document doc) {
  std::lock_guard<std::mutex> g(lock_);
  Queue* q = Find(doc.queue);
  if (!q) return ERROR_INVALID_PRINTER_NAME;
  // A refusal records no job and no document, and uses up no job number.
  if (q->refuse) return q->refuse;
  // Job numbers count up across all queues, not per queue.
  doc.job = nextJob_++;
  PrnJob job;
  job.id = doc.job;
  job.document = doc.title;
  job.user = "vek";
  // A paused queue keeps the job pending; otherwise it is completed at once.
  job.state = q->printer.paused ? "pending" : "completed";
  job.options = doc.options;
  job.size = static_cast<int64_t>(doc.data.size());
  job.datatype = "application/pdf";
  jobs_.emplace_back(doc.queue, job);
  documents_.push_back(std::move(doc));
  return 0;
}

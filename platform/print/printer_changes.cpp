// The watcher thread behind change notification: it compares what the
// printers look like now with what they looked like last time and tells the
// notification handles and windows that asked.
#include "platform/print/printer_changes.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/threads.h"
#include "platform/print/printer_handles.h"
#include "platform/print/printers.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

constexpr int kDefaultPollMs = 2000;
constexpr UINT kTellWindowMs = 5000;

// One printer as the watcher saw it: its settings, its state and, when a
// notification asks for jobs, each job's state.
struct Seen {
  std::string settings, state;
  bool jobsRead = false;
  std::map<int, std::string> jobs;
};
using Picture = std::map<std::string, Seen>;

struct Notification {
  HANDLE printer = 0;
  std::string name;
  DWORD filter = 0;
  DWORD pending = 0;
  bool printerClosed = false;
};

std::string Settings(const PrnPrinter& p) {
  std::string s = (p.kind == PrnKind::File ? "file|" : "queue|") + p.port + "|" + p.driver + "|" + p.comment +
                  "|" + p.location + "|" + p.folder + "|" + p.defaultMedia + "|" + (p.postscript ? "ps" : "pdf") +
                  "|" + std::to_string(p.resolution) + (p.color ? "|color" : "|mono") + (p.duplex ? "|duplex" : "");
  for (const auto& paper : p.papers) s += "|" + paper.media;
  return s;
}

std::string State(const PrnPrinter& p) {
  return std::string(p.paused ? "paused|" : "idle|") + (p.accepting ? "accepting|" : "rejecting|") + p.reasons;
}

// vek.conf's identity: a new one makes the configuration read again.
std::string ConfIdentity() {
  std::string root = Kernel_RootDir();
  struct stat st {};
  if (root.empty() || ::stat((root + "/vek.conf").c_str(), &st) != 0) return "none";
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
         "." + std::to_string(st.st_mtim.tv_nsec);
}

class Watcher {
 public:
  ~Watcher() {
    std::thread old;
    {
      std::lock_guard<std::mutex> g(lock_);
      stop_ = true;
      old = std::move(thread_);
    }
    wake_.notify_all();
    if (old.joinable()) old.join();
  }

  HANDLE Add(HANDLE printer, const std::string& name, DWORD filter) {
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!event) return INVALID_HANDLE_VALUE;
    LookNow(name);
    {
      std::lock_guard<std::mutex> g(lock_);
      notes_[event] = Notification{printer, name, filter, 0, false};
      EnsureRunning();
    }
    return event;
  }

  BOOL Next(HANDLE change, DWORD* changes) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = notes_.find(change);
    if (it == notes_.end() || it->second.printerClosed) {
      if (changes) *changes = 0;
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (changes) *changes = it->second.pending;
    it->second.pending = 0;
    ResetEvent(change);
    return TRUE;
  }

  BOOL Close(HANDLE change) {
    {
      std::lock_guard<std::mutex> g(lock_);
      if (!notes_.erase(change)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
      }
    }
    wake_.notify_all();
    CloseHandle(change);
    return TRUE;
  }

  void PrinterClosed(HANDLE printer) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& [event, note] : notes_)
      if (note.printer == printer) {
        note.printerClosed = true;
        SetEvent(event);
      }
  }

  BOOL Watch(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    LookNow("");
    std::lock_guard<std::mutex> g(lock_);
    if (std::find(windows_.begin(), windows_.end(), hwnd) == windows_.end()) windows_.push_back(hwnd);
    EnsureRunning();
    return TRUE;
  }

  void Unwatch(HWND hwnd) {
    std::lock_guard<std::mutex> g(lock_);
    windows_.erase(std::remove(windows_.begin(), windows_.end(), hwnd), windows_.end());
    wake_.notify_all();
  }

  void SetPollMs(int ms) {
    {
      std::lock_guard<std::mutex> g(lock_);
      pollMs_ = std::max(ms, 10);
    }
    wake_.notify_all();
  }

 private:
  // Starts the thread unless it runs; a thread that ended is joined first.
  // Called under lock_.
  void EnsureRunning() {
    if (running_) return;
    if (thread_.joinable()) {
      // It has decided to end (running_ is false) and takes no lock again.
      thread_.join();
    }
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }

  bool Idle() const { return notes_.empty() && windows_.empty(); }

  void Run() {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
      // Woken early (the last watcher gone, a new interval), it looks early:
      // that costs one look and keeps a new interval from waiting the old one.
      wake_.wait_for(g, std::chrono::milliseconds(pollMs_));
      if (stop_ || Idle()) {
        running_ = false;
        return;
      }
      g.unlock();
      Look(std::string());
      g.lock();
    }
  }

  // A baseline for a new watcher: what changed until now is reported to the
  // earlier ones, and `jobsOf` has its jobs read from here on.
  void LookNow(const std::string& jobsOf) { Look(jobsOf); }

  // Looks at the printers, then reports the difference to last time.
  void Look(const std::string& alsoJobsOf) {
    std::unique_lock<std::mutex> looking(lookLock_);
    std::set<std::string> jobNames;
    if (!alsoJobsOf.empty()) jobNames.insert(alsoJobsOf);
    {
      std::lock_guard<std::mutex> g(lock_);
      for (const auto& [event, note] : notes_)
        if (note.filter & PRINTER_CHANGE_JOB) jobNames.insert(note.name);
    }
    std::string conf = ConfIdentity();
    if (conf != confIdentity_) {
      if (!confIdentity_.empty()) Kernel_ConfigReload();
      confIdentity_ = conf;
    }
    Picture now;
    for (const PrnPrinter& p : Prn_Printers()) {
      Seen& s = now[p.name];
      s.settings = Settings(p);
      s.state = State(p);
      if (p.kind == PrnKind::Queue && jobNames.count(p.name)) {
        s.jobsRead = true;
        for (const PrnJob& j : Prn_QueueBackend()->Jobs(p, false)) s.jobs[j.id] = j.state + (j.incoming ? "+" : "");
      }
    }
    std::vector<HWND> tell;
    {
      std::lock_guard<std::mutex> g(lock_);
      bool devices = false;
      if (looked_) devices = Report(picture_, now);
      picture_ = std::move(now);
      looked_ = true;
      if (devices) tell = windows_;
    }
    // A window's answer may watch or look itself: no lock is held meanwhile.
    looking.unlock();
    for (HWND hwnd : tell) {
      ULONG_PTR result = 0;
      if (!IsWindow(hwnd)) {
        Unwatch(hwnd);
        continue;
      }
      SendMessageTimeoutA(hwnd, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("devices"), SMTO_ABORTIFHUNG,
                          kTellWindowMs, &result);
    }
  }

  // Gives each notification its changes; true when a printer was added,
  // deleted or its settings changed (the windows' news). Under lock_.
  bool Report(const Picture& before, const Picture& now) {
    bool devices = false;
    std::map<std::string, DWORD> changed;  // printer name -> bits
    DWORD added = 0;
    for (const auto& [name, s] : now) {
      auto old = before.find(name);
      if (old == before.end()) {
        added = PRINTER_CHANGE_ADD_PRINTER;
        devices = true;
        continue;
      }
      DWORD bits = 0;
      if (old->second.settings != s.settings) {
        bits |= PRINTER_CHANGE_SET_PRINTER;
        devices = true;
      }
      if (old->second.state != s.state) bits |= PRINTER_CHANGE_SET_PRINTER;
      if (old->second.jobsRead && s.jobsRead) {
        for (const auto& [id, state] : s.jobs) {
          auto j = old->second.jobs.find(id);
          if (j == old->second.jobs.end()) bits |= PRINTER_CHANGE_ADD_JOB;
          else if (j->second != state) bits |= PRINTER_CHANGE_SET_JOB;
        }
        for (const auto& [id, state] : old->second.jobs)
          if (!s.jobs.count(id)) bits |= PRINTER_CHANGE_DELETE_JOB;
      }
      if (bits) changed[name] = bits;
    }
    for (const auto& [name, s] : before)
      if (!now.count(name)) {
        changed[name] |= PRINTER_CHANGE_DELETE_PRINTER;
        devices = true;
      }
    for (auto& [event, note] : notes_) {
      auto c = changed.find(note.name);
      DWORD bits = (added | (c == changed.end() ? 0 : c->second)) & note.filter;
      if (!bits) continue;
      note.pending |= bits;
      SetEvent(event);
    }
    return devices;
  }

  std::mutex lock_;
  std::mutex lookLock_;  // one look at a time: the pictures follow each other
  std::condition_variable wake_;
  std::thread thread_;
  bool running_ = false, stop_ = false, looked_ = false;
  int pollMs_ = kDefaultPollMs;
  std::map<HANDLE, Notification> notes_;
  std::vector<HWND> windows_;
  Picture picture_;
  std::string confIdentity_;
};

Watcher& TheWatcher() {
  static Watcher watcher;
  return watcher;
}

}  // namespace

HANDLE FindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD, void*) {
  if (!(filter & PRINTER_CHANGE_ALL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto p = Prn_HandlePrinter(printer);
  if (!p) return INVALID_HANDLE_VALUE;
  return TheWatcher().Add(printer, p->name, filter & PRINTER_CHANGE_ALL);
}

BOOL FindNextPrinterChangeNotification(HANDLE change, DWORD* changes, void*, void** info) {
  if (info) *info = nullptr;
  return TheWatcher().Next(change, changes);
}

BOOL FindClosePrinterChangeNotification(HANDLE change) { return TheWatcher().Close(change); }

BOOL PrnSys_WatchDevices(HWND hwnd) { return TheWatcher().Watch(hwnd); }

void PrnSys_UnwatchDevices(HWND hwnd) { TheWatcher().Unwatch(hwnd); }

void Prn_ChangesPrinterClosed(HANDLE printer) { TheWatcher().PrinterClosed(printer); }

void Prn_SetChangePollMs(int ms) { TheWatcher().SetPollMs(ms); }

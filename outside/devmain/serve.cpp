// The order loop: one order at a time, answered before anything it starts
// is reported, so the requester is never kept waiting on its own status
// pipe.
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/devdef/device_def.h"
#include "drawlib/pen_attr.h"
#include "maker/settings/settings.h"
#include "outside/devmain/devmain.h"
#include "outside/devmain/plot_log.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/system.h"
#include "platform/kernel/trace_pipe.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

constexpr DWORD kOrderTimeoutMs = 30000;

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Kernel_TraceSend(text);
}

// Print jobs run one after another on a thread of their own.
class Plotter {
 public:
  Plotter(const VekDeviceDef& device, int step_ms) : device_(device), step_ms_(step_ms) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Plotter() { Stop(); }
  void Add(const DevMainJob& job) {
    std::lock_guard<std::mutex> hold(lock_);
    jobs_.push_back(job);
    wake_.notify_one();
  }
  // Ends the job in hand (its log says ABORTED, nothing is reported) and
  // drops those not begun. A device that finishes its sheet before it stops
  // (finish_in_hand) plots the job in hand to its end and reports it first.
  void Stop(bool finish_in_hand = false) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      jobs_.clear();
      if (finish_in_hand) idle_.wait(hold, [this] { return !busy_; });
      stop_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    for (;;) {
      DevMainJob job;
      {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = jobs_.front();
        jobs_.pop_front();
        busy_ = true;
      }
      char status[kDevPipeNameSize + 1] = {};
      std::memcpy(status, job.order.head.status_pipe, kDevPipeNameSize);
      DevMain_PlotJob(job, device_, step_ms_, stop_, [&](int16_t state, int16_t sub_state) {
        DevStatusMsg message{};
        message.kind = kDevStatusKind;
        message.state = state;
        message.sub_state = sub_state;
        if (!DevMain_SendStatus(status, message))
          Trace("devmain: job %d: status %d not delivered to %s\n", job.number, state, status);
      });
      std::lock_guard<std::mutex> hold(lock_);
      busy_ = false;
      idle_.notify_all();
    }
  }
  VekDeviceDef device_;
  int step_ms_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<DevMainJob> jobs_;
  bool busy_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Coordinate reading from <spool dir>\PLOT\DIGITIZE.TXT: each line is one
// press of the digitiser, reported once and in order. The dialogs start a
// reading at every focused field, so a new reading goes on with the next
// press; only a file written anew starts again from its first line.
struct Digitizer {
  std::vector<std::pair<double, double>> points;
  size_t next = 0;
  bool reading = false;
  bool known = false;
  crt_stat_t seen{};
  std::string bytes;

  void Begin(int mid) {
    reading = true;
    std::string path = DevMain_PlotFolder(mid) + "\\DIGITIZE.TXT";
    crt_stat_t now{};
    std::string text;
    bool present = crt_stat(path.c_str(), &now) == 0 && Read(path, &text);
    if (!present) {
      known = false;
      points.clear();
      next = 0;
      return;
    }
    if (known && now.mtime == seen.mtime && now.size == seen.size && text == bytes) return;
    known = true;
    seen = now;
    bytes = text;
    points.clear();
    next = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      double x, y;
      if (std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2) points.push_back({x, y});
    }
  }
  static bool Read(const std::string& path, std::string* out) {
    FILE* f = crt_fopen(path.c_str(), "rb");
    if (!f) return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
    std::fclose(f);
    return true;
  }
  // The next point as state 7, code 6; nothing when none is left.
  void SendNext(const char* status_pipe) {
    if (!reading || next >= points.size()) return;
    DevStatusMsg message{};
    message.kind = kDevStatusKind;
    message.state = kDevStateRead;
    message.code = kDevCodeCoordinate;
    message.read_x = points[next].first;
    message.read_y = points[next].second;
    ++next;
    DevMain_SendStatus(status_pipe, message);
  }
};

// Manual operation: a log of its own beside the job logs, with every order
// and the reply it got, so the road from a dialog to the device can be
// compared line by line.
class Manual {
 public:
  explicit Manual(const VekDeviceDef& device) : device_(device) {}
  bool IsOpen() const { return log_.IsOpen(); }
  bool Begin(int mid, int number, const DevOrder& order) {
    VekPrintCondition condition;
    if (IsOpen() || !VekPrn_QueryPrintingSheet(order.manual_begin.path, &condition)) return false;
    std::string folder = DevMain_PlotFolder(mid);
    crt_mkdir(folder.c_str());
    char name[32];
    std::snprintf(name, sizeof name, "\\%08d.LOG", number);
    if (!log_.Open(folder + name)) return false;
    empty_ = DevMain_EmptyStockers(mid);
    log_.Line("MANUAL %d MID %d STATUS %s", number, mid, order.head.status_pipe);
    log_.Line("PRINTSHEET %s", order.manual_begin.path);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&condition);
    log_.Line("SHEET KIND %u MIRROR %u", bytes[kManualKindByte], condition.mirror);
    return true;
  }
  // The reply of a manual order of the open operation.
  int16_t Command(const DevOrderManual& m) {
    switch (m.sub_command) {
      case kDevManualPen: {
        uint16_t pen;
        std::memcpy(&pen, m.argument, 2);
        bool usable = VekDev_PenNoInRange(&device_, pen) && !empty_.count(pen);
        int16_t reply = usable ? 0 : 1;
        log_.Line("PEN %u REPLY %d", pen, reply);
        return reply;
      }
      case kDevManualElement: {
        log_.Line("DRAW %s REPLY 0", DevMain_ManualElementText(m).c_str());
        int16_t w[4];
        double v[3];
        std::memcpy(w, m.params, sizeof w);
        std::memcpy(v, reinterpret_cast<const uint8_t*>(m.params) + 8, sizeof v);
        log_.Line("BLOCK %d %d %d %d %.3f %.3f %.3f", w[0], w[1], w[2], w[3], v[0], v[1], v[2]);
        log_.Line("TEXT %s", DevMain_ManualText(m).c_str());
        return 0;
      }
      case kDevManualMove: {
        double x, y;
        std::memcpy(&x, reinterpret_cast<const uint8_t*>(&m) + 1026, 8);
        std::memcpy(&y, reinterpret_cast<const uint8_t*>(&m) + 1034, 8);
        // Written so that a target that is no number is refused as well.
        bool inside = x >= 0 && x <= VekDevDef_PaperWidthMm(&device_) && y >= 0 &&
                      y <= VekDevDef_PaperHeightMm(&device_);
        log_.Line("MOVE %.3f %.3f%s", x, y, inside ? "" : " REFUSED");
        return inside ? 0 : 1;
      }
      case kDevManualExecute: log_.Line("EXECUTE REPLY 0"); return 0;
      case kDevManualLimitSwitch: log_.Line("SWITCH %u", m.argument[0]); return 0;
      default: log_.Line("UNKNOWN %d", m.sub_command); return 0;
    }
  }
  void End(const char* last = "END MANUAL") {
    if (!log_.IsOpen()) return;
    log_.Line("%s", last);
    log_.Close();
  }
  // An operation the program leaves while it is open.
  ~Manual() { End("ABORTED"); }

 private:
  static constexpr int kManualKindByte = 208;
  VekDeviceDef device_;
  std::set<int> empty_;
  DevMainLog log_;
};

// A number from the machine's [DEVMAIN] section (milliseconds or a switch), 0 when unset.
int SectionNumber(int mid, const char* key) {
  char value[32] = {};
  if (VekIni_ReadMidIni_Open(mid)) {
    VekIni_ReadMidIni("DEVMAIN", key, "0", value, sizeof value);
    VekIni_ReadMidIni_Close();
  }
  int ms = std::atoi(value);
  return ms < 0 ? 0 : ms;
}

}  // namespace

int DevMain_Serve(int mid) {
  VekDeviceDef device;
  if (!device_machine_read(mid, &device))
    return Kernel_PrintError("devmain", "machine " + std::to_string(mid) + " has no device definition");
  // A device whose port takes a while to open serves only after it
  // (StartMs): the suite's programs must wait for the pipe, not find it.
  if (const int start_ms = SectionNumber(mid, "StartMs")) Sleep(static_cast<DWORD>(start_ms));
  char name[32];
  std::snprintf(name, sizeof name, "\\PIPE\\MD%d", mid);
  HANDLE pipe = Nmp_MakePipe(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_WRITE_THROUGH, 0, kDevOrderSize);
  if (pipe == INVALID_HANDLE_VALUE) {
    Kernel_PrintError("devmain", "machine " + std::to_string(mid) + " is already served by another devmain");
    return kDevMainExitServed;
  }
  Trace("devmain %d: serving %s\n", mid, name);
  int next_number = DevMain_NextJobNumber(mid);
  Plotter plotter(device, SectionNumber(mid, "StepMs"));
  Digitizer digitizer;
  Manual manual(device);
  for (;;) {
    if (!Nmp_Connect(pipe)) break;
    // A requester that stalls in the middle of an order is dropped, so the
    // machine never stops answering.
    Nmp_SetTimeout(pipe, kOrderTimeoutMs);
    DevOrder order;
    DWORD count = 0;
    if (!Nmp_Read(pipe, order.bytes, kDevOrderSize, &count) || count != kDevOrderSize) {
      Nmp_DisConnect(pipe);
      continue;
    }
    const bool ours = DevMain_OrderAcceptable(order, mid);
    const int16_t kind = order.head.kind;
    char status[kDevPipeNameSize + 1] = {};
    std::memcpy(status, order.head.status_pipe, kDevPipeNameSize);
    if (!ours) Trace("devmain %d: order %d refused (status pipe or path)\n", mid, kind);
    int16_t reply = ours ? 0 : 1;
    if (ours) {
      switch (kind) {
        case kDevOrderPrintJob: {
          DevMainJob job;
          job.number = next_number++;
          job.machine_id = mid;
          job.order = order.print;
          plotter.Add(job);
          break;
        }
        case kDevOrderCoordBegin: digitizer.Begin(mid); break;
        case kDevOrderCoordEnd: digitizer.reading = false; break;
        case kDevOrderManualBegin:
          if (manual.Begin(mid, next_number, order)) ++next_number;
          else reply = 1;
          break;
        case kDevOrderManual:
          reply = manual.IsOpen() ? manual.Command(order.manual) : 1;
          break;
        case kDevOrderManualEnd: manual.End(); break;
        default: break;
      }
    }
    DevOrder_SetReply(&order, reply);
    Nmp_Write(pipe, order.bytes, kDevOrderSize, &count);
    Nmp_DisConnect(pipe);
    if (!ours) continue;
    if (kind == kDevOrderCoordBegin || kind == kDevOrderCoordNext) digitizer.SendNext(status);
    if (kind == kDevOrderEnd) break;
  }
  plotter.Stop(SectionNumber(mid, "FinishOnEnd") != 0);
  manual.End("ABORTED");
  Nmp_Close(pipe);
  Trace("devmain %d: ended\n", mid);
  return kDevMainExitDone;
}

#include "toolframe/placement/prn_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/dbgprt/dbgprt.h"

namespace {

// The monitor cuts its texts at 255 bytes itself; without a monitor the call
// returns at once.
void toMonitor(const char* line, void*) { DbgPrt_PrintfNmp("%s", line); }

std::atomic<VekPrnTraceSink> g_sink{toMonitor};
std::atomic<void*> g_context{nullptr};

}  // namespace

void VekPrn_SetTraceSink(VekPrnTraceSink sink, void* context) {
  g_context.store(context);
  g_sink.store(sink ? sink : toMonitor);
}

void VekPrn_Trace(const char* format, ...) {
  VekPrnTraceSink sink = g_sink.load();
  if (format == nullptr) return;
  // Placement traces on its hot path: a line nobody reads is not made.
  if (sink == toMonitor && !Kernel_TraceListening()) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string line;
  if (length > 0) {
    line.resize(static_cast<size_t>(length) + 1);
    vsnprintf(line.data(), line.size(), format, again);
    line.resize(static_cast<size_t>(length));
  }
  va_end(again);
  sink(line.c_str(), g_context.load());
}

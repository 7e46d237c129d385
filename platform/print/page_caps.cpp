#include "platform/print/page_caps.h"

#include <mutex>
#include <utility>

namespace {

class NoPrinterSource final : public PrnCapsSource {
 public:
  int Query(const char*, int, PrnPageCaps*) override { return kPrnCapsUnknownPrinter; }
};

struct SourceState {
  std::mutex lock;
  std::shared_ptr<PrnCapsSource> installed;
  std::shared_ptr<PrnCapsSource> override_source;
};

SourceState& State() {
  static SourceState state;
  return state;
}

std::shared_ptr<PrnCapsSource> CurrentSource() {
  SourceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.override_source) return state.override_source;
  return state.installed;
}

}  // namespace

int PrnCaps_Query(const char* printer_name, int orientation, PrnPageCaps* caps) {
  if (caps == nullptr) return kPrnCapsBadArgument;
  if (printer_name == nullptr || printer_name[0] == '\0') return kPrnCapsUnknownPrinter;
  std::shared_ptr<PrnCapsSource> source = CurrentSource();
  if (!source) {
    NoPrinterSource none;
    return none.Query(printer_name, orientation, caps);
  }
  PrnPageCaps answer;
  int code = source->Query(printer_name, orientation, &answer);
  if (code == 0) *caps = answer;
  return code;
}

void PrnCaps_SetSource(std::shared_ptr<PrnCapsSource> source) {
  SourceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.installed = std::move(source);
}

PrnCapsScopedOverride::PrnCapsScopedOverride(std::shared_ptr<PrnCapsSource> source) {
  SourceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  previous_ = std::exchange(state.override_source, std::move(source));
}

PrnCapsScopedOverride::~PrnCapsScopedOverride() {
  SourceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.override_source = std::move(previous_);
}

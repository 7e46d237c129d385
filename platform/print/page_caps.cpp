/*
 * Answers page-capability queries from a replaceable source: a scoped override first, then the
 * installed source, and when neither is set, the layer's printers through their default DEVMODE
 * and the shared page geometry. Both slots live in one function-local state guarded by a mutex. A
 * query copies the shared_ptr under the lock and calls the source outside it, so a source replaced
 * in the meantime stays alive until its call returns.
 */
#include "platform/print/page_caps.h"

#include <mutex>
#include <utility>

#include "platform/print/page_geometry.h"
#include "platform/print/winspool.h"

namespace {

// The layer's printers: the default paper of the printer's default DEVMODE,
// the same page its DCs get.
class LayerPrinterSource final : public PrnCapsSource {
 public:
  int Query(const char* name, int orientation, PrnPageCaps* caps) override {
    auto printer = Prn_FindPrinter(name);
    if (!printer) return kPrnCapsUnknownPrinter;
    DEVMODEA dm;
    Prn_DefaultDevMode(*printer, &dm);
    // Any other value keeps the orientation Prn_DefaultDevMode set.
    if (orientation == 1 || orientation == 2) dm.dmOrientation = static_cast<short>(orientation);
    gdi::VectorTarget target;
    if (printer->papers.empty() || !Prn_PageTarget(*printer, dm, &target)) return kPrnCapsNoDefaultPaper;
    *caps = Prn_PageCaps(target);
    return 0;
  }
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
    // The layer source writes *caps only on success.
    LayerPrinterSource none;
    return none.Query(printer_name, orientation, caps);
  }
  // The answer goes to a local first, so a failing source leaves *caps as it was.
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
  // Each override keeps the one before it and restores it when destroyed, so nested overrides must
  // end in reverse order.
  previous_ = std::exchange(state.override_source, std::move(source));
}

PrnCapsScopedOverride::~PrnCapsScopedOverride() {
  SourceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.override_source = std::move(previous_);
}

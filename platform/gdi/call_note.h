// Tells a call-keeping backend which drawing call the next primitives
// belong to. Costs one virtual call when the backend does not ask.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/gdi/dc.h"

namespace gdi {

class CallScope {
 public:
  CallScope(DcObject& dc, const char* name, std::initializer_list<PointD> pts,
            std::initializer_list<double> values = {})
      : backend_(Wanting(dc)) {
    if (backend_) Begin(dc, name, std::vector<PointD>(pts), values);
  }
  CallScope(DcObject& dc, const char* name, const std::vector<PointD>& pts,
            std::initializer_list<double> values = {})
      : backend_(Wanting(dc)) {
    if (backend_) Begin(dc, name, pts, values);
  }
  ~CallScope() {
    if (backend_) backend_->EndCall();
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  // The DC's backend when it keeps calls: a note's points cost nothing else.
  static Backend* Wanting(DcObject& dc) {
    return dc.backend && dc.backend->WantsCalls() ? dc.backend.get() : nullptr;
  }

 private:
  void Begin(DcObject& dc, const char* name, std::vector<PointD> pts, std::initializer_list<double> values) {
    CallNote note;
    note.name = name;
    note.pts = std::move(pts);
    note.values = values;
    note.inPath = dc.pathOpen;
    backend_->BeginCall(note, dc.st);
  }
  Backend* backend_;
};

}  // namespace gdi

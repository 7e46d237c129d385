// Manual orders as the device must receive them, block for block: every
// byte zero but the kind, the status pipe, the sub-code and what the
// sub-code carries. Computed doubles are allowed to differ within 1e-9 (the
// test maps points on its own); every other byte must be equal.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "exprn/manual/manual_element.h"
#include "tools/devlink/dev_records.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/fake_dev_main.h"

namespace ordertest {

inline DevOrder Manual(int16_t sub) {
  DevOrder o;
  std::memset(&o, 0, sizeof o);
  o.head.kind = kDevOrderManual;
  if (const char* pipe = DevLink_StatusPipeName())
    std::strncpy(o.head.status_pipe, pipe, sizeof o.head.status_pipe - 1);
  o.manual.sub_command = sub;
  return o;
}
inline DevOrder Switch(uint8_t on) {
  DevOrder o = Manual(kDevManualLimitSwitch);
  o.manual.argument[0] = on;
  return o;
}
inline DevOrder Pen(uint16_t stocker) {
  DevOrder o = Manual(kDevManualPen);
  std::memcpy(o.manual.argument, &stocker, sizeof stocker);
  return o;
}
inline DevOrder Execute() { return Manual(kDevManualExecute); }
inline DevOrder Move(double x, double y) {
  DevOrder o = Manual(kDevManualMove);
  std::memcpy(o.bytes + 1026, &x, sizeof x);
  std::memcpy(o.bytes + 1034, &y, sizeof y);
  return o;
}
// An element with its block; the text and its NUL from 1588.
inline DevOrder Draw(const ManualElement& e, const ManualAttrBlock& b, const char* text) {
  DevOrder o = Manual(kDevManualElement);
  std::memcpy(o.manual.element, &e, sizeof e);
  std::memcpy(o.manual.params, &b, sizeof b);
  std::memcpy(o.manual.extra, text, std::strlen(text));
  return o;
}

// The manual orders (kind 5) the device received, in order.
inline std::vector<DevOrder> ManualOrders(FakeDevMain& devmain) {
  std::vector<DevOrder> out;
  for (const DevOrder& o : devmain.Seen())
    if (o.head.kind == kDevOrderManual) out.push_back(o);
  return out;
}

// Offsets of the doubles an order carries: a move's target, an element's
// coordinates and angle, its block's three values.
inline std::vector<size_t> Doubles(const DevOrder& o) {
  if (o.manual.sub_command == kDevManualMove) return {1026, 1034};
  if (o.manual.sub_command != kDevManualElement) return {};
  const size_t e = offsetof(DevOrderManual, element), b = offsetof(DevOrderManual, params);
  return {e + 8, e + 16, e + 24, e + 32, e + 40, b + 8, b + 16, b + 24};
}

// The blocks one for one; the reply (64) is the device's and left out.
inline void ExpectOrders(const std::vector<DevOrder>& got, std::vector<DevOrder> want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    for (size_t at : Doubles(want[i])) {
      double g, w;
      std::memcpy(&g, got[i].bytes + at, sizeof g);
      std::memcpy(&w, want[i].bytes + at, sizeof w);
      EXPECT_NEAR(g, w, 1e-9) << what << " order " << i << " double at " << at;
      if (std::fabs(g - w) <= 1e-9) std::memcpy(want[i].bytes + at, &g, sizeof g);
    }
    std::memcpy(want[i].bytes + 64, got[i].bytes + 64, 2);
    for (size_t at = 0; at < sizeof(DevOrder); ++at)
      if (got[i].bytes[at] != want[i].bytes[at]) {
        ADD_FAILURE() << what << " order " << i << " (sub-code " << want[i].manual.sub_command
                      << "): first differing byte " << at << ", got " << int(got[i].bytes[at]) << ", want "
                      << int(want[i].bytes[at]);
        break;
      }
  }
}

}  // namespace ordertest

/*
 * Checks that VekPenAu_MonitorColour packs red into the low byte and blue into the high byte, with
 * pure white and pure black trading places.
 */
#include <gtest/gtest.h>

#include "tools/penau/penau_colour.h"

namespace {

TEST(PenAuColour, WhiteAndBlackTradePlacesOnTheMonitor) {
  const struct {
    uint8_t r, g, b;
    int32_t shown;
  } cases[] = {
      {255, 255, 255, 0x000000}, {0, 0, 0, 0xFFFFFF}, {254, 255, 255, 0xFFFFFE}, {0, 128, 0, 0x008000}, {1, 0, 0, 0x000001},
  };
  for (const auto& c : cases) {
    // The trace names the red value, which tells the 0 and 1 cases apart.
    SCOPED_TRACE(int(c.r));
    EXPECT_EQ(VekPenAu_MonitorColour(c.r, c.g, c.b), c.shown);
  }
}

}  // namespace

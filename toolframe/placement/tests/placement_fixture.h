// Shared set-up of the placement tests: a blank class-1 sheet on A4
// portrait, a captured trace, no pen/raster answer and no machine kinds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "toolframe/geometry/mtx.h"
#include "toolframe/placement/layout.h"
#include "toolframe/placement/print_areas.h"
#include "toolframe/placement/prn_trace.h"
#include "toolframe/printsheet/print_condition.h"

// The answer AnswerPenRast gives to the pen/raster query; tests set 1 or 2 to drive the margin
// rules.
inline int g_pen_rast_answer = 0;
inline int AnswerPenRast(int) { return g_pen_rast_answer; }

class PlacementTest : public testing::Test {
 protected:
  // Tests may call SetUp again mid-test to reset the sheet, hooks and trace between cases.
  void SetUp() override {
    std::memset(&sheet_, 0, sizeof sheet_);
    sheet_.version_first = 300;
    sheet_.version_second = 300;
    // Output code 1 puts the sheet in class 1, the only class the layout computes.
    sheet_.output_code = 1;
    sheet_.machine_id = 101;
    VekPaper_SetSeries(&sheet_.paper, 2, 1, 4);  // A4 portrait
    // Binding side 2 is the default that the binding test varies.
    sheet_.binding_side = 2;
    g_pen_rast_answer = 0;
    // Hooks are process-wide, so TearDown detaches them before the trace vector goes away.
    VekPrn_SetPenRastQuery(&AnswerPenRast);
    VekPrn_ClearMachineOutputKinds();
    trace_.clear();
    VekPrn_SetTraceSink(&Capture, &trace_);
  }
  void TearDown() override {
    VekPrn_SetTraceSink(nullptr, nullptr);
    VekPrn_SetPenRastQuery(nullptr);
    VekPrn_ClearMachineOutputKinds();
  }

  // The context is the fixture's trace vector, and each line is copied into it.
  static void Capture(const char* line, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(line);
  }

  void Drawing(double width, double height, int selection) {
    sheet_.extent_x = width;
    sheet_.extent_y = height;
    sheet_.scale_selection = static_cast<int16_t>(selection);
  }

  Mtx Transform() const {
    Mtx m;
    // Copied out of the record, whose transform is a byte span.
    VekPrn_GetTransform(&sheet_, m.m);
    return m;
  }

  // Every double of the placement, working and committed, and both
  // transforms.
  bool PlacementHasNaN() const {
    // Each span is read eight bytes at a time through memcpy, since the record is packed and a
    // double there may be misaligned.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&sheet_);
    auto nan_at = [&](size_t offset, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        double value;
        std::memcpy(&value, bytes + offset + 8 * i, sizeof value);
        if (std::isnan(value)) return true;
      }
      return false;
    };
    return nan_at(27, 5) || nan_at(69, 16) || nan_at(562, 5) || nan_at(605, 16) ||
           nan_at(1791, 2);
  }

  VekPrintCondition sheet_;
  std::vector<std::string> trace_;
};

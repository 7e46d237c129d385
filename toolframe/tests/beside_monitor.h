// Where a sheet tool's dialog stands against its monitor, read from a
// snapshot of the tool's window and the places of its controls (the tool
// script's "snapshot=PNG" and "place=ID" steps): the dialog must stand right
// of the monitor without covering any of it, its controls inside the window.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/tests/png_read.h"

struct BesideMonitor {
  std::map<int, std::array<long, 4>> place;  // left, top, right, bottom of each control
  long monitor_end = -1;                      // the first column right of the monitor
  long inside_end = -1;                       // the first column past the window's inside
  int covered = 0;                            // rows of the dialog where the monitor's last column is hidden
};

// Measures the snapshot `png` with the places printed in `out`; `top` and
// `bottom` are the ids of the dialog's highest and lowest controls. The
// ground right of the monitor is read on a row below the dialog; the rows
// checked are the dialog's that lie beside the monitor. False (a
// failure added) when a place or the monitor cannot be found.
inline bool MeasureBesideMonitor(const std::string& png, const std::string& out, const std::vector<int>& controls,
                                 int top, int bottom, BesideMonitor* m) {
  TestPng image;
  if (!ReadTestPng(png, &image, TestPngRows::Rgb)) {
    ADD_FAILURE() << "no snapshot " << png << "\n" << out;
    return false;
  }
  for (int id : controls) {
    const std::string key = "place=" + std::to_string(id) + "=";
    const size_t at = out.find(key);
    std::array<long, 4>& r = m->place[id];
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at + key.size(), "%ld,%ld,%ld,%ld", &r[0], &r[1], &r[2], &r[3]) != 4) {
      ADD_FAILURE() << "no place for " << key << "\n" << out;
      return false;
    }
  }
  auto colour = [&](long x, long y) {
    const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const long row = image.height * 3 / 4;
  const long width = image.width;
  if (row <= m->place[bottom][3]) {
    ADD_FAILURE() << "the dialog reaches below row " << row;
    return false;
  }
  const std::array<int, 3> ground = colour(width - 10, row);
  m->monitor_end = width / 2;
  while (m->monitor_end < width && colour(m->monitor_end, row) != ground) ++m->monitor_end;
  m->inside_end = width - 10;
  while (m->inside_end < width && colour(m->inside_end, row) == ground) ++m->inside_end;
  if (m->monitor_end >= width - 200) {
    ADD_FAILURE() << "no monitor found";
    return false;
  }
  // The monitor's top, read well inside it (a bar of the window may stand
  // above it beside the dialog's first rows).
  long monitor_top = row;
  while (monitor_top > 0 && colour(m->monitor_end - 60, monitor_top - 1) != ground) --monitor_top;
  m->covered = 0;
  for (long y = std::max(m->place[top][1], monitor_top); y < m->place[bottom][3]; ++y)
    m->covered += colour(m->monitor_end - 1, y) == ground;
  return true;
}

// The checks on a measure: no row covered, every control right of the
// monitor and inside the window.
inline void ExpectBesideMonitor(const BesideMonitor& m) {
  EXPECT_EQ(m.covered, 0) << "rows where the dialog covers the monitor's column " << m.monitor_end - 1;
  for (const auto& [id, r] : m.place) {
    EXPECT_GE(r[0], m.monitor_end) << id;
    EXPECT_LE(r[2], m.inside_end) << id;
  }
}

// The whole check on both screens the host lays out for: `tool` runs the
// sheet tool with the script it is given and answers what it printed.
template <typename Tool>
void ExpectBesideMonitorOnScreens(const std::string& png, const std::vector<int>& controls, int top, int bottom,
                                  Tool tool) {
  for (const char* screen : {"1280x1024", "1024x768"}) {
    SCOPED_TRACE(screen);
    std::string script = "snapshot=" + png;
    for (int id : controls) script += ";place=" + std::to_string(id);
    setenv("VEK_SCREEN", screen, 1);
    const std::string out = tool(script + ";100");
    unsetenv("VEK_SCREEN");
    BesideMonitor measure;
    if (MeasureBesideMonitor(png, out, controls, top, bottom, &measure)) ExpectBesideMonitor(measure);
  }
}

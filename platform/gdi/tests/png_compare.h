// Compares a picture a test wrote with the one checked in beside the test:
// the share of pixels whose colour differs by more than `tolerance` in a
// channel. VEK_UPDATE_PICTURES=1 writes the picture over the checked-in one
// instead (look at it before checking it in).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/tests/png_read.h"

// -1 when either cannot be read or their sizes differ.
inline double PngDifferingShare(const std::string& got_path, const std::string& expected_path, int tolerance = 64) {
  if (const char* update = std::getenv("VEK_UPDATE_PICTURES"); update && *update == '1') {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(expected_path).parent_path(), ec);
    std::filesystem::copy_file(got_path, expected_path, std::filesystem::copy_options::overwrite_existing, ec);
  }
  TestPng got, expected;
  if (!ReadTestPng(got_path, &got, TestPngRows::Rgb) || !ReadTestPng(expected_path, &expected, TestPngRows::Rgb))
    return -1;
  if (got.width != expected.width || got.height != expected.height || got.rows.empty()) return -1;
  long differing = 0;
  for (int y = 0; y < got.height; ++y) {
    const auto& a = got.rows[static_cast<size_t>(y)];
    const auto& b = expected.rows[static_cast<size_t>(y)];
    for (int x = 0; x < got.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const size_t at = static_cast<size_t>(x) * 3 + static_cast<size_t>(c);
        if (std::abs(static_cast<int>(a[at]) - static_cast<int>(b[at])) > tolerance) {
          ++differing;
          break;
        }
      }
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(got.width) * got.height);
}

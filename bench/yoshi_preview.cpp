// The image preview of the paper settings tool: loading and preparing a
// 6614 x 4677 24-bit BMP (an A1 sheet at 200 dpi, 93 MB: a scanned colour
// drawing, white paper with lines, lettering and a shaded area) for the preview
// against one sequential read() of the same file, in the same run with the
// file in the page cache for both. Goal: at most 1.0. Figures are medians
// over the rounds, the two sides alternating. The last line is for scripts:
//   yoshi_preview_vs_read <median> target 1
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_median.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/yoshi/yoshi_preview.h"

namespace {

constexpr int kWidth = 6614, kHeight = 4677;
constexpr int kRounds = 5;
constexpr double kTarget = 1.0;

double now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

bool writeBmp(const std::string& path) {
  const uint32_t row = uint32_t((24 * kWidth + 31) / 32 * 4);
  std::vector<uint8_t> head(54, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) head[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  head[0] = 'B', head[1] = 'M';
  put(2, 54 + row * kHeight, 4), put(10, 54, 4), put(14, 40, 4), put(18, kWidth, 4), put(22, kHeight, 4);
  put(26, 1, 2), put(28, 24, 2), put(38, 7874, 4), put(42, 7874, 4);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
  std::vector<uint8_t> line(row);
  for (int y = 0; ok && y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // A scanned colour drawing: white paper, a black line every 40
      // pixels, red blocks of lettering and a blue area shaded in 64 tones.
      uint8_t b = 255, g = 255, r = 255;
      if (x % 40 < 2 || y % 40 < 2) b = g = r = 20;
      else if ((x / 60) % 7 == 3 && (y / 30) % 5 == 1) b = 30, g = 30, r = 220;
      else if (x > 4000 && y > 2500) b = 255, g = uint8_t(128 + (x + y) / 8 % 64), r = uint8_t(64 + y / 8 % 64);
      line[3 * size_t(x)] = b, line[3 * size_t(x) + 1] = g, line[3 * size_t(x) + 2] = r;
    }
    ok = std::fwrite(line.data(), 1, row, f) == row;
  }
  return std::fclose(f) == 0 && ok;
}

double readWhole(const std::string& path, std::vector<char>& buffer) {
  const double start = now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  size_t total = 0;
  for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += size_t(n);
  if (fd >= 0) ::close(fd);
  const double spent = now() - start;
  return total ? spent : -1;
}

double preview(const std::string& path) {
  const double start = now();
  YoshiDib loaded, shown;
  if (VekYoshiPreview_Load(path.c_str(), 0, &loaded) != 0) return -1;
  YoshiPreviewSettings settings;
  settings.index = 1;
  settings.saturation = 20;
  settings.gamma = 1.5;
  VekYoshiPreview_Prepare(loaded, settings, 1.0, &shown);
  return now() - start;
}

}  // namespace

int main() {
  tftest::ScratchRoot root("vek-yoshi-preview-bench");
  const std::string path = root.dir() + "/A1.BMP";
  if (!writeBmp(path)) {
    std::fprintf(stderr, "yoshi_preview: cannot write %s\n", path.c_str());
    return 1;
  }
  // Read once so both sides find the file in the page cache.
  std::vector<char> buffer(size_t(1) << 20);
  readWhole(path, buffer);
  std::vector<double> reads, previews, ratios;
  for (int round = 0; round < kRounds; ++round) {
    const double r = readWhole(path, buffer), p = preview(path);
    if (r <= 0 || p < 0) {
      std::fprintf(stderr, "yoshi_preview: round %d failed\n", round + 1);
      return 1;
    }
    reads.push_back(r);
    previews.push_back(p);
    ratios.push_back(p / r);
  }
  std::printf("sequential read of %d x %d x 24 bits: %.1f ms\n", kWidth, kHeight, Bench_Median(reads) * 1000);
  std::printf("preview load and prepare: %.1f ms\n", Bench_Median(previews) * 1000);
  std::printf("yoshi_preview_vs_read %.3f target %g\n", Bench_Median(ratios), kTarget);
  return 0;
}

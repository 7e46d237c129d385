// The type check of a picture of 300 MB (Img_QueryType, asked by the
// reception's plan, the print object, the estimates and the plot driver for
// every image) against reading 64 bytes of the same file: a BMP of
// 10,000 x 10,000 pixels, a TIFF and a JPEG, each a header followed by a
// hole (sparse: no disk used, and a read of the hole costs what a read of
// cached pixels costs). Goal: the slowest format's check at most 3 times
// the 64-byte read. Figures are medians over rounds of checks and as many
// reads (at least 200, and as many as make the reads last 20 ms), one after
// the other. Prints one line per format, then for scripts:
//   image_type_vs_read <ratio> target 3
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_sample.h"
#include "drawlib/images/image_type.h"
#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/sample_files.h"
#include "platform/kernel/crt.h"

namespace {

constexpr uint64_t kFileBytes = 300000054;  // 10,000 x 10,000 x 24 bits and the headers
constexpr int kLeastCalls = 200, kRounds = 9;

double Now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 24-bit BMP header of 10,000 x 10,000 pixels.
bool WriteBmpHeader(const std::string& path) {
  uint8_t h[54] = {'B', 'M'};
  Put32(h + 2, static_cast<uint32_t>(kFileBytes));
  Put32(h + 10, 54);
  Put32(h + 14, 40);
  Put32(h + 18, 10000);
  Put32(h + 22, 10000);
  h[26] = 1;
  h[28] = 24;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
  return std::fclose(f) == 0 && ok;
}

bool Widen(const std::string& path) { return ::truncate(path.c_str(), static_cast<off_t>(kFileBytes)) == 0; }

double ReadRound(const std::string& path, int calls) {
  uint8_t bytes[64];
  const double t0 = Now();
  for (int i = 0; i < calls; ++i) {
    FILE* f = crt_fopen(path.c_str(), "rb");
    if (!f || std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes) std::abort();
    std::fclose(f);
  }
  return Now() - t0;
}

double TypeRound(const std::string& path, int expected, int calls) {
  const double t0 = Now();
  for (int i = 0; i < calls; ++i)
    if (Img_QueryType(path.c_str()) != expected) std::abort();
  return Now() - t0;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/vek-imagetype-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  struct Format {
    const char* name;
    std::string path;
    int type;
  } formats[] = {
      {"BMP", dir + "/BIG.BMP", IMG_TYPE_BMP},
      {"TIFF", dir + "/BIG.TIF", IMG_TYPE_TIFF},
      {"JPEG", dir + "/BIG.JPG", IMG_TYPE_JPEG},
  };
  bool made = WriteBmpHeader(formats[0].path) &&
              ImgSample_BilevelTiff(formats[1].path.c_str(), 640, 480, 1, 400) == IMGKT_OK &&
              ImgSample_Jpeg(formats[2].path.c_str(), 640, 480, 300, false) == IMGKT_OK;
  for (const Format& f : formats) made = made && Widen(f.path) && Img_QueryType(f.path.c_str()) == f.type;
  if (!made) {
    std::fprintf(stderr, "image_type_bench: cannot make the pictures in %s\n", dir.c_str());
    return 1;
  }
  double worst = 0;
  for (const Format& f : formats) {
    std::vector<double> type, read, ratio;
    // A round of reads lasts a sample's least time; the checks are as many.
    const int calls = std::max(kLeastCalls, Bench_RepeatsFor([&] { return ReadRound(f.path, 1); }, kBenchMinSample,
                                                             1000000));
    for (int round = 0; round < kRounds; ++round) {
      const double t = TypeRound(f.path, f.type, calls), r = ReadRound(f.path, calls);
      type.push_back(t / calls);
      read.push_back(r / calls);
      ratio.push_back(t / r);
    }
    const double median = Bench_Median(ratio);
    std::printf("%-5s type check %8.1f us, 64-byte read %6.1f us, ratio %.2f\n", f.name,
                Bench_Median(type) * 1e6, Bench_Median(read) * 1e6, median);
    worst = std::max(worst, median);
  }
  for (const Format& f : formats) ::unlink(f.path.c_str());
  ::rmdir(dir.c_str());
  std::printf("image_type_vs_read %.2f target 3\n", worst);
  return 0;
}

// Raster image stages, three goals in one run (files in a temporary folder,
// each read once before timing; figures are medians of rounds):
// (a) the 1:1 paste of a 24-bit A0 page at 400 dpi (18,724 x 13,244 pixels)
//     into band targets of at most 19,614 KB covering the page, through
//     RastImg_PasteFile (no transparent colour, gamma 1.0), against memcpy
//     of the same pixel bytes into a band buffer. Goal: at most 3.
// (b) RastImg_AdjustFile (hue 30, saturation 20, brightness 10, all
//     channels) of a 24-bit 6,000 x 5,000 file against the same strips
//     loaded by Dib_LoadBmpPart and written back unchanged by
//     RastImg_PasteDib. Goal: at most 2.
// (c) the peak resident memory of pasteimg pasting the A0 page at scale 0.5
//     into a band of 19,614 KB, as a child process, against the band's size
//     plus 64 MiB. Goal: at most 1.
// After the table the program prints, for scripts:
//   raster_paste_vs_memcpy <ratio> target 3
//   raster_adjust_vs_reload <ratio> target 2
//   raster_pasteimg_peak_vs_limit <ratio> target 1
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_median.h"
#include "drawlib/bmp_layout.h"
#include "platform/kernel/paths.h"
#include "raster/params/stage_params.h"
#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/rast_image.h"
#include "tools/images/dib_image.h"

extern char** environ;

namespace {

constexpr int kPageW = 18724, kPageH = 13244;  // A0 at 400 dpi
constexpr int kPpm = 15748;
constexpr uint64_t kBandBytes = 19614ull * 1024;

double Now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A 24-bit BMP of varied pixels, written row by row.
bool WriteBmp(const std::string& path, int width, int height) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biXPelsPerMeter = h.biYPelsPerMeter = kPpm;
  const uint64_t row_bytes = Bmp_RowBytes64(width, 24);
  const uint32_t size = static_cast<uint32_t>(54 + row_bytes * height);
  uint8_t head[14] = {'B', 'M'};
  std::memcpy(head + 2, &size, 4);
  head[10] = 54;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(head, 1, 14, f) == 14 && std::fwrite(&h, 1, 40, f) == 40;
  std::vector<uint8_t> row(row_bytes);
  for (int y = 0; ok && y < height; ++y) {
    for (uint64_t i = 0; i < row_bytes; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 13);
    ok = std::fwrite(row.data(), 1, row_bytes, f) == row_bytes;
  }
  return std::fclose(f) == 0 && ok;
}

// Reads the file once, so the rounds find it in the page cache.
void Warm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buf(1 << 20);
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
  }
}

int BandRows(int width) { return static_cast<int>(kBandBytes / Bmp_RowBytes64(width, 24)); }

double PasteRound(const std::string& page, const std::string& band) {
  const int rows = BandRows(kPageW);
  const double gamma = 1.0;
  const double t0 = Now();
  for (int y0 = 0; y0 < kPageH; y0 += rows) {
    const BmpPoint at{0, 0}, from{0, y0}, to{kPageW - 1, std::min(kPageH, y0 + rows) - 1};
    if (RastImg_PasteFile(band.c_str(), &at, page.c_str(), &from, &to, nullptr, &gamma, kRastImgGammaCount) != 0)
      return -1;
  }
  return Now() - t0;
}

double MemcpyRound(const uint8_t* pixels, uint64_t bytes, std::vector<uint8_t>& band) {
  const double t0 = Now();
  for (uint64_t at = 0; at < bytes; at += band.size())
    std::memcpy(band.data(), pixels + at, std::min<uint64_t>(band.size(), bytes - at));
  return Now() - t0;
}

double AdjustRound(const std::string& path) {
  const double t0 = Now();
  if (RastImg_AdjustFile(path.c_str(), 30, 20, 10, 0xFFFFFF) != 0) return -1;
  return Now() - t0;
}

double ReloadRound(const std::string& path, int width, int height) {
  const int64_t strip = RastImg_AdjustStripRows(width, 24);
  const double t0 = Now();
  for (int64_t y0 = 0; y0 < height; y0 += strip) {
    const BmpPoint from{0, static_cast<int>(y0)}, to{width - 1, static_cast<int>(std::min<int64_t>(y0 + strip, height) - 1)};
    BITMAPINFO* info = nullptr;
    void* pixels = nullptr;
    if (Dib_LoadBmpPart(path.c_str(), &from, &to, &info, &pixels) != 0) return -1;
    rastimg::InfoPtr i(info);
    rastimg::BitsPtr b(pixels);
    if (RastImg_PasteDib(path.c_str(), &from, info, pixels, nullptr) != 0) return -1;
  }
  return Now() - t0;
}

// pasteimg's peak resident kilobytes on its parameter file, -1 on failure.
long PasteImgPeak(const std::string& dir, const std::string& params) {
  const std::string program = Kernel_ProgramFolder() + "/pasteimg";
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VEK_ROOT=", 9) != 0 && std::strncmp(*e, "VEK_RUNDIR=", 11) != 0) env_text.push_back(*e);
  env_text.push_back("VEK_ROOT=" + dir);
  env_text.push_back("VEK_RUNDIR=" + dir + "/run");
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string arg = params;
  char* argv[] = {const_cast<char*>("pasteimg"), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/vek-raster-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::filesystem::create_directories(dir + "/run");
  std::ofstream(dir + "/vek.conf") << "[drives]\nC = .\n";
  const std::string page = dir + "/page.bmp", band = dir + "/band.bmp", adjust = dir + "/adjust.bmp";
  const int rows = BandRows(kPageW);
  if (!WriteBmp(page, kPageW, kPageH) || !WriteBmp(band, kPageW, rows) || !WriteBmp(adjust, 6000, 5000)) {
    std::fprintf(stderr, "raster_bench: cannot write the pictures in %s\n", dir.c_str());
    std::filesystem::remove_all(dir);
    return 1;
  }
  Warm(page);
  Warm(band);
  Warm(adjust);

  // (c) first: a child started while this process holds the mapped page
  // would count this process's pages as its own until it runs.
  const int half_w = kPageW / 2, band_rows = BandRows(half_w);
  const std::string target = dir + "/target.bmp";
  WriteBmp(target, half_w, band_rows);
  RastPrmPasteImg p;
  p.targetPath = target;
  p.imagePath = page;
  p.clipEndX = kPageW - 1;
  p.clipEndY = kPageH - 1;
  p.scaleX = p.scaleY = 0.5;
  p.machineId = 8651;
  p.material.name = "8651-400-1";
  p.material.materialIni = dir + "/MI1";
  const std::string params = dir + "/p.prm";
  RastPrm_WritePasteImg(params.c_str(), p);
  const long peak_kb = PasteImgPeak(dir, params);
  const double limit_kb = kBandBytes / 1024.0 + 64 * 1024;
  const double c = peak_kb > 0 ? peak_kb / limit_kb : -1;
  std::printf("%-60s %8ld KB\n", "pasteimg peak, the A0 page at 0.5 into a band", peak_kb);
  std::printf("%-60s %8.0f KB\n", "band size + 64 MiB", limit_kb);

  // (a)
  const int fd = ::open(page.c_str(), O_RDONLY);
  const uint64_t page_bytes = 54 + Bmp_RowBytes64(kPageW, 24) * kPageH;
  auto* mapped = static_cast<const uint8_t*>(::mmap(nullptr, page_bytes, PROT_READ, MAP_SHARED, fd, 0));
  std::vector<uint8_t> buffer(Bmp_RowBytes64(kPageW, 24) * rows);
  std::vector<double> paste, copy;
  for (int r = 0; r < 3; ++r) {
    copy.push_back(MemcpyRound(mapped + 54, page_bytes - 54, buffer));
    paste.push_back(PasteRound(page, band));
  }
  ::munmap(const_cast<uint8_t*>(mapped), page_bytes);
  ::close(fd);
  const double a = Bench_Median(paste) / Bench_Median(copy);
  std::printf("%-60s %8.3f s\n", "RastImg_PasteFile of the A0 page into 19,614 KB bands", Bench_Median(paste));
  std::printf("%-60s %8.3f s\n", "memcpy of its pixel bytes", Bench_Median(copy));

  // (b)
  std::vector<double> adj, reload;
  for (int r = 0; r < 3; ++r) {
    reload.push_back(ReloadRound(adjust, 6000, 5000));
    adj.push_back(AdjustRound(adjust));
  }
  const double b = Bench_Median(adj) / Bench_Median(reload);
  std::printf("%-60s %8.3f s\n", "RastImg_AdjustFile of 6,000 x 5,000 pixels", Bench_Median(adj));
  std::printf("%-60s %8.3f s\n", "the same strips loaded and written back", Bench_Median(reload));

  std::filesystem::remove_all(dir);

  if (a > 0) std::printf("raster_paste_vs_memcpy %.2f target 3\n", a);
  if (b > 0) std::printf("raster_adjust_vs_reload %.2f target 2\n", b);
  if (c > 0) std::printf("raster_pasteimg_peak_vs_limit %.2f target 1\n", c);
  return a > 0 && b > 0 && c > 0 ? 0 : 1;
}

// Printer output stage throughput: a seeded page script of 200,000 line
// records (eight pens, one A3 landscape sheet) printed by the stage to a
// PDF file printer, against gdi::CreateVectorDC drawing the same lines with
// the same pens at the same resolution into a PDF of its own in the same
// round. Goal: the stage's records per second at least 0.5 of the vector
// DC's lines per second.
//
// Each round runs both one after the other, so a drift of the machine's
// speed touches both alike; the figure is the median of the rounds' ratios.
// After the table the program prints:
//   printout_records_per_second <records/s>
//   printout_records_vs_vector_dc_lines <ratio> target 0.5
//
// A second case prints one face as large as the sheet (a triangle over
// it) hatched and cross-hatched at the finest pitch, a line every pixel:
// its lines are drawn under the face's clip, set once for the face.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "driver/printout/prn_run.h"
#include "driver/printout/prn_util.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_doc.h"
#include "platform/gdi/vector_dc.h"
#include "platform/kernel/config.h"
#include "bench/bench_median.h"

namespace {

constexpr int kRecords = 200000;
constexpr int kPens = 8;
constexpr int kLinesPerPen = 50;
constexpr double kTarget = 0.5;
constexpr int kPaperX = 420, kPaperY = 297;  // mm, A3 landscape
constexpr int kDpi = 600;                    // the file printer's resolution

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Pen {
  int r, g, b, width;  // width in 1/100 mm
};

struct Line {
  long x1, y1, x2, y2;  // 1/100 mm, y up from the paper's bottom
};

struct Scene {
  std::vector<Pen> pens;
  std::vector<Line> lines;
  Scene() {
    std::mt19937 rng(20261213);
    for (int i = 0; i < kPens; ++i)
      pens.push_back({int(rng() % 256), int(rng() % 256), int(rng() % 256), 13 + int(rng() % 50)});
    auto coord = [&](long n) { return long(rng() % unsigned(n)); };
    for (int i = 0; i < kRecords; ++i) {
      long x = 500 + coord(kPaperX * 100 - 3000), y = 500 + coord(kPaperY * 100 - 3000);
      lines.push_back({x, y, x + coord(2000), y + coord(2000)});
    }
  }
};

const Scene& TheScene() {
  static Scene scene;
  return scene;
}

// A suite root with the file printer "VEK PDF" (no margins) as machine
// 101's printer, and no CUPS scheduler.
struct BenchRoot {
  std::string dir, root, script, hatch;
  BenchRoot() {
    char tmpl[] = "/tmp/vek-printout-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    root = dir + "/r";
    for (const char* sub : {"/run", "/r/sheets", "/r/print/pdf", "/r/print/unsent", "/r/windows", "/r/tmp"})
      std::filesystem::create_directories(dir + sub);
    setenv("VEK_RUNDIR", (dir + "/run").c_str(), 1);
    setenv("VEK_ROOT", root.c_str(), 1);
    setenv("CUPS_SERVER", (dir + "/no-cups.sock").c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    Write(root + "/vek.conf",
          "[drives]\nC = .\n[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4 A3\n"
          "default-media = A4\nmargins = 0\nresolution = 600\n");
    Write(root + "/sheets/PRNDRV.INI", "[SUBSTITUTE_PRNDRV]\r\n101=VEK PDF\r\n");
    Kernel_ConfigReload();
    script = dir + "/bench.pmp";
    WriteScript();
    hatch = dir + "/hatch.pmp";
    WriteHatchScript();
    DrvPrn_SetVariant(kDrvPrnVariant);
  }
  ~BenchRoot() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static void Write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) std::abort();
  }
  // Every header key in its order, as the plot driver writes them.
  static void WriteHeader(FILE* f) {
    std::fprintf(f,
                 "DRVVKPRN_START\r\nINITIALIZE_SECTION_START\r\nVEK_ID = 101\r\nCOPIES = 1\r\nTITLE = [bench]\r\n"
                 "PAPER_X = %d\r\nPAPER_Y = %d\r\nFREE_SIZE = 0\r\nSCALE_X = 1.000000\r\nSCALE_Y = 1.000000\r\n"
                 "DOUBLEFACE = 0\r\nBIND_POS = 0\r\nBIND_SIZE = 0\r\nIMAGE_MAX_RES = 0\r\nPROPERTY_FILE = []\r\n"
                 "VECTOR_MERGE = 1\r\nVECTOR_LINE_ENDCAP = 1\r\nVECTOR_LINE_JOIN = 1\r\nCUTTER = 0\r\n"
                 "PLOTTER_CODE = [101]\r\nMIRROR = 0\r\nMATERIAL_CODE = [101-0-0]\r\nDITHER_PAT = 0\r\n"
                 "DITHER_MODE = 0\r\nHEADER_FILE = []\r\nPORT = []\r\nBOOK = 0\r\nMONOCHROME = 0\r\n"
                 "GO_INITIALIZE\r\nINITIALIZE_SECTION_END\r\nDRAFT_SECTION_START\r\nGO_DRAFT\r\n",
                 kPaperX, kPaperY);
  }
  void WriteScript() const {
    const Scene& s = TheScene();
    FILE* f = std::fopen(script.c_str(), "wb");
    if (!f) std::abort();
    WriteHeader(f);
    for (int i = 0; i < kRecords; ++i) {
      if (i % kLinesPerPen == 0) {
        const Pen& p = s.pens[(i / kLinesPerPen) % kPens];
        std::fprintf(f, "0 %d %d %d %d\r\n", p.r, p.g, p.b, p.width);
      }
      const Line& l = s.lines[i];
      std::fprintf(f, "2 %ld %ld %ld %ld\r\n", l.x1, l.y1, l.x2, l.y2);
    }
    std::fputs("FINISH_DRAFT\r\nDRAFT_SECTION_END\r\nDRVVKPRN_END\r\n", f);
    if (std::fclose(f) != 0) std::abort();
  }
  void WriteHatchScript() const {
    FILE* f = std::fopen(hatch.c_str(), "wb");
    if (!f) std::abort();
    WriteHeader(f);
    std::fprintf(f,
                 "-3 0 0 0 3 100 -1.480738 1 1\r\n16 0 0 0 ST\r\n2 0 0 %d 0\r\n2 %d 0 0 %d\r\n2 0 %d 0 0\r\n"
                 "16 0 0 0 ED\r\nFINISH_DRAFT\r\nDRAFT_SECTION_END\r\nDRVVKPRN_END\r\n",
                 kPaperX * 100, kPaperX * 100, kPaperY * 100, kPaperY * 100);
    if (std::fclose(f) != 0) std::abort();
  }
  // Empties the printer's folder between rounds.
  void Sweep() const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root + "/print/pdf", ec)) std::filesystem::remove(e, ec);
  }
};

double StageRound(const BenchRoot& root, const std::string& script) {
  root.Sweep();
  const double t0 = Now();
  if (DrvPrn_Run(script.c_str()) != kDrvPrnExitDone) std::abort();
  return Now() - t0;
}

// The same lines as the stage draws them: 1/100 mm to pixels, rows from
// the top, the pen of each run of lines.
double VectorRound(const BenchRoot& root) {
  const Scene& s = TheScene();
  const double t0 = Now();
  gdi::VectorTarget target;
  target.paperWidthMm = kPaperX, target.paperHeightMm = kPaperY;
  target.dpiX = target.dpiY = kDpi;
  target.path = root.dir + "/vector.pdf";
  HDC dc = gdi::CreateVectorDC(target);
  if (!dc) std::abort();
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  if (StartDocA(dc, &doc) <= 0 || StartPage(dc) <= 0) std::abort();
  const double ppm = kDpi / 0.0254 * 0.00001;
  const int height = GetDeviceCaps(dc, VERTRES);
  auto px = [&](long v) { return int(std::lround(v * ppm)); };
  HPEN pen = 0;
  for (int i = 0; i < kRecords; ++i) {
    if (i % kLinesPerPen == 0) {
      const Pen& p = s.pens[(i / kLinesPerPen) % kPens];
      HPEN next = CreatePen(PS_SOLID, std::max(1, int(p.width * ppm + 0.5)), RGB(p.r, p.g, p.b));
      SelectObject(dc, next);
      if (pen) DeleteObject(pen);
      pen = next;
    }
    const Line& l = s.lines[i];
    MoveToEx(dc, px(l.x1), height - px(l.y1) - 1, nullptr);
    LineTo(dc, px(l.x2), height - px(l.y2) - 1);
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  if (pen) DeleteObject(pen);
  if (EndPage(dc) <= 0 || EndDoc(dc) <= 0) std::abort();
  DeleteDC(dc);
  return Now() - t0;
}

std::vector<double> g_ratio, g_rate;

void BM_LineRecordsToPdfPrinter(benchmark::State& state) {
  BenchRoot root;
  StageRound(root, root.script);  // warms the page cache and the fonts
  for (auto _ : state) {
    const double vector_s = VectorRound(root);
    const double stage_s = StageRound(root, root.script);
    state.SetIterationTime(stage_s);
    g_ratio.push_back(vector_s / stage_s);
    g_rate.push_back(kRecords / stage_s);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LineRecordsToPdfPrinter)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SheetSizedFaceCrossHatchedEveryPixel(benchmark::State& state) {
  BenchRoot root;
  for (auto _ : state) state.SetIterationTime(StageRound(root, root.hatch));
}
BENCHMARK(BM_SheetSizedFaceCrossHatchedEveryPixel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_ratio.empty()) return 0;
  std::printf("printout_records_per_second %.0f\n", Bench_Median(g_rate));
  std::printf("printout_records_vs_vector_dc_lines %.3f target %.1f\n", Bench_Median(g_ratio), kTarget);
  return 0;
}

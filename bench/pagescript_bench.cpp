// Page script throughput, two figures against fprintf writing 500,000
// "2 x1 y1 x2 y2" lines into the same folder in the same round (goal for
// both: at least 0.5 elements per second over lines per second):
//
// - the whole driver path: one sheet of a generated 500,000-element drawing
//   (lines, polylines, arcs, circles, points, texts; solid) on machine 103
//   through the plot driver's job (parameter file, print sheet, id-list
//   sort, drawing load, element pass and writing the script; no copies);
// - the writer alone: the records of such a sheet (each element with the
//   pen and line-type records the driver writes before it) through the
//   writer. A plain buffered fwrite of the exact bytes the writer made is
//   measured too, so "writer / plain" shows what the formatting costs.
//
// Each round runs its parts one after the other, so a drift of the
// machine's speed touches all of them alike; figures are medians over the
// rounds of each round's ratios. After the table the program prints:
//   pagescript_driver_ms <median driver time> fprintf_ms <median fprintf time>
//   pagescript_driver_vs_fprintf_lines <ratio> target 0.5
//   pagescript_elements_vs_fprintf_lines <ratio> target 0.5
//   pagescript_writer_vs_plain_write <ratio>
//
// --script-copy=PATH keeps a copy of the driver's last script at PATH, so
// that a change to the driver can be checked to leave it byte for byte.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/plot/drv_job.h"
#include "driver/plot/prnsheet_make.h"
#include "maker/drawdb/tests/generated_drawing.h"
#include "driver/pmp/pmp_writer.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "spooler/state/vek_state.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "bench/bench_median.h"

extern char** environ;

namespace {

constexpr int kElements = 500000;
constexpr double kTarget = 0.5;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/vek-pagescript-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// One element as the emitter writes it in a vector pass.
void WriteElement(VekPmpScript* s, int i) {
  const long x = (i * 7919L) % 84000, y = (i * 104729L) % 59400;
  VekPmp_Pen(s, i % 256, (i / 7) % 256, 0, 13 + i % 50);
  VekPmp_LineType(s, 0, 0, 0, 0);
  switch (i % 6) {
    case 0: VekPmp_Line(s, x, y, x + 1500, y - 730); break;
    case 1:  // a polyline of four points
      VekPmp_Line(s, x, y, x + 500, y);
      VekPmp_Line(s, x + 500, y, x + 500, y + 500);
      VekPmp_Line(s, x + 500, y + 500, x, y + 500);
      break;
    case 2: VekPmp_Arc3(s, x, y, x + 300, y + 300, x + 600, y); break;
    case 3: VekPmp_Circle(s, x, y, 250 + i % 100); break;
    case 4: VekPmp_Dot(s, x, y); break;
    case 5:
      VekPmp_CharSize(s, 250, 350);
      VekPmp_Text(s, x, y, x + 2000, y, 0.5235987755982988, "配置図 A-12");
      break;
  }
}

double WriterRound(const std::string& path, uint64_t* bytes) {
  const double t0 = Now();
  VekPmpScript* s = VekPmp_Create(path.c_str());
  if (!s) std::abort();
  VekPmp_WriteWord(s, PmpWord::kStart);
  VekPmp_WriteSection(s, 400);
  VekPmp_WriteWord(s, PmpWord::kGoDraft);
  for (int i = 0; i < kElements; ++i) WriteElement(s, i);
  VekPmp_WriteWord(s, PmpWord::kFinishDraft);
  VekPmp_WriteSection(s, 499);
  VekPmp_WriteWord(s, PmpWord::kEnd);
  *bytes = VekPmp_Bytes(s);
  if (!VekPmp_Close(s)) std::abort();
  return Now() - t0;
}

double FprintfRound(const std::string& path) {
  const double t0 = Now();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  for (int i = 0; i < kElements; ++i) {
    const long x = (i * 7919L) % 84000, y = (i * 104729L) % 59400;
    std::fprintf(f, "%d %ld %ld %ld %ld\r\n", 2, x, y, x + 1500, y - 730);
  }
  if (std::fclose(f) != 0) std::abort();
  return Now() - t0;
}

double PlainRound(const std::string& path, const std::string& bytes) {
  const double t0 = Now();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
  // In line-sized pieces, as a writer without formatting would hand them on.
  for (size_t at = 0; at < bytes.size(); at += 32) std::fwrite(bytes.data() + at, 1, std::min<size_t>(32, bytes.size() - at), f);
  if (std::fclose(f) != 0) std::abort();
  return Now() - t0;
}

std::vector<double> g_vs_fprintf, g_vs_plain, g_driver_vs_fprintf;
// Where the driver's last script is copied (empty: nowhere).
std::string g_script_copy;
// Each round's driver and fprintf times, for the figures' denominators.
std::vector<double> g_driver_s, g_fprintf_s;

// A suite root made by vekroot init with the generated drawing, its print
// sheet on machine 103 (no copies) and the driver parameter file in
// C:\data.
struct DriverRoot {
  Folder folder;
  std::string data;
  DriverRoot() {
    const std::string root = folder.path + "/root", prog = Kernel_ProgramFolder() + "/vekroot";
    std::filesystem::create_directories(folder.path + "/run");
    char* argv[] = {const_cast<char*>(prog.c_str()), const_cast<char*>("init"), const_cast<char*>(root.c_str()),
                    nullptr};
    pid_t pid = 0;
    int status = 1;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        status != 0)
      std::abort();
    setenv("VEK_ROOT", root.c_str(), 1);
    setenv("VEK_RUNDIR", (folder.path + "/run").c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    Kernel_ConfigReload();
    data = root + "/data";
    std::filesystem::create_directories(data);
    if (!Drv_WriteGeneratedDrawing(data + "/BIG.DRW", kElements)) std::abort();
    VekPrintCondition sheet{};
    std::string error;
    if (!VekPrnSheet_Defaults(103, "C:\\data\\BIG.DRW", &sheet, &error) ||
        !VekPrnSheet_SetField(&sheet, "copies=0", &error) || !VekPrnSheet_Place(&sheet, &error) ||
        !VekPrn_MakePrintSheet((data + "/BIG.PS").c_str(), &sheet))
      std::abort();
    FILE* f = std::fopen((data + "/job.PM").c_str(), "wb");
    if (!f) std::abort();
    std::fputs("ALLCOUNT = 1\r\nDESTINATION = [C:\\data\\BIG.PMP]\r\nPPTFILE = []\r\n"
               "DRAFTFILE = [C:\\data\\BIG.DRW]\r\nSHEETFILE = [C:\\data\\BIG.PS]\r\n",
               f);
    std::fclose(f);
    VekState_StopGetInit();
  }
  ~DriverRoot() { VekState_StopGetTerm(); }
};

double DriverRound() {
  const double t0 = Now();
  VekDrvJob job;
  job.variant = &kVekDrvVk;
  if (!VekDrv_RunJob(&job, "C:\\data\\job.PM")) std::abort();
  return Now() - t0;
}

void BM_DriverSheet(benchmark::State& state) {
  DriverRoot root;
  const std::string lines = root.data + "/LINES.TXT";
  DriverRound();  // warms the page cache
  for (auto _ : state) {
    const double fprintf_s = FprintfRound(lines);
    const double driver_s = DriverRound();
    state.SetIterationTime(driver_s);
    g_driver_vs_fprintf.push_back(fprintf_s / driver_s);
    g_driver_s.push_back(driver_s);
    g_fprintf_s.push_back(fprintf_s);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
  if (!g_script_copy.empty()) {
    std::error_code ec;
    std::filesystem::copy_file(root.data + "/BIG.PMP", g_script_copy, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) {
      std::fprintf(stderr, "pagescript_bench: cannot copy the script to %s: %s\n", g_script_copy.c_str(),
                   ec.message().c_str());
      std::exit(1);
    }
  }
}
// A fixed number of rounds, whatever minimum time the caller asks for: at
// a few tenths of a second a round, a time-bound run on a busy machine had
// so few rounds that one slow round moved the median.
BENCHMARK(BM_DriverSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

void BM_PageScriptSheet(benchmark::State& state) {
  Folder folder;
  const std::string script = folder.path + "/SHEET.PMP", lines = folder.path + "/LINES.TXT",
                    plain = folder.path + "/PLAIN.PMP";
  uint64_t bytes = 0;
  WriterRound(script, &bytes);  // warms the page cache and sizes the copy
  std::string made;
  {
    FILE* f = std::fopen(script.c_str(), "rb");
    made.resize(bytes);
    if (!f || std::fread(made.data(), 1, made.size(), f) != made.size()) std::abort();
    std::fclose(f);
  }
  for (auto _ : state) {
    const double fprintf_s = FprintfRound(lines);
    const double writer_s = WriterRound(script, &bytes);
    const double plain_s = PlainRound(plain, made);
    state.SetIterationTime(writer_s);
    // Elements per second over fprintf's lines per second.
    g_vs_fprintf.push_back(fprintf_s / writer_s);
    g_vs_plain.push_back(writer_s / plain_s);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
  state.counters["script_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_PageScriptSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The program's own option, taken out before the library sees the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--script-copy=", 0) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    g_script_copy = arg.substr(14);
    if (g_script_copy.empty()) {
      std::fprintf(stderr, "pagescript_bench: --script-copy needs a path\n");
      return 1;
    }
  }
  argc = kept;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_driver_vs_fprintf.empty()) {
    std::printf("pagescript_driver_ms %.1f fprintf_ms %.1f\n", Bench_Median(g_driver_s) * 1e3, Bench_Median(g_fprintf_s) * 1e3);
    std::printf("pagescript_driver_vs_fprintf_lines %.3f target %.1f\n", Bench_Median(g_driver_vs_fprintf), kTarget);
  }
  if (g_vs_fprintf.empty()) return 0;
  std::printf("pagescript_elements_vs_fprintf_lines %.3f target %.1f\n", Bench_Median(g_vs_fprintf), kTarget);
  std::printf("pagescript_writer_vs_plain_write %.3f\n", Bench_Median(g_vs_plain));
  return 0;
}

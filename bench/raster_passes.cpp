// The raster road whole: an A0 sheet at 400 dpi on the RIP machine 8651 (a
// light grey 24-bit background over the frame, 100,000 vector elements of KINDS.DRW's
// vector kinds, a TrueType text) made by the device side's passes, one
// controller a processor (GetSystemInfo; VEK_TEST_CPUS chooses), each pass
// running the image, knock-out, outline-font and RTL stages.
// (a) The job's wall time against the essential work on the same machine:
//     the target's bytes written once to a file in the machine's temporary
//     folder and read back, plus the monitor renderer opening the drawing
//     and rendering it into a DIB section of the target's size; goal at most
//     4. Also the time per megapixel of the target.
// (b) The peak resident memory of every controller run and every stage
//     process it starts (the largest of them) against the pass size that
//     planning gives for the sheet plus 64 MiB; goal at most 1.
// After the table the program prints two lines for scripts:
//   raster_passes_vs_baseline <ratio> target 4
//   raster_passes_peak_vs_limit <ratio> target 1
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/a0_sheet.h"
#include "driver/common/bmp_file_ops.h"
#include "maker/drawdb/records.h"
#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"
#include "raster/device/run_job.h"
#include "raster/plan/passes.h"
#include "raster/plan/plan.h"
#include "raster/vekrast/job_record.h"
#include "toolframe/printsheet/print_sheet_file.h"

extern char** environ;

namespace {

constexpr int kElements = 100000;
constexpr double kA0W = kA0SheetWidth, kA0H = kA0SheetHeight;
constexpr int32_t kPpm = 15748;  // 400 dpi
constexpr int kMid = 8651;

int Pixels(double mm) { return static_cast<int>(std::lround(mm * kPpm * 0.001)); }

// The background: a light grey 24-bit BMP over the whole frame.
bool Background(const std::string& path, int width, int height) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biXPelsPerMeter = h.biYPelsPerMeter = kPpm;
  return BmpFile_CreateFilled(path.c_str(), &h, 0xD0) == 0;
}

bool VectorKind(int kind) { return (kind >= 1 && kind <= 12) || (kind >= 17 && kind <= 19); }

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "raster_passes: %s\n", why.c_str());
  std::exit(1);
}

struct Setup {
  std::string dir, root, drawing, folder, record, sheet, out;
  VekSheetRecord rec{};
  Setup() {
    char pattern[] = "/tmp/vek-raster-passes-XXXXXX";
    if (!mkdtemp(pattern)) Fail("cannot make a folder in /tmp");
    dir = pattern;
    root = dir + "/root";
    std::string message;
    if (VekRoot_Init(root.c_str(), &message) != 0) Fail(message);
    setenv("VEK_ROOT", root.c_str(), 1);
    setenv("VEK_RUNDIR", (dir + "/run").c_str(), 1);
    std::filesystem::create_directories(dir + "/run");
    Kernel_ConfigReload();

    const std::string back = root + "/A0BACK.BMP";
    if (!Background(back, Pixels(kA0W), Pixels(kA0H))) Fail("cannot write " + back);
    DrawDbDrawing d;
    A0Sheet_LayTiles(&d, kElements, VectorKind);
    DrawDb_SetFrame(&d, 0, 0, kA0W, kA0H);
    const double paper[4] = {0, 0, kA0W, kA0H};
    DrawDb_SetPaperRect(&d, paper);
    DrawDb_SetFace(&d, 100, "ＭＳ ゴシック");
    const uint8_t four[4] = {0, 0, 0, 0};
    if (!DrawDb_SetBackground(&d, true, back, 0, 0, four)) Fail("the background's path is too long");
    double height[3] = {40, 0, 0};
    const int16_t outline = DrawDb_RegisterAttr(&d, kAttrText, 2, 100, reinterpret_cast<uint8_t*>(height));
    DrawDb_Append(&d, DrawDbRecordBuilder(7, 1, 1, outline).F64(100).F64(760).F64(700).F64(760).F64(0)
                          .Text("ラスタ RASTER PASSES").Bytes());
    drawing = root + "/A0.DRW";
    std::string error;
    if (!DrawDb_Save(drawing, d, &error)) Fail(error);

    VekRastJobOptions options;
    options.machine_id = kMid;
    options.drawing = drawing;
    // 8651 multiplies an image's gamma by 2.0 in RGB mode: 0.5 pastes the
    // background unchanged.
    options.gamma = 0.5;
    if (!VekRast_MakeRecord(options, &rec, &error)) Fail(error);
    folder = RastDev_MachineFolder(kMid);
    if (folder.empty()) Fail("no temporary folder for machine 8651");
    record = folder + "BENCH.REC";
    sheet = folder + "BENCH.PS";
    out = root + "/out";
    std::filesystem::create_directories(out);
    std::ofstream(Kernel_MapPath(record, PathMust::MayCreate).value_or(record), std::ios::binary)
        .write(reinterpret_cast<const char*>(&rec), sizeof rec);
    if (!VekPrn_MakePrintSheet(sheet.c_str(), &rec.print)) Fail("cannot write " + sheet);
    MonDraw_Init();
  }
  ~Setup() {
    MonDraw_End();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// Plans pass 1 as the controller would: the pass size planning gives (its
// trace line), the target's resolution and bits, and the total of passes.
struct Plan {
  long passKb = -1, passes = 0;
  uint32_t resolution = 0;
  int bits = 0;
};
Plan PlanFirstPass(const Setup& s) {
  RasterJob job;
  job.record = s.rec;
  job.recordPath = s.record;
  job.sheetPath = s.sheet;
  job.pass = 1;
  job.thread = 1;
  job.targetPath = s.folder + "Target.BM9";
  job.rtlPath = s.folder + "Target.RT9";
  RastPlanTrace trace;
  const int planned = RastPlan_Plan(&job, &trace);
  Plan p;
  for (const std::string& line : trace)
    std::sscanf(line.c_str(), "１回のパスサイズは %ldキロバイトです", &p.passKb);
  DeleteFile(job.targetPath.c_str());
  if (planned != kRastPlanLastPass && planned != kRastPlanMorePasses) return p;
  p.passes = job.totalPasses;
  p.bits = job.bitCount;
  p.resolution = job.resolution;
  return p;
}

// The target's bytes written once beside the job's files and read back.
double WriteReadOnce(const Setup& s, unsigned long long bytes) {
  const std::string path = Kernel_MapPath(s.folder + "BASELINE.BIN", PathMust::MayCreate).value_or("");
  std::vector<char> block(size_t(1) << 20, '\x5A');
  const double t0 = A0Sheet_Now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  for (unsigned long long left = bytes; fd >= 0 && left > 0;) {
    const size_t n = size_t(std::min<unsigned long long>(left, block.size()));
    if (::write(fd, block.data(), n) != ssize_t(n)) break;
    left -= n;
  }
  if (fd >= 0) ::close(fd);
  const int in = ::open(path.c_str(), O_RDONLY);
  while (in >= 0 && ::read(in, block.data(), block.size()) > 0) {
  }
  if (in >= 0) ::close(in);
  const double t = A0Sheet_Now() - t0;
  ::unlink(path.c_str());
  return t;
}

// The job as a child of a small helper of this program, so that the peak
// it reports is that of the controllers and their stages alone (a child
// started from this process would carry this process's own peak).
struct JobRun {
  int code = -1;
  long files = 0;
  double seconds = 0;
  long peakKb = -1;
};
JobRun RunJob(const Setup& s) {
  const std::string figure = s.dir + "/job.txt";
  std::vector<std::string> args = {"raster_passes", "--job", s.record, s.sheet, s.out};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, figure.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  JobRun run;
  int status = 0;
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid) return run;
  std::ifstream in(figure);
  in >> run.code >> run.files >> run.seconds >> run.peakKb;
  return run;
}

// The helper: runs the job with one controller a processor and prints its
// code, the RTL files, its wall time and the largest peak of its processes.
int JobHelper(char** argv) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  RastDevJob job;
  job.machineId = kMid;
  job.recordPath = argv[2];
  job.sheetPath = argv[3];
  job.threads = int(system.dwNumberOfProcessors);
  job.outputFolder = argv[4];
  RastDevResult result;
  const double t0 = A0Sheet_Now();
  RastDev_RunJob(job, &result);
  const double t = A0Sheet_Now() - t0;
  if (!result.why.empty()) std::fprintf(stderr, "raster_passes: %s\n", result.why.c_str());
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("%d %ld %.3f %ld\n", result.code, result.files, t, usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--job") == 0) return JobHelper(argv);
  if (argc != 1) {
    std::fprintf(stderr, "usage: raster_passes\n");
    return 2;
  }
  Setup s;
  const Plan plan = PlanFirstPass(s);
  if (plan.passKb < 0 || plan.passes < 1) Fail("planning pass 1 of the sheet failed");
  const JobRun job = RunJob(s);
  if (job.code != 0) Fail("the job ended with " + std::to_string(job.code));
  // The target is the frame (the background covers it exactly) at the
  // target resolution: from (0, 0) to the frame's far corner in pixels.
  const long width = std::lround(plan.resolution * kA0W * 0.001) + 1;
  const long height = std::lround(plan.resolution * kA0H * 0.001) + 1;
  const unsigned long long bytes = RastPlan_TargetFileBytes(width, height, plan.bits);
  const double write_read = WriteReadOnce(s, bytes);
  const double render = A0Sheet_RenderSeconds(s.drawing, int(width), int(height));
  const double megapixels = double(width) * double(height) / 1e6;
  const double limit_kb = double(plan.passKb) + 64 * 1024;
  const double ratio = job.seconds / (write_read + render);
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  std::printf("%-60s %ld x %ld, %d bits, %ld passes, %lu threads\n", "target of the A0 sheet", width, height,
              plan.bits, plan.passes, static_cast<unsigned long>(system.dwNumberOfProcessors));
  std::printf("%-60s %8.2f s (%ld RTL files)\n", "job through the device side", job.seconds, job.files);
  std::printf("%-60s %8.2f s\n", "baseline: target bytes written and read back", write_read);
  std::printf("%-60s %8.2f s\n", "baseline: MonDraw_Open + MonDraw_Render at target size", render);
  std::printf("%-60s %8.3f s\n", "job time per megapixel", job.seconds / megapixels);
  std::printf("%-60s %8ld KB\n", "largest peak of a controller or stage process", job.peakKb);
  std::printf("%-60s %8ld KB\n", "pass size planning gives", plan.passKb);
  std::printf("raster_passes_vs_baseline %.2f target 4\n", ratio);
  if (job.peakKb > 0) std::printf("raster_passes_peak_vs_limit %.2f target 1\n", job.peakKb / limit_kb);
  return 0;
}

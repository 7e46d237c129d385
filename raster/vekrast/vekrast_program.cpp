/*
 * Runs the vekrast command line. VekRast_Main checks for help and picks the command. job and
 * compare parse their own arguments: job hands a filled VekRastJobOptions to VekRast_Job, and
 * compare runs VekRast_Compare and prints three fractions. rtl2png reads and decodes every file,
 * composes all the rasters onto one page, and writes it as a 24-bit PNG. Errors go through the
 * Kernel_ helpers, which print with kProgram's name and return the exit status.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "raster/vekrast/compare.h"
#include "raster/vekrast/raster_sample.h"
#include "raster/vekrast/rtl_decode.h"
#include "raster/vekrast/vekrast.h"

namespace {

const KernelProgram kProgram = {
    "vekrast",
    "usage: vekrast job MID DRAWING OUTDIR [--threads T] [--rotate DEG] [--scale S] [--form N] [--gamma G]\n"
    "       vekrast sample DIR\n"
    "       vekrast compare OUTDIR [--misses OUT.png]\n"
    "       vekrast rtl2png OUT.png RTL...\n"
    "  job      runs the drawing as one sheet on raster machine MID: the sheet record (also\n"
    "           OUTDIR\\SHEET.REC) and print sheet in the machine's temporary folder, the passes by\n"
    "           T controllers at a time (default: the processors) into OUTDIR\\P<pass>.RTL (an earlier\n"
    "           job's P<n>.RTL files there are deleted first), then the clean-up run. --rotate turns\n"
    "           the drawing counter-clockwise, --scale sizes it (both fixed; the turned frame starts\n"
    "           10 mm from the paper's origin), --form is record byte 1605 (the RIP machines' output\n"
    "           form 0..255), --gamma every image's gamma. Prints \"pass <p> thread <t> exit <c>\"\n"
    "           per run.\n"
    "  sample   writes RASTER.DRW and its images into DIR.\n"
    "  compare  renders the drawing of OUTDIR's job through the monitor at the raster's resolution\n"
    "           and placement and compares it with OUTDIR's RTL files: image pixels, the render's\n"
    "           ink and the raster's ink; prints the three fractions. --misses draws what differs\n"
    "           (orange image pixels, red ink the raster lacks, blue ink the render lacks).\n"
    "  rtl2png  decodes the HP-RTL files of the raster road onto one white page (each raster at\n"
    "           its place on the paper, y counted upward from the lower-left corner) as PNG.\n"
    "Exit status: 0 done (compare: every fraction holds); 1 a job that did not end with 0, a\n"
    "comparison that does not hold, or a file that could not be read, decoded or written; 2 a\n"
    "wrong command or argument.\n"};

// Reads the whole file in binary. Only a failed open or a bad stream counts as failure, because
// reading to the end sets eof and fail as a matter of course. An empty file succeeds with empty
// bytes, and Rtl_Decode judges it.
bool ReadRtlFile(const std::string& native, std::string* bytes) {
  std::ifstream in(native, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// The PNG path is resolved first, so a bad destination fails before any RTL file is read. The
// first file that cannot be read or decoded ends the whole run. The rasters of all files are
// gathered in argument order and composed once.
int VekRast_Rtl2Png(const std::string& png, const std::vector<std::string>& rtl_files) {
  const auto out = Kernel_OutputPath(kProgram.name, png.c_str());
  if (!out) return kExitFailed;
  std::vector<RtlRaster> all;
  for (const std::string& file : rtl_files) {
    const auto native = Kernel_MapPath(file.c_str(), PathMust::Exist);
    std::string bytes, why;
    if (!native || !ReadRtlFile(*native, &bytes))
      return Kernel_PrintError(kProgram.name, "cannot read " + Kernel_Cp932ToUtf8(file).value_or(file) + ": no such file");
    std::vector<RtlRaster> rasters;
    if (!Rtl_Decode(bytes, &rasters, &why))
      return Kernel_PrintError(kProgram.name, Kernel_Cp932ToUtf8(file).value_or(file) + " is not RTL the raster road writes: " + why);
    for (auto& r : rasters) all.push_back(std::move(r));
  }
  RtlPage page;
  std::string why;
  if (!Rtl_Compose(all, &page, &why)) return Kernel_PrintError(kProgram.name, why);
  gdi::Surface s;
  s.width = static_cast<int>(page.width), s.height = static_cast<int>(page.height), s.bpp = 24;
  // Each row is padded to a multiple of 4 bytes. For example, a width of 5 gives 15 bytes, and
  // (15+3) & ~3 = 16.
  s.stride = (static_cast<size_t>(page.width) * 3 + 3) & ~size_t{3};
  // The buffer is zero-filled, so the padding bytes stay zero.
  std::vector<uint8_t> bits(s.stride * static_cast<size_t>(page.height));
  for (long y = 0; y < page.height; ++y) {
    const uint8_t* src = page.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(page.width) * 3;
    uint8_t* dst = bits.data() + static_cast<size_t>(y) * s.stride;
    // The page holds R,G,B while the surface takes B,G,R, so the first and third bytes are
    // swapped.
    for (long x = 0; x < page.width; ++x, src += 3, dst += 3) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
  }
  s.bits = bits.data();
  // Page row 0 is the top row, so the surface is marked top-down rather than flipped.
  s.topDown = true;
  // The message uses errno as left by the failed write.
  if (!gdi::WritePng(s, *out)) return Kernel_PrintWriteError(kProgram.name, png.c_str(), errno);
  return 0;
}

namespace {

// Parses base 10 and requires the whole text to be used. It rejects empty text, trailing
// characters, range overflow (errno) and values outside the inclusive [low, high]. For example,
// "64" passes for --threads, while "65" and "3x" fail.
bool WholeNumber(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end || errno || v < low || v > high) return false;
  *out = v;
  return true;
}

// Rejects empty text, trailing characters, infinity and NaN. No range is applied here: each caller
// checks its own.
bool Real(const char* text, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Options and operands may come in any order. Each option's value is the next argument, taken as
// is, so a value such as "-90" or one starting with "--" is read as the value and not as an
// option. The thread count defaults to the processor count, or 1 if none is reported.
int JobCommand(int argc, char** argv) {
  std::vector<const char*> operands;
  VekRastJobOptions options;
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  long threads = info.dwNumberOfProcessors > 0 ? static_cast<long>(info.dwNumberOfProcessors) : 1;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      operands.push_back(argv[i]);
      continue;
    }
    // Only these five option names are accepted, so a later branch can treat anything else as
    // --gamma.
    if (a != "--threads" && a != "--rotate" && a != "--scale" && a != "--form" && a != "--gamma")
      return Kernel_BadArgument(kProgram, argv[i]);
    if (i + 1 >= argc) return Kernel_UsageError(kProgram, a + " needs a value");
    const char* v = argv[++i];
    long whole = 0;
    if (a == "--threads") {
      if (!WholeNumber(v, 1, 64, &whole)) return Kernel_UsageError(kProgram, "--threads needs a number of 1 to 64");
      threads = whole;
    } else if (a == "--rotate") {
      // No range is applied to the angle, so any finite value reaches VekRast_Job.
      if (!Real(v, &options.rotate_deg)) return Kernel_UsageError(kProgram, "--rotate needs an angle in degrees");
    } else if (a == "--scale") {
      if (!Real(v, &options.scale) || !(options.scale >= 0.01 && options.scale <= 100))
        return Kernel_UsageError(kProgram, "--scale needs a factor of 0.01 to 100");
    } else if (a == "--form") {
      if (!WholeNumber(v, 0, 255, &whole)) return Kernel_UsageError(kProgram, "--form needs a number of 0 to 255");
      options.form = static_cast<int>(whole);
    } else if (!Real(v, &options.gamma) || !(options.gamma >= 0.01 && options.gamma <= 10)) {
      return Kernel_UsageError(kProgram, "--gamma needs a value of 0.01 to 10");
    }
  }
  // Exactly three operands are required, in the order MID, DRAWING, OUTDIR.
  if (operands.size() != 3) return Kernel_UsageError(kProgram, "job needs MID, DRAWING and OUTDIR");
  long mid = 0;
  // The upper bound is the largest 32-bit int, so the cast on the next line cannot overflow.
  if (!WholeNumber(operands[0], 1, 2147483647L, &mid)) return Kernel_UsageError(kProgram, "MID needs a machine id");
  options.machine_id = static_cast<int>(mid);
  options.drawing = operands[1];
  return VekRast_Job(options, static_cast<int>(threads), operands[2]);
}

// --misses may come before or after OUTDIR. Its PNG path is resolved as soon as it is met. A
// second operand or any other option is refused.
int CompareCommand(int argc, char** argv) {
  std::string outdir, misses;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--misses") {
      if (i + 1 >= argc) return Kernel_UsageError(kProgram, "--misses needs the PNG to write");
      const auto native = Kernel_OutputPath(kProgram.name, argv[++i]);
      if (!native) return kExitFailed;
      misses = *native;
    } else if (a.rfind("--", 0) == 0 || !outdir.empty()) {
      return Kernel_BadArgument(kProgram, argv[i]);
    } else {
      outdir = a;
    }
  }
  if (outdir.empty()) return Kernel_UsageError(kProgram, "compare needs the job's folder OUTDIR");
  RastCompareResult r;
  std::string why;
  if (!VekRast_Compare(outdir, &r, &why, misses)) return Kernel_PrintError(kProgram.name, why);
  std::printf("image pixels %.5f (%llu of %llu)\n", r.image.Value(), static_cast<unsigned long long>(r.image.matched),
              static_cast<unsigned long long>(r.image.counted));
  std::printf("render ink %.5f (%llu of %llu)\n", r.render_ink.Value(),
              static_cast<unsigned long long>(r.render_ink.matched), static_cast<unsigned long long>(r.render_ink.counted));
  std::printf("raster ink %.5f (%llu of %llu)\n", r.raster_ink.Value(),
              static_cast<unsigned long long>(r.raster_ink.matched), static_cast<unsigned long long>(r.raster_ink.counted));
  // The three lines are printed whether or not the comparison holds, so a failed comparison still
  // shows its numbers.
  if (r.Holds()) return 0;
  return Kernel_PrintError(kProgram.name, "the raster does not match the render (image pixels at least 0.995, "
                                          "render ink and raster ink at least 0.99)");
}

}  // namespace

// job and compare check their own options. For sample and rtl2png, any option after the command
// name is refused before their arguments are counted.
int VekRast_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (argc < 2) return Kernel_UsageError(kProgram, "a command is needed");
  const std::string command = argv[1];
  if (command == "job") return JobCommand(argc, argv);
  if (command == "compare") return CompareCommand(argc, argv);
  if (command != "rtl2png" && command != "sample") return Kernel_BadArgument(kProgram, argv[1]);
  // argv + 1 starts the scan at the command name, so an option in any later position is found.
  if (const char* option = Kernel_FirstOption(argc - 1, argv + 1)) return Kernel_BadArgument(kProgram, option);
  if (command == "sample") {
    // sample takes exactly one operand, the folder.
    if (argc != 3) return Kernel_UsageError(kProgram, "sample needs the folder DIR");
    std::string why;
    if (!VekRast_WriteSample(argv[2], &why))
      return Kernel_PrintError(kProgram.name, "cannot write the sample into " + Kernel_UserPath(argv[2]) + ": " + why);
    return 0;
  }
  // rtl2png needs the PNG path and at least one RTL file; the rest of argv are the RTL files, in
  // order.
  if (argc < 4) return Kernel_UsageError(kProgram, "rtl2png needs the PNG to write and at least one RTL file");
  return VekRast_Rtl2Png(argv[2], std::vector<std::string>(argv + 3, argv + argc));
}

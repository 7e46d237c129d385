// Printer output stage memory: drvvkprn's peak resident size printing a
// one-sheet page script of 500,000 elements against its peak on the same
// kind of sheet of 5,000 elements (the scripts' sizes differ a hundredfold),
// both to a PDF file printer. Goal: at most 3.
//
// Elements as a drawing gives them: lines, three-segment polylines, arcs
// through three points, circles, points and a text in every fiftieth, with
// a pen record before every twentieth. Peaks are the children's own
// (wait4's ru_maxrss). After the table the program prints:
//   printout_memory_small_kb <peak> printout_memory_large_kb <peak>
//   printout_memory_large_vs_small <ratio> target 3
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/paths.h"

extern char** environ;

namespace {

constexpr int kSmall = 5000;
constexpr int kLarge = 500000;
constexpr double kTarget = 3.0;

const char* kHeader =
    "DRVVKPRN_START\r\nINITIALIZE_SECTION_START\r\nVEK_ID = 101\r\nCOPIES = 1\r\nTITLE = [memory]\r\n"
    "PAPER_X = 420\r\nPAPER_Y = 297\r\nFREE_SIZE = 0\r\nSCALE_X = 1.000000\r\nSCALE_Y = 1.000000\r\n"
    "DOUBLEFACE = 0\r\nBIND_POS = 0\r\nBIND_SIZE = 0\r\nIMAGE_MAX_RES = 0\r\nPROPERTY_FILE = []\r\n"
    "VECTOR_MERGE = 1\r\nVECTOR_LINE_ENDCAP = 1\r\nVECTOR_LINE_JOIN = 1\r\nCUTTER = 0\r\n"
    "PLOTTER_CODE = [101]\r\nMIRROR = 0\r\nMATERIAL_CODE = [101-0-0]\r\nDITHER_PAT = 0\r\n"
    "DITHER_MODE = 0\r\nHEADER_FILE = []\r\nPORT = []\r\nBOOK = 0\r\nMONOCHROME = 0\r\n"
    "GO_INITIALIZE\r\nINITIALIZE_SECTION_END\r\nDRAFT_SECTION_START\r\nGO_DRAFT\r\n";

void WriteScript(const std::string& path, int elements) {
  std::ofstream out(path, std::ios::binary);
  out << kHeader << "-4 250 350\r\n";
  char line[160];
  for (int i = 0; i < elements; ++i) {
    const long x = (i * 7919L) % 40000, y = (i * 104729L) % 28000;
    if (i % 20 == 0) out << "0 " << i % 256 << ' ' << (i / 7) % 256 << " 0 " << 13 + i % 50 << "\r\n";
    if (i % 50 == 49) {
      std::snprintf(line, sizeof line, "7 %ld %ld %ld %ld 0.000000 [A-%d]\r\n", x, y, x + 2000, y, i % 100);
    } else {
      switch (i % 5) {
        case 0: std::snprintf(line, sizeof line, "2 %ld %ld %ld %ld\r\n", x, y, x + 1500, y + 730); break;
        case 1:
          std::snprintf(line, sizeof line, "2 %ld %ld %ld %ld\r\n2 %ld %ld %ld %ld\r\n2 %ld %ld %ld %ld\r\n", x, y,
                        x + 500, y, x + 500, y, x + 500, y + 500, x + 500, y + 500, x, y + 500);
          break;
        case 2: std::snprintf(line, sizeof line, "3 %ld %ld %ld %ld %ld %ld\r\n", x, y, x + 300, y + 300, x + 600, y); break;
        case 3: std::snprintf(line, sizeof line, "4 %ld %ld %ld\r\n", x, y, 250 + i % 100L); break;
        default: std::snprintf(line, sizeof line, "1 %ld %ld\r\n", x, y); break;
      }
    }
    out << line;
  }
  out << "FINISH_DRAFT\r\nDRAFT_SECTION_END\r\nDRVVKPRN_END\r\n";
}

// drvvkprn on the script: its peak resident size in KB, 0 when it failed.
long PeakKb(const std::string& script) {
  const std::string program = Kernel_ProgramFolder() + "/drvvkprn";
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(script.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "printout_memory: drvvkprn %s failed (status %d)\n", script.c_str(), status);
    return 0;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/vek-printout-memory-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl, root = dir + "/r";
  for (const char* sub : {"/run", "/r/sheets", "/r/print/pdf", "/r/print/unsent"})
    std::filesystem::create_directories(dir + sub);
  std::ofstream(root + "/vek.conf") << "[drives]\nC = .\n[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\n"
                                       "media = A0 A1 A2 A3 A4\ndefault-media = A4\nmargins = 0\n";
  std::ofstream(root + "/sheets/PRNDRV.INI") << "[SUBSTITUTE_PRNDRV]\r\n101=VEK PDF\r\n";
  setenv("VEK_ROOT", root.c_str(), 1);
  setenv("VEK_RUNDIR", (dir + "/run").c_str(), 1);
  setenv("CUPS_SERVER", (dir + "/no-cups.sock").c_str(), 1);
  setenv("VEK_MSGBOX", "ok", 1);

  const std::string small = dir + "/small.pmp", large = dir + "/large.pmp";
  WriteScript(small, kSmall);
  WriteScript(large, kLarge);
  const long small_kb = PeakKb(small);
  const long large_kb = PeakKb(large);
  std::error_code ec;
  const auto small_bytes = std::filesystem::file_size(small, ec), large_bytes = std::filesystem::file_size(large, ec);
  std::filesystem::remove_all(dir, ec);
  if (small_kb <= 0 || large_kb <= 0) return 1;

  std::printf("%-24s %12s %12s\n", "sheet", "script bytes", "peak KB");
  std::printf("%-24s %12llu %12ld\n", "5,000 elements", (unsigned long long)small_bytes, small_kb);
  std::printf("%-24s %12llu %12ld\n", "500,000 elements", (unsigned long long)large_bytes, large_kb);
  std::printf("printout_memory_small_kb %ld printout_memory_large_kb %ld\n", small_kb, large_kb);
  std::printf("printout_memory_large_vs_small %.2f target %.0f\n", double(large_kb) / double(small_kb), kTarget);
  return 0;
}

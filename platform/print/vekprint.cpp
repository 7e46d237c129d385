/*
 * Runs the vekprint commands, each writing its result to the given stream. They list printers,
 * give each paper's printable area, show a printer's default DEVMODE, and show a printer's jobs.
 * Each one reads through the spooler layer: Prn_Printers, Prn_FindPrinter with Prn_DefaultDevMode,
 * or OpenPrinterA with EnumJobsA. Text is turned from CP932 to UTF-8 before it is printed. Lines
 * are tab-separated, and a leading "* " marks the default printer or default paper. A printer that
 * cannot be found gives 1; otherwise the result is 0.
 */
#include "platform/print/vekprint.h"

#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/print/cups_backend.h"
#include "platform/print/page_geometry.h"
#include "platform/print/winspool.h"

namespace {

// When the conversion fails, the raw bytes are written unchanged.
std::string U8(const std::string& cp932) {
  auto t = Kernel_Cp932ToUtf8(cp932);
  return t ? *t : cp932;
}

}  // namespace

int VekPrint_List(FILE* out, FILE* err) {
  // With no default, `def` is empty.
  std::string def = Prn_DefaultPrinterName().value_or("");
  for (const auto& p : Prn_Printers())
    std::fprintf(out, "%s%s\t%s\t%s\t%s\n", p.name == def ? "* " : "  ", U8(p.name).c_str(),
                 p.kind == PrnKind::File ? (p.postscript ? "ps" : "pdf") : "cups", U8(p.port).c_str(),
                 U8(p.driver).c_str());
  // The scheduler note goes to `err` after the list, so the list on `out` keeps its format.
  if (Prn_CupsUnreachable()) std::fprintf(err, "CUPS: no scheduler (%s)\n", Prn_CupsServer().c_str());
  return 0;
}

int VekPrint_Caps(const char* name, FILE* out) {
  auto p = Prn_FindPrinter(name);
  if (!p) return 1;
  DEVMODEA dm;
  Prn_DefaultDevMode(*p, &dm);
  // One DEVMODE is reused, changing only the paper code and media per paper. The page target and
  // PrnPageCaps then give pixel sizes at that paper.
  for (const auto& paper : p->papers) {
    dm.dmPaperSize = static_cast<short>(paper.code);
    Prn_CopyText(dm.vkMedia, sizeof dm.vkMedia, paper.media);
    gdi::VectorTarget t;
    Prn_PageTarget(*p, dm, &t);
    PrnPageCaps c = Prn_PageCaps(t);
    // Paper width and length are in 0.01 mm: 21000 prints as 210.0.
    std::fprintf(out, "%s0x%04X\t%s\t%s\t%.1f x %.1f mm\tprintable %d x %d at %d,%d (%d dpi)\n",
                 paper.media == p->defaultMedia ? "* " : "  ", paper.code, paper.media.c_str(),
                 U8(paper.displayName).c_str(), paper.width / 100.0, paper.length / 100.0, c.printable_width,
                 c.printable_height, c.physical_offset_x, c.physical_offset_y, c.dpi_x);
  }
  return 0;
}

int VekPrint_DevMode(const char* name, FILE* out) {
  auto p = Prn_FindPrinter(name);
  if (!p) return 1;
  DEVMODEA dm;
  Prn_DefaultDevMode(*p, &dm);
  // The paper code is cast to unsigned short so it prints as four hex digits.
  std::fprintf(out,
               "name\t%s\nfields\t0x%08X\norientation\t%d\npaper\t0x%04X\t%s\nsize\t%d x %d (0.1 mm)\n"
               "copies\t%d\nquality\t%d\ncolor\t%d\nduplex\t%d\noptions\t%s\n",
               U8(Prn_DevModeName(dm)).c_str(), dm.dmFields, dm.dmOrientation,
               static_cast<unsigned short>(dm.dmPaperSize), dm.vkMedia, dm.dmPaperWidth, dm.dmPaperLength,
               dm.dmCopies, dm.dmPrintQuality, dm.dmColor, dm.dmDuplex, dm.vkOptions);
  return 0;
}

int VekPrint_Jobs(const char* name, FILE* out) {
  HANDLE h = 0;
  if (!OpenPrinterA(const_cast<char*>(name), &h, nullptr)) return 1;
  DWORD need = 0, count = 0;
  // Sizes the buffer for up to 1000 jobs counted from the first.
  EnumJobsA(h, 0, 1000, 2, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need + 1);
  if (EnumJobsA(h, 0, 1000, 2, buf.data(), static_cast<DWORD>(buf.size()), &need, &count)) {
    auto* jobs = reinterpret_cast<JOB_INFO_2A*>(buf.data());
    for (DWORD i = 0; i < count; ++i)
      std::fprintf(out, "%lu\t0x%04lX\t%s\t%s\t%lu pages\t%lu bytes\n", static_cast<unsigned long>(jobs[i].JobId),
                   static_cast<unsigned long>(jobs[i].Status), U8(jobs[i].pDocument).c_str(),
                   U8(jobs[i].pUserName).c_str(), static_cast<unsigned long>(jobs[i].TotalPages),
                   static_cast<unsigned long>(jobs[i].Size));
  }
  // Returns 0 even when the enumeration fails; only a failed OpenPrinterA gives 1.
  ClosePrinter(h);
  return 0;
}

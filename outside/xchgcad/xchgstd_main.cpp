// xchgstd: reads one of the suite's print-setting entries out of a DXF file
// into an exchange file, started as "XCHGSTD.EXE". The exchange file appears
// whole or not at all: a reader never meets a short or stale one.
#include <string>
#include <vector>

#include "outside/xchgcad/dxf_cli.h"
#include "outside/xchgcad/dxf_doc.h"
#include "outside/xchgcad/dxf_entry.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kXchgstd{
    "xchgstd",
    "usage: xchgstd /DXF|/DWG|/TUF CADFILE ENTRY /R EXCHANGEFILE\n"
    "  writes the bytes of ENTRY (QUZVEK_PRN1..4, QUZVEK_TPRN1..4) to EXCHANGEFILE\n"
    "  exit 0 written, 1 command line, 2 not readable, 3 malformed, 4 not writable,\n"
    "  5 DWG or TUF, 7 no such entry, 8 an entry of the wrong size\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kXchgstd);
  std::vector<std::string> a(argv, argv + argc);
  // Exactly five arguments are needed: the kind switch, CADFILE, ENTRY, the literal /R and
  // EXCHANGEFILE. The switch and /R are compared through Dxf_SameName.
  if (a.size() != 6 || !Dxf_SameName(a[4], "/R") ||
      !(Dxf_SameName(a[1], "/DXF") || Dxf_SameName(a[1], "/DWG") || Dxf_SameName(a[1], "/TUF"))) {
    std::string got;
    // Each argument is echoed in brackets, so "xchgstd /DXF a.dxf" gives "got [/DXF] [a.dxf]".
    for (size_t i = 1; i < a.size(); ++i) got += (i > 1 ? " [" : "[") + Dxf_ArgText(a[i]) + "]";
    return Dxf_UsageError(kXchgstd, "expected /DXF|/DWG|/TUF CADFILE ENTRY /R EXCHANGEFILE; got " + got);
  }
  const std::string& out = a[5];
  // Every failure after the command line is accepted deletes EXCHANGEFILE before it reports. A
  // file left from an earlier run therefore never survives a failed one.
  auto fail = [&](int code, const std::string& message) {
    DeleteFile(out.c_str());
    Dxf_Message(kXchgstd.name, "error", message);
    return code;
  };
  // /TUF is refused before CADFILE is opened, so a TUF request returns kDxfForeign even when the
  // file is missing.
  if (Dxf_SameName(a[1], "/TUF")) return fail(kDxfForeign, "TUF files are the maker's own format and cannot be read here");
  std::string bytes, error, data;
  int rc = Dxf_ReadInput(a[2], &bytes, &error);
  if (rc != kDxfDone) return fail(rc, error);
  rc = Dxf_ReadEntry(bytes, a[3], &data, &error);
  // kDxfForeign from Dxf_ReadEntry gets a DWG message of its own; every other failure passes on
  // the reader's error text.
  if (rc == kDxfForeign) return fail(rc, Dxf_ArgText(a[2]) + ": DWG files cannot be read here; save the drawing as DXF");
  if (rc != kDxfDone) return fail(rc, Dxf_ArgText(a[2]) + ": " + error);
  // Dxf_WriteWhole is the only step that writes EXCHANGEFILE; if it fails, the path is deleted
  // through fail.
  if (!Dxf_WriteWhole(out, data, &error))
    return fail(kDxfUnwritable, "cannot write " + Kernel_UserPath(out.c_str()) + ": " + error);
  return kDxfDone;
}

// vekdev dump MID: every interpreted field of a machine's definition, its
// holders with the thickness and colour codes they allow, the machine id
// tables and the device information answers.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/devdef/device_def.h"
#include "drawlib/pen_attr.h"
#include "tools/machines/vekdev/vekdev_commands.h"
#include "maker/devinfo/devinfo.h"
#include "tools/machines/machine_ids.h"
#include "tools/machines/pen_tables.h"

namespace {

// Formats like printf into a 1024-byte buffer, so text past 1023 bytes is cut off, and hands the
// result to VekDev_Out, which writes it as UTF-8.
void Line(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  VekDev_Out(text);
}

// Lists every n from first to last inclusive for which test(def, n) is nonzero, separated by
// single spaces; if only 2 and 5 pass for the range 1..23 the result is "2 5", and "-" stands for
// none.
std::string Numbers(int first, int last, int (*test)(const VekDeviceDef*, int), const VekDeviceDef* def) {
  std::string list;
  for (int n = first; n <= last; ++n) {
    if (!test(def, n)) continue;
    if (!list.empty()) list.push_back(' ');
    list.append(std::to_string(n));
  }
  return list.empty() ? "-" : list;
}

void DumpHolders(const VekDeviceDef* def) {
  // Holder kinds run from 1 to kVekHolderKindMax; a kind the definition does not support prints
  // nothing at all.
  for (int kind = 1; kind <= kVekHolderKindMax; ++kind) {
    if (!VekDev_HolderSupported(def, kind)) continue;
    char name[kVekPenTextSize];
    VekDev_QueryHolderName(kind, name);
    Line("holder %d %s\n", kind, name);
    const VekHolderLayout* layout = VekDev_HolderLayout(kind);
    // thick_len and color_len count bytes of a bit set, so the loops below try codes 1 to len*8-1
    // (thick_len 2 gives 1..15) and code 0 is never listed; a length of 0 prints "(no set)"
    // instead.
    if (layout->thick_len) {
      std::string codes;
      for (int code = 1; code < layout->thick_len * 8; ++code) {
        if (!VekDev_ThickSupported(def, kind, code)) continue;
        char text[kVekPenTextSize];
        VekDev_QueryThickText(kind, code, text);
        // Widths of the dot holders are dot counts; the others are mm.
        double width = 0.0;
        VekPen_WidthMm(kind, code, &width);
        char item[96];
        std::snprintf(item, sizeof item, "  %d \"%s\" %g", code, text, width);
        codes.append(item);
      }
      // A set in which no code is supported prints " -", unlike "(no set)" when the holder has no
      // thickness set at all.
      Line("  thickness codes:%s\n", codes.empty() ? " -" : codes.c_str());
    } else {
      Line("  thickness codes: (no set)\n");
    }
    if (layout->color_len) {
      std::string codes;
      for (int code = 1; code < layout->color_len * 8; ++code) {
        if (!VekDev_ColorSupported(def, kind, code)) continue;
        char text[kVekPenTextSize];
        VekDev_QueryColorName(code, text);
        char item[64];
        std::snprintf(item, sizeof item, "  %d \"%s\"", code, text);
        codes.append(item);
      }
      Line("  colour codes:%s\n", codes.empty() ? " -" : codes.c_str());
    } else {
      Line("  colour codes: (no set)\n");
    }
  }
}

// These answers are looked up by the machine id alone, not from the read definition; the
// user-interface query is asked for the values 2, 3 and 4 on one line.
void DumpDevInf(int mid) {
  Line("DevInf_VekMachine_IdCheck_PrintDriverUse: %d\n", DevInf_VekMachine_IdCheck_PrintDriverUse(mid));
  Line("DevInf_GetSeleaseMID (series): %d\n", DevInf_GetSeleaseMID(mid));
  Line("DevInf_VekMachine_IdCheckPenRast (PENRAST): %d\n", DevInf_VekMachine_IdCheckPenRast(mid));
  Line("DevInf_QueryDeviceUseColor: %d\n", DevInf_QueryDeviceUseColor(mid));
  Line("DevInf_UseIF_QueryColorModeUse: %d\n", DevInf_UseIF_QueryColorModeUse(mid));
  Line("DevInf_UseIF_QueryBeUserInterface 2/3/4: %d %d %d\n", DevInf_UseIF_QueryBeUserInterface(mid, 2),
       DevInf_UseIF_QueryBeUserInterface(mid, 3), DevInf_UseIF_QueryBeUserInterface(mid, 4));
  Line("DevInf_QueryDeviceForm_FlatBet: %d\n", DevInf_QueryDeviceForm_FlatBet(mid));
  Line("DevInf_UseIF_QuerySelectResCount: %d\n", DevInf_UseIF_QuerySelectResCount(mid));
  char printer[256];
  DevInf_GetPrintDriverName(mid, printer, sizeof printer);
  Line("DevInf_GetPrintDriverName: \"%s\"\n", printer);
}

int RunDump(int argc, char** argv) {
  // Exactly one argument is taken; with more, argv[1] is the first surplus one, since argv[0] is
  // the MID.
  if (argc != 1)
    return VekDev_BadArguments(argc == 0 ? "dump needs a machine id MID"
                                         : std::string("unknown argument '") + argv[1] + "'");
  char* end = nullptr;
  const long parsed = std::strtol(argv[0], &end, 10);
  // The MID must be decimal digits (strtol allows leading space and a sign) with nothing after
  // them, within 0..0x7FFFFFFF so the cast to int below keeps its value: "12" passes, "12x", ""
  // and "-3" fail.
  if (end == argv[0] || *end != '\0' || parsed < 0 || parsed > 0x7FFFFFFF) {
    return VekDev_BadArguments(std::string("not a machine id: '") + argv[0] + "'");
  }
  const int mid = static_cast<int>(parsed);
  VekDeviceDef def;
  std::fflush(stdout);
  // An unreadable definition gives exit code 1, not the 2 of a wrong argument, and nothing is
  // written to standard output.
  if (!device_machine_read(mid, &def)) {
    std::fflush(stdout);
    VekDev_Err("vekdev: machine " + std::to_string(mid) + " has no readable device definition\n");
    return 1;
  }
  Line("machine id: %d\n", mid);
  Line("model code: %d\n", VekDevDef_ModelCode(&def));
  Line("name: %s\n", VekDevDef_Name(&def));
  Line("short name: %s\n", VekDevDef_ShortName(&def));
  Line("device class: %d\n", VekDevDef_DeviceClass(&def));
  Line("connection kind: %d%s\n", VekDevDef_ConnectionKind(&def),
       VekDevDef_UsesPrinterQueue(&def) ? " (printer queue)" : "");
  // The ranges tried are fixed here: sheet kinds 1..23, feed kinds 0..7 and materials 1..54; a
  // value outside them is never shown.
  Line("sheet kinds: %s\n", Numbers(1, 23, VekDevDef_AcceptsSheetKind, &def).c_str());
  Line("printing device kind: %d%s\n", VekDevDef_PrintingDeviceKind(&def),
       VekDevDef_IsPrintingDevice(&def) ? "" : " (not a printing device)");
  Line("output kind: %d%s\n", VekDevDef_OutputKind(&def),
       VekDevDef_HasDeviceMain(&def) ? " (device main program)" : " (no device main program)");
  Line("texts 85/98/111: \"%s\" \"%s\" \"%s\"\n", def.common.text85, def.common.text98, def.common.text111);
  Line("cut-sheet frame: \"%s\"\n", VekDevDef_CutFrameName(&def));
  Line("roll frame: \"%s\"\n", VekDevDef_RollFrameName(&def));
  Line("paper: %.1f x %.1f mm (height x width)\n", VekDevDef_PaperHeightMm(&def), VekDevDef_PaperWidthMm(&def));
  Line("dot pitch: %g mm\n", VekDevDef_DotPitchMm(&def));
  Line("pens: %d%s\n", VekDevDef_PenCount(&def), VekDev_UsesPenNo(&def) ? ", by number" : "");
  Line("numbered stockers: %d\n", VekDevDef_NumberedStockers(&def));
  Line("dot stocker: %d\n", VekDevDef_DotStocker(&def));
  Line("feed kinds: %s\n", Numbers(0, 7, VekDevDef_AcceptsFeedKind, &def).c_str());
  Line("materials: %s\n", Numbers(1, 54, VekDevDef_HasMaterial, &def).c_str());
  DumpHolders(&def);
  Line("VekDev_DeviceKind: %d\n", VekDev_DeviceKind(&def));
  // VekDev_OutputClass reports through the pointer; starting at 0 gives the line a defined value
  // to print.
  int output_class = 0;
  VekDev_OutputClass(mid, &output_class);
  Line("VekDev_OutputClass: %d\n", output_class);
  Line("VekDev_ModelCode: %d\n", VekDev_ModelCode(mid));
  Line("RIP: %d\n", VekDev_IsRipMachine(mid));
  Line("duplex: %d\n", VekDev_IsDuplexMachine(mid));
  Line("default gamma: %.1f\n", VekDev_DefaultGamma(mid));
  DumpDevInf(mid);
  return 0;
}

// Constructed before main runs, this adds the command to the registry that main searches and that
// the usage text lists as "vekdev dump MID".
const VekDevCommandRegistrar kDump({"dump", "MID", RunDump});

}  // namespace

#include "outside/rasterstages/fontdib.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "drawlib/images/image_type.h"
#include "driver/common/mem_db.h"
#include "outside/rasterstages/drw2dib.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "raster/drawrast/drawrast.h"
#include "raster/drawrast/drawrast_run.h"
#include "raster/params/stage_params.h"
#include "raster/plan/outline_texts.h"
#include "raster/rastimg/pen_colours.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

const KernelProgram kFontDibProgram = {
    "fontdib",
    "usage: fontdib DRAWING PARAMETER-FILE PRINT-SHEET-FILE\n"
    "  Draws the drawing's outline texts (outline font classes whose pen prints) in\n"
    "  their pen colours into the target bitmap of the parameter file, at its origin.\n"
    "  Exit 0 drawn or nothing to draw; 1 arguments or parameter file; 2 the drawing,\n"
    "  the print sheet, the target or the machine's colours cannot be read; 4 the\n"
    "  target cannot be written.\n"};

// The texts the plan counts as outline texts, with the rank they print with.
int OutlineRank(const VekPrintCondition* sheet, int layer, int pen, int font) {
  return RastPlan_OutlineFont(sheet, font) ? RastPlan_OutlineTextRank(sheet, layer, pen) : 0;
}

bool Fits(const std::string& text, char (&field)[kDrawRastPathField]) {
  if (text.size() >= sizeof field) return false;
  std::memcpy(field, text.c_str(), text.size() + 1);
  return true;
}

// The drawing with the extension ".PPP": the drawing's pen properties.
std::string PenPropertyFile(const std::string& drawing) {
  return Path_WithExt(drawing, ".PPP");
}

struct DrawingGuard {
  ~DrawingGuard() { DraftRast_MemDBClose(); }
};

// ": <words>" when the file system tells why `path` cannot be read, else
// empty (the file is there but its content is wrong).
std::string Reason(const std::string& path) {
  const std::string why = Kernel_WhyUnreadable(path.c_str());
  return why.empty() ? why : ": " + why;
}

}  // namespace

int FontDib_Draw(const char* drawing, const char* param_file, const char* sheet_file, std::string* why) {
  RastPrmFontDib param;
  if (!RastPrm_ReadFontDib(param_file, &param, why)) return kFontDibArguments;
  VekPrintCondition sheet{};
  if (!VekPrn_QueryPrintingSheet(sheet_file, &sheet)) {
    *why = std::string("cannot read the print sheet ") + sheet_file + Reason(sheet_file);
    return kFontDibUnreadable;
  }
  uint8_t head[54] = {};
  if (!VekDb_WinBmp_HeadDirectRead(param.targetPath.c_str(), head)) {
    *why = "cannot read the target bitmap " + param.targetPath + Reason(param.targetPath);
    return kFontDibUnreadable;
  }
  int32_t resolution[2] = {};
  std::memcpy(resolution, head + 38, 8);

  DrawRastParam block{};
  const bool pens = sheet.file_flags & kVekFileFlagPenProperties;
  if (!Fits(drawing, block.drawing) || (pens && !Fits(PenPropertyFile(drawing), block.pen_file))) {
    *why = std::string("the drawing path is longer than 259 bytes: ") + drawing;
    return kFontDibArguments;
  }
  // Records in hundredths of a target pixel from the target's origin, as
  // the vector stage writes them for the same target.
  DrawRastWriter writer;
  if (resolution[0] > 0) {
    writer.ppm = resolution[0];
    // In floating point: the origin is any long a parameter file holds, and
    // the most negative one has no negation among longs.
    writer.dx = -static_cast<double>(param.originX) * 1000.0 / resolution[0];
  }
  if (resolution[1] > 0) writer.dy = -static_cast<double>(param.originY) * 1000.0 / resolution[1];
  DrawRast_SetBand(&writer, head);
  DrawRastRun run;
  run.w = &writer;
  run.sheet = &sheet;
  char pallet[kDrawRastPathField] = "";
  const bool have_pallet =
      VekDev_GetColorPattern_QuzFile(sheet.machine_id, pallet) && DraftRast_SetColorPallet(pallet, run.pallet);

  DrawingGuard loaded;
  if (DrawRast_MemDBInit(block, &sheet, &run, DrawRastTexts::TrueTypeOnly) != 0) {
    *why = std::string("cannot read the drawing ") + drawing + Reason(drawing) + " (or its pen properties)";
    return kFontDibUnreadable;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> records(std::tmpfile(), std::fclose);
  if (!records) {
    *why = "cannot make a work file for the outline texts";
    return kFontDibNotWritten;
  }
  writer.file = records.get();
  // The rasteriser's four head lines: the target first.
  for (const std::string& line : {param.targetPath, std::string("0"), std::string("0 0 0 0"),
                                  std::to_string(sheet.machine_id)})
    DrawRast_HeadLine(&writer, line);
  const long texts = DraftRast_EmitOutlineTexts(&run, OutlineRank);
  writer.file = nullptr;
  if (texts == 0) return kFontDibDone;
  if (!have_pallet) {
    *why = std::string("cannot read the machine's colours ") + pallet;
    return kFontDibUnreadable;
  }
  if (writer.failed || std::fflush(records.get()) != 0 || std::fseek(records.get(), 0, SEEK_SET) != 0) {
    *why = "cannot write the work file of the outline texts";
    return kFontDibNotWritten;
  }
  // The texts' pen colours join a palette target while it has room: the
  // plan gathered the texts' colours by its own rules, and a colour it did
  // not gather would print as the nearest entry.
  if (RastImg_AddPenColours(param.targetPath.c_str(), records.get()) < 0) {
    *why = "cannot add the outline texts' colours to the palette of the target bitmap " + param.targetPath;
    return kFontDibNotWritten;
  }
  if (std::fseek(records.get(), 0, SEEK_SET) != 0) {
    *why = "cannot read the work file of the outline texts";
    return kFontDibNotWritten;
  }
  const int rc = Drw2Dib_DrawStream(records.get(), "the outline texts", why);
  if (rc == kDrw2DibDone) return kFontDibDone;
  return rc == kDrw2DibUnreadable ? kFontDibUnreadable : kFontDibNotWritten;
}

int FontDib_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kFontDibProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) {
    Kernel_BadArgument(kFontDibProgram, option);
    return kFontDibArguments;
  }
  if (argc != 4) {
    Kernel_UsageError(kFontDibProgram, "a drawing, a parameter file and a print sheet file are needed");
    return kFontDibArguments;
  }
  std::string why;
  const int rc = FontDib_Draw(argv[1], argv[2], argv[3], &why);
  if (rc != kFontDibDone) Kernel_PrintError(kFontDibProgram.name, Kernel_Cp932ToUtf8(why).value_or(why));
  return rc;
}

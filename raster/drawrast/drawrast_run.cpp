// One DRAWRAST run: the sheet, the target's resolution, the pallet, the
// output file and its head, the drawing, then the records.
#include <cstdio>
#include <cstring>

#include "drawlib/images/image_type.h"
#include "drawlib/str_font.h"
#include "driver/common/mem_db.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "raster/drawrast/drawrast.h"
#include "raster/drawrast/drawrast_run.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

// Kinds 1..13 and 16..19 on layers 0..999 and the two system layers.
int Take(int kind, int layer, const uint8_t*, int, void*) {
  const int k = kind < 0 ? -kind : kind;
  const bool kind_ok = (k >= 1 && k <= 13) || (k >= 16 && k <= 19);
  const bool layer_ok = (layer >= 0 && layer <= 999) || layer == 32766 || layer == 32767;
  return kind_ok && layer_ok;
}

// Only the texts (kinds 7 and 8 of either sign) on layers 1..999.
int TakeTexts(int kind, int layer, const uint8_t*, int, void*) {
  return (kind == 7 || kind == -7 || kind == 8 || kind == -8) && layer >= 1 && layer <= 999;
}

bool ReadAll(std::FILE* f, std::vector<uint8_t>* out) {
  uint8_t chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  return !std::ferror(f);
}

}  // namespace

// The fonts, the symbol tables, the drawing and the pen property file.
int DrawRast_MemDBInit(const DrawRastParam& block, const VekPrintCondition* sheet, DrawRastRun* run,
                       DrawRastTexts texts) {
  char fonts[MAX_PATH] = "";
  VekIni_GetFontDir(fonts);
  if (texts == DrawRastTexts::Strokes && !StrFont_LoadAll(fonts)) {
    std::printf("フォントの初期化ができません\n");
    return 1;
  }
  if (block.pen_file[0]) {
    if (!(sheet->file_flags & kVekFileFlagPenProperties)) {
      std::printf("DraftRast_MemDBInit  拡張VEKﾍﾟﾝﾌｧｲﾙ指定 != PSH NON [%s]\n", block.pen_file);
      return 1;
    }
    std::FILE* f = crt_fopen(block.pen_file, "rb");
    if (!f) {
      std::printf("DraftRast_MemDBInit  fopen [%s]\n", block.pen_file);
      return 1;
    }
    const bool ok = ReadAll(f, &run->pens);
    std::fclose(f);
    if (!ok) {
      std::printf("DraftRast_MemDBInit  fread [%s]\n", block.pen_file);
      return 1;
    }
  }
  MemDbLoad load;
  load.take = texts == DrawRastTexts::Strokes ? Take : TakeTexts;
  // The drawing's own pen override file is the plot driver's business: a
  // refusal of it (5) leaves the drawing loaded.
  if (DraftRast_MemDBInit(block.drawing, sheet, load) == kMemDbNotLoaded) {
    std::printf("DraftRast_MemDBInit  VekMonOpen [%s]\n", block.drawing);
    return 1;
  }
  run->text_mode = (DraftRast_MemDBHeadInfo() ? 0 : 1) | (DraftRast_MemDBStep() ? 2 : 0);
  return 0;
}

int DraftRast_Txt2Bmp(const DrawRastParam& block) {
  VekPrintCondition sheet{};
  if (!VekPrn_QueryPrintingSheet(block.sheet, &sheet)) {
    std::printf("DraftRast  VekPrn_QueryPrintingSheet [%s]\n", block.sheet);
    return kDrawRastNoSheet;
  }
  uint8_t head[54] = {};
  if (!VekDb_WinBmp_HeadDirectRead(block.target, head)) {
    std::printf("DraftRast_Txt2Bmp  VekDb_WinBmp_HeadDirectRead [%s]\n", block.target);
    return kDrawRastNoTarget;
  }
  uint16_t bits = 0;
  int32_t ppm = 0;
  std::memcpy(&bits, head + 28, 2);
  std::memcpy(&ppm, head + 38, 4);
  if (ppm == 0) ppm = bits == 24 ? 2953 : 11811;

  DrawRastWriter writer;
  writer.ppm = ppm;
  std::sscanf(block.offset, " %lf %lf", &writer.dx, &writer.dy);
  DrawRast_SetBand(&writer, head);

  DrawRastRun run;
  run.w = &writer;
  run.sheet = &sheet;
  run.plain = block.plain;
  char pallet[kDrawRastPathField] = "";
  if (!VekDev_GetColorPattern_QuzFile(sheet.machine_id, pallet)) {
    std::printf("DraftRast_Txt2Bmp  VekDev_GetColorPattern_QuzFile [%s]\n", pallet);
    return kDrawRastNoPallet;
  }
  if (!DraftRast_SetColorPallet(pallet, run.pallet)) {
    std::printf("DraftRast_Txt2Bmp  DraftRast_SetColorPallet [%s]\n", pallet);
    return kDrawRastNoPallet;
  }
  if (!DrawRast_Open(&writer, block.primitive)) {
    std::printf("DraftRast_Txt2Bmp  fopen [%s]\n", block.primitive);
    return kDrawRastNoOutput;
  }
  for (const char* line : {block.target, block.number, block.image_rect, block.machine})
    DrawRast_HeadLine(&writer, line);
  int rc = kDrawRastDone;
  if (DrawRast_MemDBInit(block, &sheet, &run) != 0) {
    std::printf("DraftRast_Txt2Bmp  DraftRast_MemDBInit\n");
    rc = kDrawRastNoDatabase;
  } else {
    DraftRast_EmitDrawing(&run);
  }
  DraftRast_MemDBClose();
  // A file cut short by a full disk must not reach the rasteriser as a
  // finished one.
  if (!DrawRast_Close(&writer) && rc == kDrawRastDone) {
    std::printf("DraftRast_Txt2Bmp  fwrite/fclose [%s]\n", block.primitive);
    rc = kDrawRastNoOutput;
  }
  return rc;
}

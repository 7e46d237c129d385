/*
 * Finds the text elements of a drawing that use an outline font and a pen the print sheet outputs,
 * and collects their distinct colours. RastPlan_OutlineTextColours walks the drawing database.
 * RastPlan_OutlineTextElement filters each element by kind, font and rank, and TextColours gives
 * its colour. That colour comes from one of three sources, chosen once from the sheet. The list
 * keeps first appearances in order, up to 256 colours with drawing pens and 16 otherwise.
 */
#include "raster/plan/outline_texts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/common/draft_fonts.h"
#include "driver/common/drv_pens.h"
#include "maker/drawdb/reader.h"
#include "maker/idlist/idl_terms.h"
#include "platform/kernel/crt.h"
#include "spooler/penprops/colour_file.h"
#include "toolframe/dos_files.h"

namespace {

// The copy avoids an unaligned read, and the value is taken in the machine's byte order.
int16_t I16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The print sheet's two settings of a font class, by print-sheet offset.
int SettingsOffset(int font) {
  // Any other font has no settings, so it counts as outline only from 100 up.
  switch (font) {
    case 0: return 1632;
    case 1: return 1636;
    case 2: return 1640;
    case 10: return 1650;
    case 11: return 1654;
    case 12: return 1658;
    case 98: return 1662;
    case 99: return 1644;
    default: return -1;
  }
}

// What a text's colour is taken from, read once per scan.
class TextColours {
 public:
  // The pen-properties flag takes precedence, then drawing pens, and otherwise the machine's
  // pallet.
  TextColours(const RasterJob& job, DBCB* dbcb) : job_(job), dbcb_(dbcb) {
    const VekPrintCondition& sheet = job.record.print;
    if (sheet.file_flags & kVekFileFlagPenProperties) {
      source_ = kPenProperties;
      // The extra zero byte keeps the copied path terminated even when the record's field is full.
      char drawing[sizeof job.record.drawing_path + 1] = {};
      std::memcpy(drawing, job.record.drawing_path, sizeof job.record.drawing_path);
      char ppp[MAX_PATH];
      // When the name cannot be made or the file cannot be read, the table stays empty and each
      // element keeps the default colour.
      if (VekDos_ChangeExt(drawing, ".PPP", ppp, sizeof ppp) == 0) ReadWhole(ppp);
    } else if (sheet.pens_from_drawing == 1) {
      source_ = kDrawingPens;
      VekClr_Read(RastJob_MachineId(job), &select_, source_table_, replacement_, &nearest_);
    } else {
      source_ = kMachinePallet;
      char path[MAX_PATH];
      VekClr_GetPath(RastJob_MachineId(job), path, sizeof path);
      DraftRast_SetColorPallet(path, pallet_);  // all black when missing
    }
  }

  RasterTextColour Of(int32_t element, int pen, int rank) const {
    RasterTextColour c;
    if (source_ == kPenProperties) {
      // Elements are numbered from 1 with 8 bytes each, the colour in the first three, so element
      // 3 reads bytes 16 to 18. Anything past the table keeps the default.
      const size_t at = 8 * static_cast<size_t>(element - 1);
      if (element >= 1 && at + 3 <= ppp_.size()) c = {ppp_[at], ppp_[at + 1], ppp_[at + 2]};
    } else if (source_ == kDrawingPens) {
      uint8_t r = 255, g = 255, b = 255;
      double width = 0;
      // A pen the drawing cannot describe counts as white before the conversion.
      if (!ODB_Get_PenInfo_CL(dbcb_, static_cast<int16_t>(pen), &r, &g, &b, &width, nullptr, nullptr))
        r = g = b = 255;
      VekClr_ConvertRgb(select_, source_table_, replacement_, nearest_, &r, &g, &b);
      c = {r, g, b};
    } else {
      int number = 0;
      VekPrn_PenColorNo(&job_.record.print, rank, &number);
      // Colour numbers 1 to 15 select pallet entries 0 to 14, and other numbers keep the default
      // colour.
      if (number >= 1 && number <= 15) c = {pallet_[number - 1].r, pallet_[number - 1].g, pallet_[number - 1].b};
    }
    return c;
  }

 private:
  void ReadWhole(const char* path) {
    FILE* file = crt_fopen(path, "rb");
    if (!file) return;
    uint8_t buffer[65536];
    // Appends 64 KiB at a time until a read returns nothing.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) ppp_.insert(ppp_.end(), buffer, buffer + n);
    std::fclose(file);
  }

  enum Source { kPenProperties, kDrawingPens, kMachinePallet };
  const RasterJob& job_;
  DBCB* dbcb_;
  Source source_ = kMachinePallet;
  std::vector<uint8_t> ppp_;
  int select_ = 1, nearest_ = 0;
  VekClrEntry source_table_[kVekClrEntries] = {}, replacement_[kVekClrEntries] = {};
  DraftRgb pallet_[15] = {};
};

}  // namespace

bool RastPlan_OutlineFont(const VekPrintCondition* sheet, int font) {
  if (font >= 100) return true;
  const int offset = SettingsOffset(font);
  if (offset < 0) return false;
  const uint8_t* at = reinterpret_cast<const uint8_t*>(sheet) + offset;
  // A font is outline when either of its two 16-bit settings is negative.
  return I16(at) < 0 || I16(at + 2) < 0;
}

int RastPlan_OutlineTextRank(const VekPrintCondition* sheet, int layer, int pen) {
  int rank;
  // In select mode 2, values[1] of 0, 2 or 4 rules the text out. values[3] of 2 fixes rank 1, 1
  // looks the rank up, and anything else rules it out.
  if (sheet->pen_select_mode == 2) {
    const uint8_t which = sheet->pen_select_values[1], decides = sheet->pen_select_values[3];
    if (which == 0 || which == 2 || which == 4) return 0;
    if (decides == 2) rank = 1;
    else if (decides == 1) rank = Idl_RankTermsLayPenNo(&sheet->block, layer, pen);
    else return 0;
  } else {
    rank = Idl_RankTermsLayPenNo(&sheet->block, layer, pen);
  }
  // The rank must be positive and its pen must be output.
  if (rank <= 0 || !VekPrn_PenIsOutput(sheet, rank)) return 0;
  return rank;
}

int RastPlan_OutlineTextElement(DBCB* dbcb, const VekPrintCondition* sheet, const uint8_t* record, int32_t length,
                                int16_t* pen) {
  *pen = 0;
  // Records shorter than 8 bytes, including failed reads, are skipped with pen 0.
  if (length < 8) return 0;
  const int kind = std::abs(I16(record));
  if (kind != 7 && kind != 8) return 0;
  int16_t font = 0;
  double height = 0;
  // The attributes come from the 16-bit value at offset 6, and the layer from offset 2.
  if (OGET_ATT_SYMB(dbcb, I16(record + 6), pen, &font, &height) != 0) return 0;
  if (!RastPlan_OutlineFont(sheet, font)) return 0;
  return RastPlan_OutlineTextRank(sheet, I16(record + 2), *pen);
}

std::vector<RasterTextColour> RastPlan_OutlineTextColours(const RasterJob& job, DBCB* dbcb) {
  std::vector<RasterTextColour> colours;
  const VekPrintCondition& sheet = job.record.print;
  const size_t cap = sheet.pens_from_drawing == 1 ? 256 : 16;
  TextColours source(job, dbcb);
  uint8_t head[8];
  ODB_HEAD(dbcb);
  for (int32_t position = 0; ODB_RTN(dbcb, &position) == 0; ODB_SKP(dbcb)) {
    const int got = ODB_GET(dbcb, head, sizeof head);
    int16_t pen = 0;
    // The number of bytes read is passed as the length, so a short read is skipped.
    const int rank = RastPlan_OutlineTextElement(dbcb, &sheet, head, got, &pen);
    if (rank <= 0) continue;
    const RasterTextColour c = source.Of(position, pen, rank);
    bool known = false;
    for (const RasterTextColour& k : colours)
      known = known || (k.red == c.red && k.green == c.green && k.blue == c.blue);
    // Once the cap is reached, further new colours are dropped while the scan runs to the end.
    if (!known && colours.size() < cap) colours.push_back(c);
  }
  return colours;
}

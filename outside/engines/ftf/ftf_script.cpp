/*
 * Turns a laid-out FTF document into a page script for the output stage. The script starts with
 * the initialise section built from the print sheet, with the FTF's paper size and title written
 * over it. Each page then gets a draft section: the face, character size and pen once, then one
 * text record per piece. Pages are parted by a page change, and the job is closed by END unless a
 * stop cut it short.
 */
#include "outside/engines/ftf/ftf_script.h"

#include <cmath>

#include "driver/plot/drv_job.h"
#include "driver/pmp/pmp_writer.h"
#include "outside/engines/pagejob/page_job.h"
#include "spooler/state/vek_state.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

// The script's unit is hundredths of a millimetre, rounded to the nearest one: 3.704 mm becomes
// 370.
long Hundredths(double mm) { return static_cast<long>(std::lround(mm * 100)); }

}  // namespace

int Ftf_WriteScript(const char* path, const VekPrintCondition& sheet, const char* property_file,
                    const FtfDocument& doc, const FtfMargins& margins, bool* stopped) {
  if (stopped) *stopped = false;
  const FtfSettings& s = doc.settings;
  VekPmpScript* script = VekPmp_Create(path);
  if (!script) return 0;
  VekPmpInitRecord init;
  VekPmp_InitRecordOfSheet(&sheet, property_file, &init);
  // The paper size goes into the init record rounded to whole millimetres.
  init.paper_x = std::lround(s.paper_width_mm);
  init.paper_y = std::lround(s.paper_height_mm);
  init.free_size = s.free_size ? 1 : 0;
  if (!s.title.empty()) FixedText_Put(init.title, sizeof init.title, s.title.c_str());
  PageJob_WriteInitialize(script, init);
  const long height = Hundredths(s.CharHeightMm());
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    // The stop flag is read only when the caller passed `stopped`.
    if (stopped && VekState_StopGet(sheet.machine_id)) {
      *stopped = true;
      break;
    }
    if (i > 0) VekPmp_WriteWord(script, PmpWord::kPageChange);
    VekPmp_WriteSection(script, 400);
    VekPmp_WriteWord(script, PmpWord::kGoDraft);
    VekPmp_Face(script, s.face);
    VekPmp_CharSize(script, height, height);
    VekPmp_Pen(script, s.rgb[0], s.rgb[1], s.rgb[2], 0);
    for (const FtfPiece& piece : doc.pages[i]) {
      // The script's y grows upwards from the printable area's bottom.
      const long x = Hundredths(piece.x - margins.left);
      const long y = Hundredths(s.paper_height_mm - piece.y - margins.bottom);
      // Each text runs from x to x plus its measured width along its own base line, at angle 0.
      VekPmp_Text(script, x, y, x + Hundredths(piece.width), y, 0.0, piece.text);
    }
    VekPmp_WriteWord(script, PmpWord::kFinishDraft);
    VekPmp_WriteSection(script, 499);
  }
  if (!stopped || !*stopped) VekPmp_WriteWord(script, PmpWord::kEnd);
  return VekPmp_Close(script) ? 1 : 0;
}

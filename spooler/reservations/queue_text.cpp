// The texts of the list: a job's display text, the state texts and the
// operator's message for a full list.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "spooler/reservations/queue_internal.h"
#include "spooler/k3s/k3s_sheet.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

// The paper a calculation sheet carries itself: read from its record, title
// and table files; 0 when they cannot be read.
int CalcSheetPaper(const VekSheetRecord* record, VekPrintCondition* sheet) {
  // Returns 1 only after the sheet's drawing path resolves and its list info reads back valid; the
  // paper kind, orientation and number then go into the given print condition.
  char path[MAX_PATH] = "";
  if (VekSheet_DrawingPath(record, path, sizeof path) == 0) return 0;
  K3sListInfo info;
  if (!GetK3sListInfo(path, &info) || !info.valid) return 0;
  VekPaper_SetSeries(&sheet->paper, info.paper_kind, info.orientation, info.paper_number);
  return 1;
}

std::string fieldText(const char* field, size_t capacity) {
  char out[128];
  FixedText_Get(field, capacity, out, sizeof out);
  return out;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 255 bytes is cut by vsnprintf, so the returned string never exceeds the
// buffer.
std::string format(const char* fmt, ...) {
  char out[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(out, sizeof out, fmt, args);
  va_end(args);
  return out;
}

// Drawing sheets show their size and paper name, calculation sheets the paper read from their own
// files, and any other output code shows nothing.
std::string paperPart(const VekSheetRecord* first) {
  const VekPrintCondition& ps = first->print;
  char relation[16] = "", name[64] = "";
  switch (ps.output_code) {
    case kVekSheetDrawing:
      VekPrn_PaperSizeName(ps.extent_y, ps.extent_x, relation, name);
      // The name is capped at 73 bytes so that "%4ldU(" plus the name plus ")" fits 80 bytes when
      // the size has four digits.
      return format("%4ldU(%.73s)", static_cast<long>(ps.file_kb), name);
    case kVekSheetCalc: {
      // The reader writes the paper into a copy, so the record's own print condition is left as it
      // was.
      VekPrintCondition copy;
      std::memcpy(&copy, &ps, sizeof copy);
      VekQueueCalcPaperReader reader = Queue_CalcPaperReader();
      // A reader set through VekQueue_SetCalcPaperReader takes the place of CalcSheetPaper; when
      // either returns 0 the paper shows as "(不明)".
      if (!(reader ? reader : CalcSheetPaper)(first, &copy)) return "(不明)";
      VekPrn_SheetPaperName(&copy, relation, name);
      return format("(%.77s)", name);
    }
    default:
      return "";
  }
}

}  // namespace

void VekQueue_DisplayText(const VekSheetRecord* first, char out[80]) {
  out[0] = 0;
  if (!first) return;
  std::string text = paperPart(first);
  // The origin is shown only on a network: 0 or the own net id is local, a positive origin a
  // client, and a negative one a server shown by its magnitude, so -3 becomes server 3.
  if (VekQueue_NetId() != 0) {
    const int origin = VekSheet_Origin(first);
    if (origin == 0 || origin == VekQueue_NetId()) text += "(ﾛｰｶﾙ    )";
    else if (origin > 0) text += format("(ｸﾗｲｱﾝﾄ%-2d)", origin);
    else text += format("(ｻｰﾊﾞｰ%-2d )", -origin);
  }
  const VekPrintCondition& ps = first->print;
  text += "(" + fieldText(ps.info1, sizeof ps.info1) + ")(" + fieldText(ps.info2, sizeof ps.info2) + ")";
  // A third info field and the image mark belong only to drawing sheets.
  if (ps.output_code == kVekSheetDrawing) {
    text += "(" + fieldText(ps.info3, sizeof ps.info3) + ")";
    if (ps.drawing_flag > 0) text += "(IMG)";
  }
  FixedText_Put(out, 80, text.c_str());
}

const char* VekQueue_StateText(int state) {
  switch (state) {
    case kVekJobWaiting: return "待機中    ";
    case kVekJobInstruction: return "指示待ち  ";
    case kVekJobPrinting: return "印刷中    ";
    case kVekJobError: return "エラー発生";
    default: return "";
  }
}

// Unlike VekQueue_StateText, printing reads as drawing, and an unknown state shows asterisks
// instead of nothing.
const char* VekQueue_MoveStateText(int state) {
  switch (state) {
    case kVekJobWaiting: return "待機中    ";
    case kVekJobInstruction: return "指示待ち  ";
    case kVekJobPrinting: return "描画中    ";
    case kVekJobError: return "エラー発生";
    default: return "**********";
  }
}

void VekQueue_FullMessage(const VekSheetRecord* first, char* out, size_t out_size) {
  // A null or zero-sized buffer gets nothing written.
  if (!out || out_size == 0) return;
  const int origin = VekSheet_Origin(first);
  char from[32];
  if (origin == 0) std::snprintf(from, sizeof from, "ﾛｰｶﾙ");
  else if (origin > 0) std::snprintf(from, sizeof from, "ｸﾗｲｱﾝﾄ%d", origin);
  else std::snprintf(from, sizeof from, "ｻｰﾊﾞｰ%d", -origin);
  char name[40];
  VekSheet_SheetName(first, name, sizeof name);
  const std::string text =
      format("[%s]の印刷予約リストが満杯の為、[%s]から投入された[%s]の出力はできません", Queue_ShortName(), from, name);
  FixedText_Put(out, out_size, text.c_str());
}

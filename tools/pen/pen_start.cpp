/*
 * Starts a vekpen run by reading the frame file named in argv[1] into the job and taking the start
 * mode from argv[2]. It then runs the class and colour checks. For a sheet with application pens,
 * it asks the operator whether to drop them. The start code that results selects both a line on
 * standard error (VekPen_ReportStart) and a message box text (VekPen_StartText,
 * VekPen_StartMessage). VekPen_WhyNoRecord gives the reason text when no record could be read.
 */
#include "tools/pen/pen_start.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/error_text.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/program_usage.h"
#include "platform/user/msgbox.h"
#include "toolframe/dos_files.h"
#include "tools/controls/dlg_helpers.h"
#include "tools/frame/frame_file.h"
#include "tools/machines/pen_tables.h"

namespace {

constexpr char kAppPensQuestion[] =
    "このｼｰﾄは、ｱﾌﾟﾘｹｰｼｮﾝ特有のﾍﾟﾝ設定になっています。\nここでは、編集／確認はできません。\n"
    "ｱﾌﾟﾘｹｰｼｮﾝ独自の設定の為、編集は投入前で行なってください。\n\n"
    "現在のﾍﾟﾝ設定を破棄し、新たらしいﾍﾟﾝ設定をしたいときは [OK]をｸﾘｯｸしてください\n";
constexpr char kFromDrawing[] =
    "このデータは、「データ内の色・線幅を使用する」状態になっている為\n変更することはできません。\n";

}  // namespace

std::string VekPen_WhyNoRecord(const char* path) {
  // A reason from the file system, such as a missing file, comes first and ends the search.
  if (std::string why = Kernel_WhyUnreadable(path); !why.empty()) return why;
  const int64_t size = Util_FileLength(path);
  // A file shorter than half a record is reported with its size; any longer file that still gave
  // no record is put down to memory.
  if (size * 2 < kFrameRecordSize)
    return "it holds " + std::to_string(size) + " bytes, less than half a sheet record (" +
           std::to_string(kFrameRecordSize) + " bytes)";
  return "there is no memory for its records";
}

int VekPen_StartJob(const char* program, int argc, char** argv, VekPenJob* job) {
  if (argc < 2 || !argv[1] || !*argv[1]) {
    Kernel_PrintError(program, "no frame file given");
    return kVekPenStartBadArgs;
  }
  if (!VekPen_ReadJob(argv[1], job)) {
    Kernel_PrintError(program, "no sheet record read from " + Kernel_UserPath(argv[1]) + ": " + VekPen_WhyNoRecord(argv[1]));
    return kVekPenStartBadArgs;
  }
  // atoi gives 0 for a non-numeric argument, the same as when argv[2] is absent.
  job->mode = argc > 2 ? std::atoi(argv[2]) : 0;
  VekSys_NoErrorBoxes();
  return kVekPenStartOk;
}

void VekPen_ReportStart(const char* program, int code, const VekPenJob& job) {
  const char* why = code == kVekPenStartNotDrawing ? "the first sheet is of a class without pen groups"
                    : code == kVekPenStartAppPens  ? "the first sheet keeps its application pens"
                                                   : "the first sheet's colours and widths rule out pen groups";
  Kernel_PrintError(program, Kernel_UserPath(job.frame_path.c_str()) + ": " + why);
}

int VekPen_Init(int argc, char** argv) {
  VekPenJob& job = VekPen_Job();
  // A nonzero code from either step ends the start with that code, before any box or change.
  if (int rc = VekPen_StartJob("vekpen", argc, argv, &job)) return rc;
  if (int rc = VekPen_CheckClass(job)) return rc;
  if (VekPen_ColoursFromDrawing(job)) return kVekPenStartFromDrawing;
  VekPrintCondition* print = &job.records[0].print;
  if (VekSheet_HasAppPens(print)) {
    MessageBeep(MB_ICONEXCLAMATION);
    // Cancel ends the start with kVekPenStartAppPens; on OK, bit 0 of the first record's file
    // flags is cleared and the start goes on.
    if (MessageBoxA(0, kAppPensQuestion, "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
      return kVekPenStartAppPens;
    print->file_flags = static_cast<uint8_t>(print->file_flags & ~1u);
  }
  return kVekPenStartOk;
}

const char* VekPen_StartText(int code, const char* from_drawing_text) {
  switch (code) {
    case kVekPenStartBadArgs:
      return "起動ﾊﾟﾗﾒｰﾀに誤りがある\n";
    case kVekPenStartNotDrawing:
      return "この種別のｼｰﾄはﾍﾟﾝｸﾞﾙｰﾌﾟ設定できません\n";
    case kVekPenStartAppPens:
      return "このデータの『ﾍﾟﾝｸﾞﾙｰﾌﾟ設定』変更はできません。\n"
             "ｱﾌﾟﾘｹｰｼｮﾝ独自の設定の為、各ｱﾌﾟﾘｹｰｼｮﾝ投入時に変更/確認してください\n";
    case kVekPenStartFromDrawing:
      // Code 4's text comes from the caller, so each tool can supply its own wording.
      return from_drawing_text;
    default:
      return nullptr;
  }
}

void VekPen_StartMessage(int code, const char* from_drawing_text) {
  if (code == 0) return;
  if (const char* text = VekPen_StartText(code, from_drawing_text)) {
    Msg_PrintInfo(0, text);
    return;
  }
  // A code without text still gets a box, with its number in brackets; code 7, for example, shows
  // [7].
  char text[64];
  std::snprintf(text, sizeof text, "未知のｴﾗｰが発生しました[%d]\n", code);
  Msg_PrintInfo(0, text);
}

void VekPen_InitMessage(int code) { VekPen_StartMessage(code, kFromDrawing); }

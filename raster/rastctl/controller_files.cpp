/*
 * Reads the controller's parameter file and sheet record into a RasterJob, writes the print
 * information and clip files that other processes read, and builds the error box text.
 * RastCtl_ReadParam has to run first, because it sets the record path that RastCtl_ReadJobRecord
 * opens. The clip writer only reads the job. Each reader returns 1 or 0 and, when given one, puts
 * its reason in why. Each writer removes any partial file it made.
 */
#include "raster/rastctl/controller_files.h"

#include <cstdio>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/kernel/crt.h"
#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "raster/params/stage_params.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/placement/layout.h"

int RastCtl_ReadParam(const char* path, RasterJob* job, std::string* why) {
  RastPrmControl control;
  if (!RastPrm_ReadControl(path, &control, why)) return 0;
  job->recordPath = control.recordPath;
  job->sheetPath = control.sheetPath;
  job->pass = static_cast<int32_t>(control.pass);
  // A thread beyond 16 bits falls back to 1 instead of being cut to its low bits.
  job->thread = static_cast<uint16_t>(control.thread > 0xFFFF ? 1 : control.thread);
  return 1;
}

int RastCtl_ReadJobRecord(const char* path, RasterJob* job, std::string* why) {
  FILE* file = crt_fopen(path, "rb");
  if (!file) {
    if (why) *why = std::string("cannot open the sheet record ") + path;
    return 0;
  }
  VekSheetRecord record{};
  const size_t got = std::fread(&record, 1, sizeof record, file);
  // A short read catches a cut file, and one more byte read after a full record catches a longer
  // one; both are refused.
  const bool more = got == sizeof record && std::fgetc(file) != EOF;
  std::fclose(file);
  if (got != sizeof record || more) {
    if (why)
      *why = std::string("the sheet record ") + path + " is not " + std::to_string(sizeof record) + " bytes long";
    return 0;
  }
  // The record is stored and laid out only after both checks pass, so a refused file leaves the
  // job untouched.
  job->record = record;
  VekPrn_Layout(&job->record.print);
  return 1;
}

bool RastCtl_WriteInfoFile(const char* path, const std::string& rtl_path) {
  // Written whole under a name of this process and thread, then renamed
  // over the file: truncating the file in place showed it empty to a reader
  // (or a second writer of the same machine) until the close wrote it.
  const std::string temp = std::string(path) + "." + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetCurrentThreadId());
  FILE* file = crt_fopen(temp.c_str(), "w");
  if (!file) return false;
  const bool written = std::fprintf(file, "%s\n%ld %ld\n%ld %ld\n%s\n", "", 0L, 0L, 0L, 0L, rtl_path.c_str()) > 0;
  // A failed close, a failed write or a failed rename each remove the temporary file and leave the
  // file at path as it was.
  if (std::fclose(file) != 0 || !written || !MoveFileEx(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    crt_remove(temp.c_str());
    return false;
  }
  return true;
}

std::string RastCtl_ErrorText(long code) {
  const char* line = nullptr;
  switch (code) {
    case 0:
    case 3:
    case 99: return {};
    case 1: line = "パラメータファイルが読み取れません\n"; break;
    case 2: line = "VEKDLG_INFﾌｧｲﾙが読み取れません\n"; break;
    case 4: line = "イメージ貼り込み段階でエラーが返されました\n"; break;
    case 5: line = "白抜き段階でエラーが返されました\n"; break;
    case 6: line = "ｱｳﾄﾗｲﾝﾌｫﾝﾄ段階でエラーが返されました\n"; break;
    case 7: line = "RTL変換段階でエラーが返されました\n"; break;
    case 8: line = "RTL印刷情報ファイルが作成できません\n"; break;
    case 50: line = "図面ｸﾘｯﾌﾟ範囲情報ﾌｧｲﾙ作成に失敗しました\n"; break;
    default: break;
  }
  std::string text = "　◆◆◆　ＲＡＳＴＣＴＬ　◆◆◆\n";
  if (line) {
    text += line;
  } else {
    // A code with no line of its own, such as 9 or -1, gets a generic line that shows the number.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "エラーが発生しました。\nエラーコードは %ld です。", code);
    text += buffer;
  }
  return text + "処理は中断されます。\n";
}

int RastCtl_WriteClipFile(const RasterJob& job, const std::string& path) {
  if (job.thread != 1) return 0;
  // The old file is deleted before the version and kind checks, so a sheet that makes no clip
  // leaves none behind.
  DeleteFile(path.c_str());
  const int kind = RastJob_ClipKind(job);
  if (RastJob_SheetVersion(job) != 300 || (kind != 0 && kind != 2)) return 0;
  // The offsets 237 to 269 below count from the print sheet inside the record.
  constexpr size_t kSheet = offsetof(VekSheetRecord, print);
  Mtx m;
  VekPrn_GetTransform(&job.record.print, m.m);
  double x1 = RastJob_Double(job, kSheet + 237), y1 = RastJob_Double(job, kSheet + 245);
  double x2 = RastJob_Double(job, kSheet + 253), y2 = RastJob_Double(job, kSheet + 261);
  Mtx_ApplyPoint(&m, &x1, &y1);
  Mtx_ApplyPoint(&m, &x2, &y2);
  // A rotating or mirroring transform can reverse the corners, so each axis is put back in order
  // after it.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  FILE* file = crt_fopen(path.c_str(), "w");
  if (!file) {
    DbgPrt_PrintfNmp("ImageClipInf Clip fopen [%s]\n", path.c_str());
    return 50;
  }
  const bool written = std::fprintf(file, "%d %12.10f %12.10f %12.10f %12.10f %12.10f\n", kind, x1, y1, x2, y2,
                                    RastJob_Double(job, kSheet + 269)) > 0;
  // A file that cannot be written in full is removed and reported as 50, the same as one that
  // cannot be opened.
  if (std::fclose(file) != 0 || !written) {
    crt_remove(path.c_str());
    DbgPrt_PrintfNmp("ImageClipInf Clip fopen [%s]\n", path.c_str());
    return 50;
  }
  return 0;
}

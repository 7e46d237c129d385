#include "raster/rastctl/controller_files.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/crt.h"
#include "raster/params/stage_params.h"
#include "toolframe/placement/layout.h"

int RastCtl_ReadParam(const char* path, RasterJob* job, std::string* why) {
  RastPrmControl control;
  if (!RastPrm_ReadControl(path, &control, why)) return 0;
  job->recordPath = control.recordPath;
  job->sheetPath = control.sheetPath;
  job->pass = static_cast<int32_t>(control.pass);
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
  const bool more = got == sizeof record && std::fgetc(file) != EOF;
  std::fclose(file);
  if (got != sizeof record || more) {
    if (why)
      *why = std::string("the sheet record ") + path + " is not " + std::to_string(sizeof record) + " bytes long";
    return 0;
  }
  job->record = record;
  VekPrn_Layout(&job->record.print);
  return 1;
}

bool RastCtl_WriteInfoFile(const char* path, const std::string& rtl_path) {
  FILE* file = crt_fopen(path, "w");
  if (!file) return false;
  const bool written = std::fprintf(file, "%s\n%ld %ld\n%ld %ld\n%s\n", "", 0L, 0L, 0L, 0L, rtl_path.c_str()) > 0;
  if (std::fclose(file) != 0 || !written) {
    crt_remove(path);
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
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "エラーが発生しました。\nエラーコードは %ld です。", code);
    text += buffer;
  }
  return text + "処理は中断されます。\n";
}

// Which files a sheet sends, in wire order, and the questions about
// targets and images the plan asks.
#include <cstdio>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/images/image_type.h"
#include "drawlib/images/paste_list.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "spooler/drawing_head.h"
#include "spooler/file_size.h"
#include "spooler/ftf/ftf_file.h"
#include "spooler/transfer/throw_remote_internal.h"
#include "tools/k3s/k3s_files.h"
#include "toolframe/printsheet/sheet_links.h"
#include "platform/kernel/path_split.h"
#include "toolframe/dos_files.h"

namespace {

// Upper bound on the pasted images planned for one drawing, whatever the paste list or the head's
// count says.
constexpr int kMaxPasted = 256;
// Tighter bound, applied only when VekThrow_IsV2Target holds for the network index; images past it
// are dropped with a note.
constexpr int kMaxPastedV2 = 10;

// Formats a message with one string argument into a 640-byte buffer; snprintf truncates longer
// text, so a long path shortens the message instead of overrunning it.
std::string Format(const char* format, const char* text) {
  char out[640];
  std::snprintf(out, sizeof out, format, text);
  return out;
}

// flag is the record byte narrowed to int16 as delete_flag, while delete_after is the separate
// bool each caller derives.
ThrowPlannedFile File(int id, const std::string& path, int flag, bool delete_after) {
  ThrowPlannedFile file;
  file.id = id;
  file.path = path;
  file.delete_flag = static_cast<int16_t>(flag);
  file.delete_after = delete_after;
  return file;
}

// Adds a drawing's companions in wire order: background image, pasted images, then the pen file. A
// missing background only adds a note, and an unusable background format sets the error and stops.
// An unopenable paste list marks the plan unreadable and stops before the pen file.
void PlanDrawing(VekSheetRecord* record, const char* drawing, int network_index, ThrowSheetPlan* plan) {
  uint8_t* bytes = ThrowRemote_Bytes(record);
  int image_flag = bytes[kRecDeleteImages];
  uint8_t head[kDrawingHeadSize] = {};
  if (!VekDb_Head_DirectRead(drawing, head)) return;
  if (head[kHeadBackgroundFlag]) {
    char background[kHeadBackgroundPathSize + 1] = {};
    std::memcpy(background, head + kHeadBackgroundPath, kHeadBackgroundPathSize);
    if (background[0]) {
      if (!ThrowRemote_Exists(background)) {
        plan->notes.push_back(Format("背景ｲﾒｰｼﾞﾌｧｲﾙが見つかりません[%s]", background));
      } else if (!VekThrow_ImageOk(network_index, background)) {
        plan->error = Format("対応していない背景ｲﾒｰｼﾞﾌｫｰﾏｯﾄです[%s]", background);
        return;
      } else {
        // Images of class IMG_CLASS_CONVERT go under their own id; either way the file itself is
        // sent, carrying the images' delete flag.
        int id = Img_QueryClass(background) == IMG_CLASS_CONVERT ? kThrowBackgroundConvert : kThrowBackground;
        plan->files.push_back(File(id, background, image_flag, image_flag != 0));
      }
    }
  }
  // The head's paste count is copied out with memcpy; zero or a negative count skips the paste
  // list entirely.
  int16_t count = 0;
  std::memcpy(&count, head + kHeadPasteCount, sizeof count);
  if (count > 0) {
    VekPasteList* list = VekDb_PasteList_Open(drawing);
    if (!list) {
      DbgPrt_Printf("ThrowRemote DB_OPEN[%s]\n", drawing);
      plan->unreadable = true;
      return;
    }
    // total is capped first by the head's count, then by kMaxPasted, then on a V2 target by
    // kMaxPastedV2: a list of 300 with a head count of 280 becomes 256, or 10 on a V2 target.
    int total = VekImg_PasteTotal(list);
    if (total > count) total = count;
    if (total > kMaxPasted) {
      DbgPrt_Printf("貼込ｲﾒｰｼﾞﾌｧｲﾙ数Over %d枚\n", total);
      total = kMaxPasted;
    }
    if (VekThrow_IsV2Target(network_index) && total > kMaxPastedV2) {
      char text[160];
      std::snprintf(text, sizeof text, "制限を越えたｲﾒｰｼﾞは無視されます net_id=%d", network_index);
      plan->notes.push_back(text);
      total = kMaxPastedV2;
    }
    std::vector<ThrowPlannedFile> pasted;
    // Entries are numbered from 1. A failed get ends the list with what was gathered, but a
    // missing or unusable image discards every pasted image of the drawing, so none is sent
    // instead of a partial set.
    for (int n = 1; n <= total; ++n) {
      PasteRecord paste{};
      if (!VekDb_PasteList_Get(list, &paste, n)) break;
      PasteRecord_Terminate(&paste);
      std::string path = paste.path;
      if (!ThrowRemote_Exists(path.c_str())) {
        plan->notes.push_back(Format("貼込ｲﾒｰｼﾞ[%s]が見つかりません\n貼込ｲﾒｰｼﾞは全て印刷されません", path.c_str()));
        pasted.clear();
        break;
      }
      if (!VekThrow_ImageOk(network_index, path.c_str())) {
        plan->notes.push_back(
            Format("対応していない貼込ｲﾒｰｼﾞﾌｫｰﾏｯﾄです[%s]\n貼込ｲﾒｰｼﾞは全て印刷されません", path.c_str()));
        pasted.clear();
        break;
      }
      // Pasted images never take delete_after here, even when the image flag is set.
      ThrowPlannedFile file = File(kThrowPasted, path, image_flag, false);
      if (Img_QueryClass(path.c_str()) == IMG_CLASS_CONVERT) {
        file.convert_from = path;  // a converted copy goes and is removed
        file.make = kThrowMakeBmp;
        file.temporary = true;
      }
      pasted.push_back(file);
    }
    VekDb_PasteList_Free(list);
    // Appended only after the loop, so a discard leaves plan->files untouched.
    plan->files.insert(plan->files.end(), pasted.begin(), pasted.end());
  }
  // Bit 0x01 of the record's file flags asks for the extended pen file beside the drawing; its
  // absence is an error, not a note.
  if (bytes[kRecFileFlags] & 0x01) {
    std::string ppp = Path_WithExt(drawing, ".PPP");
    if (!ThrowRemote_Exists(ppp.c_str())) {
      plan->error = Format("拡張ﾍﾟﾝﾌｧｲﾙが見つかりません[%s]", ppp.c_str());
      return;
    }
    plan->files.push_back(File(kThrowPenProps, ppp, bytes[kRecDeleteAfter], bytes[kRecDeleteAfter] != 0));
  }
}

// Sends the calculation's paper and table files, then each related path listed in its head. A
// failed head read leaves the plan as it is, without an error; a missing file sets the error and
// stops, keeping the files already pushed.
void PlanCalc(VekSheetRecord* record, const char* data, ThrowSheetPlan* plan) {
  uint8_t* bytes = ThrowRemote_Bytes(record);
  std::vector<uint8_t> head(3072);
  if (!GetK3sHeadRec(data, head.data())) {
    DbgPrt_Printf("ThrowRemo !SheetInf_Read[%s]\n", data);
    return;
  }
  // Each path field is kK3sPathSize bytes with no terminator of its own, so the buffers hold one
  // extra zero byte.
  char paper[kK3sPathSize + 1] = {}, table[kK3sPathSize + 1] = {};
  std::memcpy(paper, head.data() + kK3sLongPaper, kK3sPathSize);
  std::memcpy(table, head.data() + kK3sLongTable, kK3sPathSize);
  if (!ThrowRemote_Exists(paper)) {
    plan->error = Format("紙ﾌｧｲﾙが見つかりません[%s]", paper);
    return;
  }
  if (!ThrowRemote_Exists(table)) {
    plan->error = Format("表ﾌｧｲﾙが見つかりません[%s]", table);
    return;
  }
  plan->files.push_back(File(kThrowCalcCompanion, paper, 0, false));
  // The table goes as a temporary copy made with kThrowMakeCopy, while the paper goes as itself.
  ThrowPlannedFile copy = File(kThrowCalcCompanion, table, 0, false);
  copy.convert_from = table;  // a copy of the table goes
  copy.make = kThrowMakeCopy;
  copy.temporary = true;
  plan->files.push_back(copy);
  uint16_t count = 0;
  std::memcpy(&count, head.data() + kK3sLongCount, sizeof count);
  // The count is clamped to kK3sMaxPaths, and empty slots are skipped without shifting the rest.
  if (count > kK3sMaxPaths) count = kK3sMaxPaths;
  for (int k = 0; k < count; ++k) {
    char path[kK3sPathSize + 1] = {};
    std::memcpy(path, K3s_RelatedPath(head.data(), k), kK3sPathSize);
    if (!path[0]) continue;
    if (!ThrowRemote_Exists(path)) {
      plan->error = Format("計算書関連ﾌｧｲﾙが見つかりません[%s]", path);
      return;
    }
    // Only the related paths take the record's delete-after setting; paper and table never do.
    plan->files.push_back(File(kThrowCalcCompanion, path, bytes[kRecDeleteAfter], bytes[kRecDeleteAfter] != 0));
  }
}

// FTF companions carry the index of their command, so a companion left out
// never shifts the ones behind it onto the wrong command.
void PlanFtf(const char* ftf, ThrowSheetPlan* plan) {
  // Image commands whose file is missing or unusable are traced and skipped, but index still
  // counts them: the third command's image carries 3 even when the second's was skipped.
  FtfParam param;
  if (EnumCOM_Start(ftf, FTF_BMPF)) {
    for (int index = 0; EnumCOM_Next(&param); ++index) {
      if (!ThrowRemote_Exists(param.text)) {
        DbgPrt_Printf("ThrowRemote BMPF無[%s]\n", param.text);
      } else if (Img_CheckUsable(param.text, 1) != 0) {
        DbgPrt_Printf("対応していないFTFｲﾒｰｼﾞﾌｧｲﾙﾌｫｰﾏｯﾄ[%s]\n", param.text);
      } else {
        ThrowPlannedFile file = File(kThrowPasted, param.text, 0, false);
        file.command_index = static_cast<int16_t>(index + 1);
        plan->files.push_back(file);
      }
    }
    EnumCOM_End();
  }
  // Only the first overlay command is looked at, and its file carries command index 1.
  if (Ftf_FindFirst(ftf, FTF_OVERF, &param)) {
    if (ThrowRemote_Exists(param.text)) {
      ThrowPlannedFile file = File(kThrowFtfOverlay, param.text, 0, false);
      file.command_index = 1;
      plan->files.push_back(file);
    } else {
      DbgPrt_Printf("ThrowRemote OVERF無[%s]\n", param.text);
    }
  }
  // Escape files get no format check; missing ones are traced and skipped, yet still use up their
  // index.
  if (EnumCOM_Start(ftf, FTF_ESCF)) {
    for (int index = 0; EnumCOM_Next(&param); ++index) {
      if (!ThrowRemote_Exists(param.text)) {
        DbgPrt_Printf("ThrowRemote ESCF無[%s]\n", param.text);
        continue;
      }
      ThrowPlannedFile file = File(kThrowFtfEscape, param.text, 0, false);
      file.command_index = static_cast<int16_t>(index + 1);
      plan->files.push_back(file);
    }
    EnumCOM_End();
  }
}

}  // namespace

// Returns -1 when the size cannot be had or the path is not a regular file; otherwise the reported
// size truncated to an integer.
int64_t ThrowRemote_FileSize(const char* path) {
  double bytes = -1;
  VekDos_FileSizeInUnits(path, 0, &bytes);
  return bytes < 0 || !ThrowRemote_Exists(path) ? -1 : static_cast<int64_t>(bytes);
}

// Null, empty and unreachable paths, and directories, all count as absent.
bool ThrowRemote_Exists(const char* path) {
  if (!path || !path[0]) return false;
  DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Plans one sheet in this order: the print sheet, the main data file, printer properties and job
// options, the paste-list file, the companions of its kind, and last the psh pen file. An error or
// an unreadable plan returns at once with what was gathered and without the pen file. An unknown
// kind returns only the error.
ThrowSheetPlan ThrowRemote_Plan(VekSheetRecord* record, int network_index, const char* psh_path) {
  ThrowSheetPlan plan;
  uint8_t* bytes = ThrowRemote_Bytes(record);
  char data[sizeof record->drawing_path + 1] = {};
  VekSheet_DrawingPath(record, data, sizeof data);
  int kind = VekSheet_Kind(record);
  int data_id = 0;
  switch (kind) {
    case kVekSheetDrawing: data_id = kThrowDrawing; break;
    case kVekSheetCalc: data_id = kThrowCalcRecord; break;
    case kVekSheetText: data_id = kThrowText; break;
    case kVekSheetFtf: data_id = kThrowFtf; break;
    case kVekSheetDocument: data_id = kThrowDocument; break;
    default:
      plan.error = "成果ｼｰﾄ種別不明";
      return plan;
  }
  bool delete_data = bytes[kRecDeleteAfter] != 0;
  // The print sheet has no path here; it is marked temporary and never gets delete_after.
  ThrowPlannedFile sheet = File(kThrowPrintSheet, "", bytes[kRecDeleteSheet], false);
  sheet.temporary = true;
  plan.files.push_back(sheet);
  ThrowPlannedFile main = File(data_id, data, bytes[kRecDeleteAfter], delete_data);
  main.is_ftf = kind == kVekSheetFtf;
  // Only calculation sheets are sized; the -1 given to other kinds keeps the conversion below from
  // applying.
  const int64_t data_size = kind == kVekSheetCalc ? ThrowRemote_FileSize(data) : -1;
  // A calc file under 3072 bytes, say 1024, is the short form. It goes converted to the long form
  // in a temporary copy, and the original is not deleted even when the record asks for it.
  if (data_size >= 0 && data_size < 3072) {
    // The short form goes as its long form, in a copy made for the transfer.
    main.convert_from = data;
    main.make = kThrowMakeLongK3s;
    main.temporary = true;
    main.delete_after = false;
  }
  plan.files.push_back(main);
  // Bit 0x02 asks for the printer properties file beside the data; job options follow only when
  // VekThrow_JobOptionsOf finds them.
  if (bytes[kRecFileFlags] & 0x02) {
    std::string ppt = Path_WithExt(data, ".PPT");
    if (!ThrowRemote_Exists(ppt.c_str())) {
      plan.error = Format("ﾌﾟﾛﾊﾟﾃｨﾌｧｲﾙが見つかりません[%s]", ppt.c_str());
      return plan;
    }
    plan.files.push_back(File(kThrowPrinterProps, ppt, bytes[kRecDeleteAfter], delete_data));
    char options[MAX_PATH];
    if (VekThrow_JobOptionsOf(VekSheet_MachineId(record), ppt.c_str(), options))
      plan.files.push_back(File(kThrowJobOptions, options, bytes[kRecDeleteAfter], delete_data));
  }
  // Bit 0x04 asks for the extended image settings file, whose absence is an error.
  if (bytes[kRecFileFlags] & 0x04) {
    std::string exi = Path_WithExt(data, ".EXI");
    if (!ThrowRemote_Exists(exi.c_str())) {
      plan.error = Format("拡張ｲﾒｰｼﾞ設定ﾌｧｲﾙが見つかりません[%s]", exi.c_str());
      return plan;
    }
    plan.files.push_back(File(kThrowPasteList, exi, bytes[kRecDeleteAfter], delete_data));
  }
  if (kind == kVekSheetDrawing) PlanDrawing(record, data, network_index, &plan);
  else if (kind == kVekSheetCalc) PlanCalc(record, data, &plan);
  else if (kind == kVekSheetFtf) PlanFtf(data, &plan);
  if (!plan.error.empty() || plan.unreadable) return plan;
  // The pen file is added only when a path is given and the file exists; otherwise it is left out
  // without a note.
  if (psh_path && psh_path[0] && ThrowRemote_Exists(psh_path))
    plan.files.push_back(File(kThrowPshPen, psh_path, 0, false));
  return plan;
}

// Network index 0 is never a V2 target. Otherwise the computer kind from the settings decides, and
// kinds 1 and 3 count as V2.
int VekThrow_IsV2Target(int network_index) {
  if (network_index == 0) return 0;
  int kind = VekIni_QuerySovNetComputerKind(network_index);
  return kind == 1 || kind == 3 ? 1 : 0;
}

// A non-V2 target accepts every image; a V2 target asks Img_CheckUsable at level 2 and accepts
// only a zero result.
int VekThrow_ImageOk(int network_index, const char* image_path) {
  if (!VekThrow_IsV2Target(network_index)) return 1;
  return Img_CheckUsable(image_path, 2) == 0 ? 1 : 0;
}

// Only machine id 12003 has job options, named in the 260 bytes from offset 260 of the properties
// file. out must hold MAX_PATH bytes, and it is left empty on every 0 return.
int VekThrow_JobOptionsOf(long machine_id, const char* ppt_path, char* out) {
  out[0] = 0;
  if (machine_id != 12003) return 0;
  FILE* file = crt_fopen(ppt_path, "rb");
  if (!file) return 0;
  // 261 bytes keep a terminator after the 260 read, so strlen stays inside the buffer.
  char name[261] = {};
  bool read = std::fseek(file, 260, SEEK_SET) == 0 && std::fread(name, 1, 260, file) == 260;
  std::fclose(file);
  // 260 bytes with no end in them name no path that fits MAX_PATH.
  if (!read || std::strlen(name) >= MAX_PATH || !ThrowRemote_Exists(name)) return 0;
  std::memcpy(out, name, std::strlen(name) + 1);
  return 1;
}

// Returns 1 when any drawing sheet of output class 1 has a head level of 260 or more; a head that
// cannot be read counts as level 0.
int VekThrow_Has64MB(VekSheetRecord* first) {
  for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) {
    if (VekPrn_OutputClass(VekSheet_Kind(r)) != 1 || VekSheet_Kind(r) != kVekSheetDrawing) continue;
    char path[sizeof r->drawing_path + 1] = {};
    VekSheet_DrawingPath(r, path, sizeof path);
    int16_t level = 0;
    uint8_t head[kDrawingHeadSize] = {};
    if (VekDb_Head_DirectRead(path, head)) std::memcpy(&level, head, sizeof level);
    if (level >= 260) return 1;
  }
  return 0;
}

// Sums what the job would send: the print sheet counts as sizeof VekPrintCondition, and every
// other file as the size of its source (the original of a converted copy). Missing files add
// nothing. An unreadable plan makes the whole size 0, while a plan with an error still counts the
// files it gathered.
int64_t VekThrow_JobSize(HWND, VekSheetRecord* first) {
  int64_t total = 0;
  for (VekSheetRecord* r = first; r; r = VekSheet_Next(r)) {
    // With no psh path passed, the pen file is never counted.
    ThrowSheetPlan plan = ThrowRemote_Plan(r, ThrowRemote_Bytes(r)[kRecNetIndex], nullptr);
    if (plan.unreadable) return 0;
    for (const ThrowPlannedFile& file : plan.files) {
      if (file.id == kThrowPrintSheet) {
        total += static_cast<int64_t>(sizeof(VekPrintCondition));
        continue;
      }
      int64_t size = ThrowRemote_FileSize(file.convert_from.empty() ? file.path.c_str() : file.convert_from.c_str());
      if (size > 0) total += size;
    }
  }
  return total;
}

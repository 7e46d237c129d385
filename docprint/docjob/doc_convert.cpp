// Documents that are not printed as they are: drawing databases (always
// through a copy), metafiles and CAD files converted into drawings.
#include <cstring>
#include <string>

#include "docprint/docjob/cad_entries.h"
#include "docprint/docjob/doc_job.h"
#include "docprint/docjob/doc_job_internal.h"
#include "docprint/docjob/sheet_info.h"
#include "docprint/docjob/step_convert.h"
#include "docprint/docjob/tuf_convert.h"
#include "drawlib/images/image_drafts.h"
#include "drawlib/images/image_type.h"
#include "drawlib/images/paste_list.h"
#include "platform/kernel/files.h"
#include "raster/drawing_copy.h"
#include "spooler/down_level.h"
#include "spooler/machine/machine.h"
#include "spooler/penprops/pen_property_file.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "toolframe/dos_files.h"

namespace {


// An image the plot driver cannot read (a TIFF, a JPEG, a 4-bit bitmap),
// converted to a BMP of the work folder into *bmp; an image it reads as it
// stands leaves *bmp empty. 1, 0 on a failed conversion.
int convertImage(const DocJobVariant& v, const char* image, std::string* bmp) {
  bmp->clear();
  if (Img_QueryClass(image) != IMG_CLASS_CONVERT) return 1;
  std::string name;
  if (!DocJob_TempName(v, ".BMP", &name) || name.size() >= kPasteRecordPathSize) return 0;
  VekDos_RemoveFile(name.c_str());
  if (!Img_ConvertToBmp(image, name.c_str())) return 0;
  *bmp = name;
  return 1;
}

// The drawing's main (background) image, converted as the pasted ones are.
int convertMainImage(const DocJobVariant& v, VekPasteList* list) {
  PasteRecord main;
  if (!VekDbImg_GetMainImage(list, &main)) return 1;  // the drawing has none
  std::string bmp;
  if (!convertImage(v, main.path, &bmp)) return 0;
  return bmp.empty() || VekDb_PasteList_SetBackgroundPath(list, bmp.c_str());
}

// The print condition the CAD file carries for the session's device, stored
// into the converted drawing, and its pen settings made into the drawing's
// pen property file (the maker answers 1 when it wrote the file).
bool storeCadCondition(const DocJobVariant& v, CadKind kind, const char* cad_file, const char* drawing) {
  char ppp[MAX_PATH] = {}, psx[MAX_PATH] = {};
  VekDos_ChangeExt(drawing, ".PPP", ppp, sizeof ppp);
  VekDos_ChangeExt(drawing, "PSX", psx, sizeof psx);
  VekPrintCondition found;
  bool have = kind != kCadKindTuf && CadPrn_FindForDeviceWithPens(cad_file, v.session_id, kind, &found, psx);
  if (!have) have = CadPrn_FindForDevice(cad_file, v.session_id, kind, &found);
  if (!have) return true;
  found.file_flags |= 1;
  if (!SheetInfo_Store(drawing, &found)) {
    DocJob_Error(v, "DXF / DWG / TUF の内蔵シート情報を登録できませんでした");
    return false;
  }
  if (GetFileAttributes(psx) != INVALID_FILE_ATTRIBUTES && VekDb32_PshPen2Ppp(drawing, psx, ppp) != 1) {
    DocJob_Error(v, "拡張印刷情報をＰＰＰファイルに登録できませんでした");
    return false;
  }
  return true;
}

bool storeStepDefaults(const DocJobVariant& v, const char* drawing) {
  VekPrintCondition defaults;
  std::memset(&defaults, 0, sizeof defaults);
  if (!VekPrn_QuzDefReadByKind(static_cast<int>(v.session_id), 11, 9, &defaults)) return v.sfc_defaults_optional;
  defaults.pens_from_drawing = 0;
  if (!SheetInfo_Store(drawing, &defaults)) {
    DocJob_Error(v, "SFC / P21 の内蔵シート情報を登録できませんでした");
    return false;
  }
  return true;
}

DocJobConvert convertCad(const DocJobVariant& v, const char* document, const std::string& converted) {
  const std::string ext = DocJob_Extension(document);
  bool ok = false;
  const char* failure = nullptr;
  CadKind kind = kCadKindDxf;
  if (ext == ".TUF") {
    kind = kCadKindTuf;
    ok = CadConv_TufToDrawing(0, 0, document, converted.c_str()) != 0;
    failure = "ＴＵＦ変換プログラムが動作しません";
  } else if (ext == ".DXF") {
    ok = CadConv_DxfToDrawing(document, converted.c_str()) == 0;
    failure = "ＤＸＦ変換プログラムが動作しません";
  } else if (ext == ".DWG") {
    kind = kCadKindDwg;
    ok = CadConv_DwgToDrawing(document, converted.c_str()) == 0;
    failure = "ＤＷＧ変換プログラムが動作しません";
  } else {
    ok = CadConv_StepToDrawing(document, converted.c_str()) != 0;
    failure = ext == ".SFC" ? "ＳＦＣ変換プログラムが動作しません" : "Ｐ２１変換プログラムが動作しません";
  }
  if (!ok) {
    DocJob_Error(v, failure);
    return kDocJobFailed;
  }
  if (!DocJob_ConvertImages(v, converted.c_str())) return kDocJobFailed;
  const bool stored = (ext == ".SFC" || ext == ".P21") ? storeStepDefaults(v, converted.c_str())
                                                       : storeCadCondition(v, kind, document, converted.c_str());
  return stored ? kDocJobConverted : kDocJobFailed;
}

}  // namespace

int DocJob_LevelConvert(const char* drawing, int level) {
  char first[MAX_PATH] = {}, second[MAX_PATH] = {};
  if (!VekTmp_UniqueFileName(0, ".001", first) || !VekDos_CopyFile(drawing, first)) return 0;
  int result = 0;
  if (VekTmp_UniqueFileName(0, ".001", second)) {
    result = VekDbmk_Exec(first, second, level, nullptr, 0);
    if (result) result = VekDos_CopyFile(second, drawing) ? 1 : 0;
    VekDos_RemoveFile(second);
  }
  VekDos_RemoveFile(first);
  return result;
}

int DocJob_ConvertImages(const DocJobVariant& v, const char* drawing) {
  if (DocJob_Stopped(v)) return 1;
  VekPasteList* list = VekDb_PasteList_Open(drawing);
  if (!list) {
    DocJob_Error(v, kDocJobNoRecordText);
    return 0;
  }
  bool failed = !convertMainImage(v, list);
  const int total = VekImg_PasteTotal(list);
  for (int n = 1; n <= total && !DocJob_Stopped(v); ++n) {
    PasteRecord record;
    if (!VekDb_PasteList_Get(list, &record, n)) continue;
    std::string bmp;
    if (!convertImage(v, record.path, &bmp)) {
      failed = true;
      continue;
    }
    if (bmp.empty()) continue;
    std::memset(record.path, 0, sizeof record.path);
    std::memcpy(record.path, bmp.data(), bmp.size());
    VekDb_PasteList_Set(list, &record, n);
  }
  // One box per drawing, however many images failed. The plot driver reads
  // none of them as they are: printing on would lose them from the page
  // while the job reports success, so the job ends here.
  if (failed) DocJob_Error(v, "イメージ変換プログラムが動作しません");
  const bool saved = failed || VekDb_PasteList_Save(list);
  VekDb_PasteList_Free(list);
  if (!saved) DocJob_Error(v, kDocJobNoRecordText);
  return failed || !saved ? 0 : 1;
}

DocJobConvert DocJob_Convert(const DocJobVariant& v, const char* document, std::string* converted) {
  converted->clear();
  if (DocJob_Stopped(v)) return kDocJobConverted;
  const int kind = DocJob_SheetKind(document);
  const bool metafile = Img_QueryClass(document) == IMG_CLASS_META;
  if (kind != 1 && !metafile && !DocJob_IsCadFile(document)) return kDocJobAsItIs;
  std::string target;
  if (!DocJob_TempName(v, ".001", &target)) {
    DocJob_Error(v, kDocJobNoRecordText);
    return kDocJobFailed;
  }
  VekDos_RemoveFile(target.c_str());  // only the name is wanted
  if (kind == 1) {
    // A drawing database is never printed in place: the plot driver and
    // the level conversion change what they are given.
    VekDb_CopyDrawing(document, target.c_str());
    if (GetFileAttributes(target.c_str()) == INVALID_FILE_ATTRIBUTES ||
        !SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL) || !DocJob_LevelConvert(target.c_str(), 0)) {
      DocJob_Error(v, kDocJobNoRecordText);
      return kDocJobFailed;
    }
    if (!DocJob_ConvertImages(v, target.c_str())) return kDocJobFailed;  // its box is shown
    *converted = target;
    return kDocJobConverted;
  }
  if (metafile) {
    if (!VekDb_EnhMeta_ToDraft(document, target.c_str()) ||
        (v.metafile_level >= 0 && !DocJob_LevelConvert(target.c_str(), v.metafile_level))) {
      DocJob_Error(v, kDocJobNoRecordText);
      return kDocJobFailed;
    }
    *converted = target;
    return kDocJobConverted;
  }
  const DocJobConvert result = convertCad(v, document, target);
  if (result == kDocJobConverted) *converted = target;
  return result;
}

int DocJob_PdbToPpp(const DocJobVariant& v, const char* drawing, const char* ppp, long machine_id) {
  const int code = VekDb32_Pdb2Ppp(drawing, ppp, machine_id);
  if (code != 0) {
    char text[160];
    std::snprintf(text, sizeof text, "PDBﾌｧｲﾙから PPPﾌｧｲﾙの作成に失敗しました。\n Code = %ld", static_cast<long>(code));
    DocJob_Error(v, text);
  }
  return code;
}

// The FTF engines: an FTF file laid out (outside/engines/ftf) and put out as
// one page job of the printer output stage, its script kept instead when
// the PDF maker only counts pages. TXTPRNT turns its text into FTF first, as
// the PDF maker's page count does, so the two agree.
#include <cstring>
#include <string>

#include "docprint/textftf/text_to_ftf.h"
#include "driver/plot/drv_machine.h"
#include "maker/settings/settings.h"
#include "outside/engines/engines.h"
#include "outside/engines/ftf/ftf_layout.h"
#include "outside/engines/ftf/ftf_script.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

// FTF files beyond this are not printed as a sheet of the spooler's.
constexpr size_t kFtfLimit = 32u * 1024 * 1024;
// Five characters long, which matches the substr(0, 5) that Engine_DrvVkFtf compares it against.
constexpr const char* kScriptSwitch = "/PMP:";

// Sets the reason and returns kEngineBadInput, so every refusal is a single return statement.
int RefuseFtf(std::string* why, const std::string& what) {
  *why = what;
  return kEngineBadInput;
}

// The sheet record of an FTF sheet and its FTF file's bytes.
int ReadFtfRecord(const char* record_path, VekSheetRecord* record, std::string* ftf, std::string* why) {
  std::string bytes;
  // The record's size is the read limit: a longer file fails as too large here, and a shorter one
  // fails the exact-size check below.
  if (!Engine_ReadFile(record_path, kVekSheetRecordSize, &bytes, why)) return kEngineBadInput;
  if (bytes.size() != kVekSheetRecordSize)
    return RefuseFtf(why, "not a sheet record (" + std::to_string(bytes.size()) + " bytes): " + record_path);
  std::memcpy(record, bytes.data(), sizeof *record);
  // Only FTF sheet records pass; any other kind is bad input, and its kind number goes into the
  // reason.
  if (VekSheet_Kind(record) != kVekSheetFtf)
    return RefuseFtf(why, "sheet record of sheet kind " + std::to_string(VekSheet_Kind(record)) + ", not 9: " +
                        record_path);
  char path[96] = "";
  VekSheet_DrawingPath(record, path, sizeof path);
  // An empty path after extraction means the record names no file; nothing is read.
  if (!path[0]) return RefuseFtf(why, std::string("the sheet record names no FTF file: ") + record_path);
  std::string reason;
  // The reader's own reason is dropped; *why only names the FTF path.
  if (!Engine_ReadFile(path, kFtfLimit, ftf, &reason)) return RefuseFtf(why, std::string("cannot read the FTF file ") + path);
  return kEnginePrinted;
}

// Orientation goes in as 2 for landscape and 1 otherwise; the four values fill FtfMargins in the
// order the printable area returns them. ppt is null on the /PMP: path.
FtfMargins MarginsOf(const VekDrvVariant& variant, const VekPrintCondition& sheet, const char* ppt,
                     const FtfDocument& doc) {
  double m[4] = {0, 0, 0, 0};
  VekDrv_PrintableArea(variant, sheet.machine_id, ppt, doc.settings.landscape ? 2 : 1, m);
  return FtfMargins{m[0], m[1], m[2], m[3]};
}

int PrintFtf(const VekPrintCondition& sheet, const std::string& ftf, const std::string& property_file,
             const VekDrvVariant& variant, const char* engine, std::string* why) {
  // The layout is made once, before the run; the writer captures it by reference and takes margins
  // from the property file Engine_RunScript passes in, which may be a temporary one.
  const FtfDocument doc = Ftf_Layout(ftf, Ftf_Today(), &Ftf_MeasureText);
  return Engine_RunScript(sheet, property_file, variant, engine, why,
                          [&](const char* script, const char* ppt, bool* stopped) {
                            return Ftf_WriteScript(script, sheet, ppt, doc, MarginsOf(variant, sheet, ppt, doc),
                                                   stopped);
                          });
}

}  // namespace

int Engine_DrvVkFtf(const char* record_path, const char* second, std::string* why) {
  VekSheetRecord record;
  std::string ftf;
  if (const int code = ReadFtfRecord(record_path, &record, &ftf, why)) return code;
  const std::string arg = second ? second : "";
  // The length check keeps short arguments such as "/PM" out, and the comparison ignores case, so
  // "/pmp:x.scr" also writes a script.
  if (arg.size() >= std::strlen(kScriptSwitch) && Kernel_EqualNoCase(arg.substr(0, 5), kScriptSwitch)) {
    // For example, "/PMP:C:\tmp\p.scr" gives the path "C:\tmp\p.scr".
    const std::string path = arg.substr(std::strlen(kScriptSwitch));
    if (path.empty()) return RefuseFtf(why, "/PMP: names no page script");
    const FtfDocument doc = Ftf_Layout(ftf, Ftf_Today(), &Ftf_MeasureText);
    // No property file, no stop flag (stopped is null), no printer choice and no program run: only
    // the script is written.
    if (!Ftf_WriteScript(path.c_str(), record.print, "", doc, MarginsOf(kVekDrvVk, record.print, nullptr, doc),
                         nullptr)) {
      *why = "the page script " + path + " cannot be written";
      return kEngineNotPrinted;
    }
    return kEnginePrinted;
  }
  // Any other second argument, or none, is the printer property file; an empty one makes
  // Engine_RunScript choose a printer.
  return PrintFtf(record.print, ftf, arg, kVekDrvVk, "DRVVKFTF", why);
}

int Engine_DrvVkFtt(const char* record_path, const char* pdf_property_path, std::string* why) {
  VekSheetRecord record;
  std::string ftf;
  if (const int code = ReadFtfRecord(record_path, &record, &ftf, why)) return code;
  // The PDF property file is checked for read access before the layout, so a missing one is
  // refused as bad input and nothing is output.
  if (crt_access(pdf_property_path, 4) != 0) return RefuseFtf(why, std::string("cannot read ") + pdf_property_path);
  return PrintFtf(record.print, ftf, pdf_property_path, kVekDrvVkt, "DRVVKFTT", why);
}

int Engine_TxtPrnT(const char* text_path, const char* param_path, std::string* why) {
  TxtPrnParams params;
  VekPrintCondition sheet;
  if (!Engine_ReadTxtPrnParams(param_path, &params, why)) return kEngineBadInput;
  if (!Engine_ReadSheet(params.sheet_file.c_str(), kVekSheetText, &sheet, why)) return kEngineBadInput;
  char folder[MAX_PATH] = {}, temp[MAX_PATH] = {};
  // GetTempFileName with 0 creates a uniquely named "TF" file, which the converter then writes
  // into.
  if (!VekIni_GetTmpDir(0, folder) || !GetTempFileName(folder, "TF", 0, temp))
    return RefuseFtf(why, "no FTF file can be made in the temporary folder");
  std::string ftf, reason;
  // The conversion must answer 1 and its file must be readable within the limit; otherwise the
  // reader's reason is discarded.
  const bool made = MkPdf_TextToFtf(text_path, &sheet, temp) == 1 && Engine_ReadFile(temp, kFtfLimit, &ftf, &reason);
  // The temporary FTF file is deleted whether the conversion worked or not, and before anything is
  // printed.
  DeleteFile(temp);
  if (!made) return RefuseFtf(why, std::string("cannot read the text ") + text_path);
  return PrintFtf(sheet, ftf, params.property_file, kVekDrvVkt, "TXTPRNT", why);
}

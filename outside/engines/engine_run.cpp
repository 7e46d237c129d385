// The runs of the four engines: everything is read and checked before the
// printer is opened, so a bad parameter file or input prints nothing.
// TXTPRN prints its text; the stand-ins for the calculation-sheet, FTF and
// document engines print one page that says what they were given.
#include <cstring>
#include <string>
#include <vector>

#include "outside/engines/engines.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/text.h"
#include "spooler/ftf/ftf_file.h"
#include "spooler/qdml/qdml_document.h"
#include "spooler/qdml/qdml_extension.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/k3s/k3s_files.h"

namespace {

// Texts beyond this are not printed as a sheet of the spooler's.
constexpr size_t kTextLimit = 32u * 1024 * 1024;

int Bad(std::string* why, const std::string& what) {
  *why = what;
  return kEngineBadInput;
}

bool Readable(const std::string& path) { return crt_access(path.c_str(), 4) == 0; }

// Chooses the printer for the sheet and prints the text on it.
int PrintOn(const VekPrintCondition& sheet, const std::string& property_file, const char* engine,
            const std::string& text, std::string* why, bool summary) {
  EnginePrintJob job;
  job.title = engine;
  job.sheet = &sheet;
  job.summary = summary;
  int code = kEngineNotPrinted;
  if (!Engine_ChoosePrinter(sheet, property_file, &job, &code, why)) return code;
  return Engine_PrintText(job, text, why);
}

// The summary page: the engine, the sheet's name and "KEY value" lines.
std::string Summary(const char* engine, const VekPrintCondition& sheet,
                    const std::vector<std::pair<std::string, std::string>>& lines) {
  char name[32] = "";
  VekPrn_GetText(&sheet, kVekPrnTextName, name, sizeof name);
  std::string text = std::string("ENGINE ") + engine + "\r\nSHEET " + name + "\r\n";
  for (const auto& [key, value] : lines)
    if (!value.empty()) text += key + " " + value + "\r\n";
  return text;
}

}  // namespace

int Engine_TxtPrn(const char* text_path, const char* param_path, std::string* why) {
  TxtPrnParams params;
  VekPrintCondition sheet;
  std::string text;
  if (!Engine_ReadTxtPrnParams(param_path, &params, why)) return kEngineBadInput;
  if (!Engine_ReadSheet(params.sheet_file.c_str(), kVekSheetText, &sheet, why)) return kEngineBadInput;
  if (!Engine_ReadFile(text_path, kTextLimit, &text, why)) return kEngineBadInput;
  return PrintOn(sheet, params.property_file, "TXTPRN", text, why, false);
}

int Engine_CshtPrn(const char* param_path, std::string* why) {
  CshtPrnParams params;
  VekPrintCondition sheet;
  if (!Engine_ReadCshtPrnParams(param_path, &params, why)) return kEngineBadInput;
  if (!Engine_ReadSheet(params.sheet_file.c_str(), params.sheet_id, &sheet, why)) return kEngineBadInput;
  std::string name;
  if (params.sheet_id == kVekSheetCalc) {
    std::vector<uint8_t> record(kK3sLongSize);
    if (!GetK3sHeadRec(params.data_file.c_str(), record.data()))
      return Bad(why, "not a calculation sheet: " + params.data_file);
    const char* field = reinterpret_cast<const char*>(record.data() + kK3sLongName);
    name.assign(field, K3s_FieldLength(field, 21));
  } else if (!Readable(params.data_file)) {
    return Bad(why, "cannot read " + params.data_file);
  }
  const std::string text = Summary("CSHTPRN", sheet,
                                   {{"PRINTFLG", params.to_printer ? "PRINTER" : "VIEW"},
                                    {"SHEETID", std::to_string(params.sheet_id)},
                                    {params.data_word, params.data_file},
                                    {"SHEETREC", params.sheet_file},
                                    {"PROPERTYFILE", params.property_file},
                                    {"NAME", name}});
  if (!params.to_printer) {
    // A sheet to be viewed is shown, not printed.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kEnginePrinted;
  }
  return PrintOn(sheet, params.property_file, "CSHTPRN", text, why, true);
}

int Engine_DrvVkFtf(const char* record_path, const char* property_path, std::string* why) {
  std::string bytes;
  if (!Engine_ReadFile(record_path, kVekSheetRecordSize, &bytes, why)) return kEngineBadInput;
  if (bytes.size() != kVekSheetRecordSize)
    return Bad(why, "not a sheet record (" + std::to_string(bytes.size()) + " bytes): " + record_path);
  VekSheetRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  if (VekSheet_Kind(&record) != kVekSheetFtf)
    return Bad(why, "sheet record of sheet kind " + std::to_string(VekSheet_Kind(&record)) + ", not 9: " +
                        record_path);
  char ftf[96] = "", sheet_name[40] = "";
  VekSheet_DrawingPath(&record, ftf, sizeof ftf);
  VekSheet_SheetName(&record, sheet_name, sizeof sheet_name);
  if (!ftf[0] || !Readable(ftf)) return Bad(why, std::string("cannot read the FTF file ") + ftf);
  FtfParam title{}, paper{};
  const std::string ppt = property_path ? property_path : "";
  const std::string text =
      Summary("DRVVKFTF", record.print,
              {{"RECORD", record_path},
               {"NAME", sheet_name},
               {"FTF", ftf},
               {"PPT", ppt},
               {"TITLE", Ftf_FindFirst(ftf, FTF_TITLE, &title) ? title.text : ""},
               {"PAPERSIZE", Ftf_FindFirst(ftf, FTF_PAPERSIZE, &paper) ? paper.text : ""}});
  return PrintOn(record.print, ppt, "DRVVKFTF", text, why, true);
}

int Engine_PrnQdml(const char* param_path, std::string* why) {
  PrnQdmlParams params;
  VekPrintCondition sheet;
  if (!Engine_ReadPrnQdmlParams(param_path, &params, why)) return kEngineBadInput;
  if (!Engine_ReadSheet(params.sheet_file.c_str(), kVekSheetDocument, &sheet, why)) return kEngineBadInput;
  if (!Readable(params.document)) return Bad(why, "cannot read the document " + params.document);
  // The converter goes with the document's extension; a TIFF document is
  // read without one.
  const char* expected = QdmlDoc_ConverterFor(params.document.c_str());
  if (params.converter.empty() ? !Kernel_EqualNoCase(Qdml_Extension(params.document.c_str()), ".TIF")
                               : !Kernel_EqualNoCase(params.converter, expected))
    return Bad(why, "DRVNAME " + (params.converter.empty() ? std::string("missing") : params.converter) +
                        " does not go with the document " + params.document);
  const std::string text = Summary("PRNQDML", sheet,
                                   {{"PSHEET", params.sheet_file},
                                    {"PROPERTY", params.property_file},
                                    {"DRVNAME", params.converter},
                                    {"QDMLNAME", params.document}});
  return PrintOn(sheet, params.property_file, "PRNQDML", text, why, true);
}

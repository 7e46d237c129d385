// The runs of the four engines: everything is read and checked before the
// printer is opened, so a bad parameter file or input prints nothing.
// TXTPRN prints its text, PRNQDML a document's own pages through a page job;
// the stand-in for the calculation-sheet engine prints one page that says
// what it was given. The FTF engines are in engine_ftf.cpp.
#include <cstring>
#include <string>
#include <vector>

#include <memory>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/programs.h"
#include "driver/plot/drv_variant.h"
#include "drawlib/whole_file.h"
#include "maker/imagefile/imagefile.h"
#include "maker/settings/settings.h"
#include "outside/engines/engines.h"
#include "outside/engines/pagejob/page_job.h"
#include "platform/kernel/files.h"
#include "spooler/qdml/qdml_conversion.h"
#include "spooler/state/vek_state.h"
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
  std::string text = "ENGINE " + std::string(engine) + "\r\nSHEET " + name + "\r\n";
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

namespace {

// The pages of a converter's document, from the conversion.
std::vector<PageJobPage> ConvertedPages(QdmlConversion* conversion) {
  std::vector<PageJobPage> pages;
  for (int i = 1;; ++i) {
    char path[kQdmlPathSize] = {};
    int w = 0, h = 0;
    if (!QdmlConv_GetPage(conversion, i, path, &w, &h)) break;
    PageJobPage page;
    page.image = path;
    page.width_mm = w;
    page.height_mm = h;
    int32_t px = 0, py = 0, bits = 0, xppm = 0, yppm = 0;
    if (GetImageFileInfo(path, &px, &py, &bits, &xppm, &yppm) == 0) page.pixels_x = px, page.pixels_y = py;
    pages.push_back(page);
  }
  return pages;
}

struct ConversionCloser {
  void operator()(QdmlConversion* c) const { QdmlConv_Close(c); }
};

int PrnQdml(const char* param_path, const VekDrvVariant& variant, std::string* why) {
  PrnQdmlParams params;
  VekPrintCondition sheet;
  if (!Engine_ReadPrnQdmlParams(param_path, &params, why)) return kEngineBadInput;
  if (!Engine_ReadSheet(params.sheet_file.c_str(), kVekSheetDocument, &sheet, why)) return kEngineBadInput;
  if (!Readable(params.document)) return Bad(why, "cannot read the document " + params.document);
  // A converter goes with the document's extension; without one the
  // document is an image file.
  std::unique_ptr<QdmlConversion, ConversionCloser> conversion;
  std::vector<PageJobPage> pages;
  if (!params.converter.empty()) {
    const char* expected = QdmlDoc_ConverterFor(params.document.c_str());
    if (!expected || !Kernel_EqualNoCase(params.converter, expected))
      return Bad(why, "DRVNAME " + params.converter + " does not go with the document " + params.document);
    int code = 0;
    conversion.reset(QdmlConv_Open(sheet.machine_id, params.converter.c_str(), params.document.c_str(), &code));
    if (!conversion) {
      *why = "the converter " + params.converter + " failed on " + params.document + " (" + std::to_string(code) + ")";
      return kEngineNotPrinted;
    }
    pages = ConvertedPages(conversion.get());
  } else {
    pages = PageJob_ImagePages(params.document.c_str());
    if (pages.empty()) return Bad(why, "DRVNAME missing and " + params.document + " is no image file");
  }
  pages = PageJob_Range(sheet, pages);
  if (pages.empty()) return Bad(why, "no page of " + params.document + " in the range asked for");
  return Engine_RunScript(sheet, params.property_file, variant, "PRNQDML", why,
                          [&](const char* script, const char* ppt, bool* stopped) {
                            return PageJob_WriteScript(script, sheet, ppt, pages, variant, stopped);
                          });
}

}  // namespace

int Engine_PrnQdml(const char* param_path, std::string* why) { return PrnQdml(param_path, kVekDrvVk, why); }
int Engine_PrnQdmlT(const char* param_path, std::string* why) { return PrnQdml(param_path, kVekDrvVkt, why); }

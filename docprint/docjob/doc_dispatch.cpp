// The engine of a document and the files it is handed.
#include <cstdio>
#include <string>
#include <vector>

#include "docprint/docjob/doc_job.h"
#include "docprint/docjob/doc_job_internal.h"
#include "drawlib/whole_file.h"
#include "platform/kernel/crt.h"
#include "spooler/printers/printer_select.h"
#include "toolframe/dos_files.h"

namespace {

// kNoEngine makes DocJob_Dispatch return 0 without writing any file.
enum Engine { kNoEngine, kPlotDriver, kDocumentEngine, kFtfEngine, kTextEngine };

Engine engineOf(const char* document, const VekSheetRecord& record) {
  // Output code 1 is checked before the extension, so even a .TXT with code 1 goes to the plot
  // driver. FTF and TXT win over code 12.
  if (record.print.output_code == 1) return kPlotDriver;
  const std::string ext = DocJob_Extension(document);
  if (ext == ".FTF") return kFtfEngine;
  if (ext == ".TXT") return kTextEngine;
  // Kind 12: the office and page documents by their converter, and every
  // image file the image library reads.
  if (record.print.output_code == 12) return kDocumentEngine;
  return kNoEngine;
}

// Engine files are text-mode files (CR LF), as the engines were written
// to read them.
bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
  // "w" opens in text mode; each line carries its own "\n".
  FILE* f = crt_fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = true;
  // &= keeps writing after a failure but remembers it. fclose is checked too, since buffered write
  // errors can surface only there.
  for (const std::string& line : lines) ok &= std::fputs(line.c_str(), f) >= 0;
  ok &= std::fclose(f) == 0;
  return ok;
}

bool writeBytes(const std::string& path, const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  // Raw bytes, with no text-mode translation, unlike writeLines.
  return WholeFile_Write(path, std::vector<unsigned char>(p, p + size));
}

// The printer property file: the DEVMODE from the dialog, or the property
// file the caller stands in with.
bool propertyFile(const DocJobVariant& v, const DEVMODEA* devmode, const char* given, std::string* out) {
  // A property file given by the caller wins: the DEVMODE is ignored and no temporary file is
  // made.
  if (given) {
    *out = given;
    return true;
  }
  if (!devmode || !DocJob_TempName(v, ".PPT", out)) return false;
  return VekPrn_SaveDevMode(out->c_str(), devmode) != 0;
}

bool printSheetFile(const DocJobVariant& v, const VekSheetRecord& record, std::string* out) {
  // Only the print part of the record is written. The FTF engine below gets the whole record
  // instead.
  return DocJob_TempName(v, ".PS", out) && writeBytes(*out, &record.print, sizeof record.print);
}

}  // namespace

int DocJob_Dispatch(const DocJobVariant& v, const char* document, VekSheetRecord* record, const DEVMODEA* devmode,
                    const char* property_file, long long* engine_exit) {
  // Zeroed first so that every early return leaves 0 in *engine_exit.
  if (engine_exit) *engine_exit = 0;
  // A stopped job counts as done: 1, with no engine started.
  if (DocJob_Stopped(v)) return 1;
  const Engine engine = engineOf(document, *record);
  if (engine == kNoEngine) return 0;
  std::string ppt, sheet, param;
  const char* program = nullptr;
  std::vector<std::string> args;
  switch (engine) {
    case kPlotDriver: {
      std::string script;
      if (!printSheetFile(v, *record, &sheet) || !propertyFile(v, devmode, property_file, &ppt)) return 0;
      // The plot driver writes the page script itself: only its name is taken.
      if (!DocJob_TempName(v, ".PMP", &script)) return 0;
      VekDos_RemoveFile(script.c_str());
      if (!DocJob_TempName(v, ".PRM", &param)) return 0;
      // The driver's parameter file: a count, then the bracketed script, property, document and
      // sheet paths, in this order.
      if (!writeLines(param, {"ALLCOUNT = 1\n", "DESTINATION = [" + script + "]\n", "PPTFILE = [" + ppt + "]\n",
                              std::string("DRAFTFILE = [") + document + "]\n", "SHEETFILE = [" + sheet + "]\n"}))
        return 0;
      program = v.plot_driver;
      args = {param};
      break;
    }
    case kDocumentEngine: {
      if (!printSheetFile(v, *record, &sheet) || !propertyFile(v, devmode, property_file, &ppt)) return 0;
      if (!DocJob_TempName(v, ".PRM", &param)) return 0;
      std::vector<std::string> lines = {"PSHEET " + sheet + "\n", "PROPERTY " + ppt + "\n"};
      // The DRVNAME line is written only when DocJob_ConverterOf names a converter for the
      // document.
      if (const char* converter = DocJob_ConverterOf(document)) lines.push_back(std::string("DRVNAME ") + converter + "\n");
      lines.push_back(std::string("QDMLNAME ") + document + "\n");
      if (!writeLines(param, lines)) return 0;
      program = v.document_engine;
      args = {param};
      break;
    }
    case kFtfEngine: {
      std::string record_file;
      // The FTF engine gets no parameter file. It takes the whole record file and the property
      // file as two arguments.
      if (!DocJob_TempName(v, ".PS", &record_file) || !writeBytes(record_file, record, sizeof *record)) return 0;
      if (!propertyFile(v, devmode, property_file, &ppt)) return 0;
      program = v.ftf_engine;
      args = {record_file, ppt};
      break;
    }
    case kTextEngine: {
      if (!printSheetFile(v, *record, &sheet) || !propertyFile(v, devmode, property_file, &ppt)) return 0;
      if (!DocJob_TempName(v, ".PRM", &param)) return 0;
      if (!writeLines(param, {"OUTPUT_ID PRINTER\n", "SHEETFILE " + sheet + "\n", "PROPERTYFILE " + ppt + "\n",
                              "TERMINATE\n"}))
        return 0;
      program = v.text_engine;
      // The text engine takes the document itself first and its parameter file second.
      args = {document, param};
      break;
    }
    case kNoEngine:
      return 0;
  }
  // Whatever DocJob_Spawn gives is stored in *engine_exit even when the start failed. The return
  // is 1 only when DocJob_SpawnStarted accepts it.
  const long long result = DocJob_Spawn(program, args);
  if (engine_exit) *engine_exit = result;
  return DocJob_SpawnStarted(result) ? 1 : 0;
}

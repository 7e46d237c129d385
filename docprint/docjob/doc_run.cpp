// One document, one job: convert, fill the record, apply the choices and
// run the engine.
#include <cstring>
#include <memory>
#include <string>

#include "docprint/docjob/doc_job.h"
#include "docprint/docjob/doc_job_internal.h"
#include "toolframe/dos_files.h"

int DocJob_RunVariant(const DocJobVariant& v, const char* document, const char* title, const DEVMODEA* devmode,
                      const char* property_file, const PrintChoice* choice, long long* engine_exit) {
  if (engine_exit) *engine_exit = 0;
  auto record = std::make_unique<VekSheetRecord>();
  // The record is zeroed so fields FillRecord leaves alone, such as the extents of non-drawings,
  // start at 0.
  std::memset(record.get(), 0, sizeof *record);
  std::string path;
  switch (DocJob_Convert(v, document, &path)) {
    case kDocJobFailed:
      return 0;  // its box has been shown
    case kDocJobAsItIs:
      // DocJob_Convert leaves path empty here, so the document's own path is taken.
      path = document;
      break;
    case kDocJobConverted:
      break;
  }
  if (DocJob_Stopped(v)) return 1;
  // A variant's fixed page title replaces the caller's title.
  const char* page_title = v.page_title ? v.page_title : title;
  if (!DocJob_FillRecord(v, &path, page_title, record.get())) {
    DocJob_Error(v, kDocJobNoRecordText);
    return 0;
  }
  // A drawing taking its pens from the drawing gets a PPP file beside it; bit 1 of file_flags is
  // set only when both the name change and the conversion return 0.
  if (record->print.output_code == 1 && record->print.pens_from_drawing == 1) {
    char ppp[MAX_PATH] = {};
    if (VekDos_ChangeExt(path.c_str(), ".PPP", ppp, sizeof ppp) == 0 &&
        DocJob_PdbToPpp(v, path.c_str(), ppp, v.session_id) == 0)
      record->print.file_flags |= 1;
  }
  // Without a DEVMODE the operator's choices are not applied, even when a choice block is given.
  if (devmode) DocJob_ApplyDialog(v, devmode, record.get(), choice);
  if (!DocJob_Dispatch(v, path.c_str(), record.get(), devmode, property_file, engine_exit)) {
    DocJob_Error(v, kDocJobNoDriverText);
    return 0;
  }
  return 1;
}

int DocJob_Run(const char* document, const char* title, const DEVMODEA* devmode, const PrintChoice* choice,
               long long* engine_exit) {
  return DocJob_RunVariant(kDocJobFrontEnd, document, title, devmode, nullptr, choice, engine_exit);
}

// The document job engine: one document becomes one print job without a
// spooler. It converts CAD documents and metafiles into drawing databases,
// builds the sheet record with the session machine's print sheet, applies
// the operator's choices, writes the engine's files into the work folder and
// runs the engine, waiting for it.
//
// The front end and the PDF maker run the same engine; a variant carries
// their differences. Every step first reads the session's stop flag and,
// when it is set, does nothing and reports success, so a cancelled job runs
// out quietly.
#pragma once

#include <string>

#include "docprint/docjob/doc_kinds.h"
#include "platform/print/devmode.h"
#include "toolframe/printsheet/sheet_record.h"

struct DocJobVariant {
  long session_id;
  const char* work_folder;   // in the temporary folder of machine 0
  const char* caption;       // of every box
  const char* page_title;    // the title of every page, or null for the caller's
  const char* refusal;       // a document of no printable kind
  int metafile_level;        // level a metafile's drawing is brought to, or -1
  bool sfc_defaults_optional;  // missing SFC/P21 defaults still count as converted
  bool transfer_conditions;    // take a raster device's condition over (else as it is)
  const char* plot_driver;
  const char* document_engine;
  const char* ftf_engine;
  const char* text_engine;
};
extern const DocJobVariant kDocJobFrontEnd;
extern const DocJobVariant kDocJobPdfMaker;

// The work folder (created on demand) into out (MAX_PATH bytes): 1, or 0.
int DocJob_WorkDir(const DocJobVariant& v, char* out);
// A fresh unique name with the extension in the work folder (the file is
// left in place, empty, so the name stays taken): 1, or 0.
int DocJob_TempName(const DocJobVariant& v, const char* extension, std::string* out);
// 1 when the session's stop flag is set.
bool DocJob_Stopped(const DocJobVariant& v);

// The front end's job: 1 when the engine was started and ended, 0 after an
// error box. *engine_exit (when given) receives the engine's exit code, 0
// when no engine ran (a stop before it, or no job).
int DocJob_Run(const char* document, const char* title, const DEVMODEA* devmode, const PrintChoice* choice,
               long long* engine_exit = nullptr);
// The engine with a variant and the property file standing in for the
// DEVMODE (the PDF maker's PDF property file); devmode null then.
int DocJob_RunVariant(const DocJobVariant& v, const char* document, const char* title, const DEVMODEA* devmode,
                      const char* property_file, const PrintChoice* choice, long long* engine_exit = nullptr);

// Results of DocJob_Convert.
enum DocJobConvert {
  kDocJobAsItIs = 0,     // print the document itself
  kDocJobConverted = 1,  // print *converted
  kDocJobFailed = -1,    // a box has been shown; the job ends
};
DocJobConvert DocJob_Convert(const DocJobVariant& v, const char* document, std::string* converted);

// Fills the record for the document (its path may change: a path that does
// not fit record offset 0 is printed through a copy in the work folder). 1,
// or 0 when the job cannot go on.
int DocJob_FillRecord(const DocJobVariant& v, std::string* document, const char* title, VekSheetRecord* record);
// The operator's choices into the record. 1.
int DocJob_ApplyDialog(const DocJobVariant& v, const DEVMODEA* devmode, VekSheetRecord* record,
                       const PrintChoice* choice);
// Writes the engine's files and runs it: 1 when the engine was started.
// *engine_exit (when given) receives its exit code (0 when none ran).
int DocJob_Dispatch(const DocJobVariant& v, const char* document, VekSheetRecord* record, const DEVMODEA* devmode,
                    const char* property_file, long long* engine_exit = nullptr);

// Copies the drawing to a fresh name, runs VEKDBMK into another with the
// level and copies the result back: 1, or 0 when a step failed.
int DocJob_LevelConvert(const char* drawing, int level);
// Converts the drawing's main and pasted images the plot driver cannot read
// into BMP files: 1, or 0 after its box.
int DocJob_ConvertImages(const DocJobVariant& v, const char* drawing);
// The pen property file of a drawing; VekDb32_Pdb2Ppp's result, a failure
// shown with its code.
int DocJob_PdbToPpp(const DocJobVariant& v, const char* drawing, const char* ppp, long machine_id);

// An engine start: failed when the spawn result is -1 or the engine was
// killed by a signal (0xC0000000 + signal); any other exit code counts as
// started.
bool DocJob_SpawnStarted(long long spawn_result);

// Shows an error box of the variant (system-modal) and traces it.
void DocJob_Error(const DocJobVariant& v, const char* text);

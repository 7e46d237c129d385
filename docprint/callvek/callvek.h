// The document print front end: another program starts it with a document,
// the operator chooses the printer, copies, page range and scaling in the
// print setup dialog (remembered for the next run), and the document job
// engine prints it while a small progress window offers to stop.
#pragma once

#include "docprint/docjob/doc_kinds.h"
#include "platform/print/devmode.h"
#include "platform/user/user_types.h"

constexpr long kCallVekSession = 12001;
inline constexpr const char* kCallVekKey = "SOFTWARE\\QUZ\\CALLVEK";
constexpr int kCallVekProgressDialog = 100;

// What the setup hook reads and fills (the dialog's custom data).
struct CallVekHookData {
  PrintChoice* block;
  const char* title;
  WORD copies;
  char printer[256];
};

// The print dialog: 1 when the operator confirmed (*devmode then a new
// malloc'd block the caller frees, the block filled), 0 when cancelled.
int CallVek_PrintDialog(HWND parent, const char* caption, DEVMODEA** devmode, PrintChoice* block);
// The setup form's hook (template 1539).
UINT_PTR CallVek_SetupHook(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Prints one document: 1 when the job was started and ended (or the
// operator stopped it), 0 when the print dialog was cancelled, -1 when the
// document cannot be read or printed, its job failed or its print engine
// ended with a failure (said in a box and on standard error).
int CallVek_PrintDocument(const char* document, const char* title, const char* parent_title);
// The program: exit 10 without a document, 1 when the document was not
// printed (PrintDocument's -1), else 0 (2 for an unknown option).
int CallVek_Main(int argc, char** argv);
// Registers the modules the engine loads by name and the progress dialog.
void CallVek_RegisterModules();

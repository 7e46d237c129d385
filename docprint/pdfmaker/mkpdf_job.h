// The PDF maker library's pieces below its exports: its module with the
// dialogs and icon, the job-options dialog and the progress dialog.
#pragma once

#include <string>

#include "docprint/pdfmaker/include/mkpdf.h"
#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

constexpr const char* kMkPdfModuleName = "Q2SMPDFT.DLL";
constexpr int kMkPdfProgressDialog = 100;
constexpr int kMkPdfOptionsDialog = 200;
constexpr int kMkPdfIcon = 1000;
constexpr int kMkPdfOptionsCombo = 201;
constexpr int kMkPdfOptionsEdit = 202;
constexpr int kMkPdfProgressText = 101;
constexpr const char* kMkPdfProgressCaption = "ＰＤＦ作成...";
constexpr const char* kMkPdfProgressClass = "MkPDFProgress";

// Adds the module "Q2SMPDFT.DLL" with dialogs 100 and 200, icon 1000 and the
// progress dialog's window class; again later it does nothing. Its handle.
HMODULE MkPdf_Register();

// The window that owns dialog 200 (MKPDF_Init's first argument).
void MkPdf_SetParentWindow(MKPDF_WINDOW parent);

// Dialog 200: the operator picks a job-options file of Distiller's Settings
// folder. True with its full path, false when cancelled.
bool MkPdf_ChooseJobOptions(std::string* path);

// The progress dialog while it is up, else 0.
HWND MkPdf_ProgressWindow();

// Dialog 100 while the pages run: shown on its own thread from construction
// (when `show`) until destruction. Its button 2 sets the stop flag of 12003.
class MkPdfProgress {
 public:
  explicit MkPdfProgress(bool show);
  ~MkPdfProgress();
  MkPdfProgress(const MkPdfProgress&) = delete;
  MkPdfProgress& operator=(const MkPdfProgress&) = delete;

 private:
  HANDLE thread_ = 0;
};

// The library's unload (at the process's exit, or when the host unloads the
// object): a job still open ends as an abandon, which gives back the job
// mutex and removes the work folder.
void MkPdf_Unload();

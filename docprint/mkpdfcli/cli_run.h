// The PDF maker client's run: the parameter file checked, the pages of each
// document counted for running page numbers, then one job of the PDF maker
// library. The library's functions come in as pointers, so the program
// hands over the shared object's and a test its own recorder.
#pragma once

#include <cstdint>

#include "docprint/pdfmaker/include/mkpdf.h"

struct MkPdfCliApi {
  int32_t (*init)(MKPDF_WINDOW, const char*, const char*);
  int32_t (*page_no_set)(int32_t, int32_t);
  int32_t (*page2)(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
  int32_t (*fini)(int32_t, int32_t);
};

enum : int {
  kMkPdfCliDone = 0,
  kMkPdfCliNoArgument = 100,
  kMkPdfCliRefused = 101,  // the parameter or property file, or MKPDF_Init
  // A document the PDF maker refused, or a job that left no new PDF (a
  // full disk): a caller that took 0 would hand on a PDF that is not there.
  kMkPdfCliNoPdf = 102,
};

// The log copy of the parameter file: "MakePDF.LOG" in the temporary folder.
constexpr const char* kMkPdfCliLogName = "MakePDF.LOG";

// The whole run on the parameter file (null: none given); the exit code.
// Failures show an error box captioned "ＰＤＦ作成" (but for an empty list).
int MkPdfCli_Run(const char* param_path, const MkPdfCliApi& api);

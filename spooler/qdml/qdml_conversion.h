// The conversion of one document into page images: the converter chosen by
// the caller writes metafiles and page information files into the
// machine's document metafile folder; image documents are measured and cut
// into pages by the image library, a page's bitmap made only when asked for.
// A conversion holds "QDMLMETA:<mid>", so a machine converts one document
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kernel/win_types.h"

constexpr size_t kQdmlPathSize = 260;

// Failure codes of QdmlConv_Open besides the converter's own exit code.
enum : int {
  kQdmlNoInput = -10000,          // converter program or document missing
  kQdmlNoConversion = -10001,
  kQdmlNoMetaDir = -10002,
  kQdmlNoPrmFile = -10003,
  kQdmlMachineBusy = -20000,      // another conversion of the machine is open
  kQdmlAcrobatTooOld = 999,
  kQdmlNoEmfPrinterEntry = 998,
  kQdmlEmfPrinterMissing = 997,
};

#pragma pack(push, 1)
struct QdmlPage {
  char path[kQdmlPathSize];  // page image
  int32_t width;             // whole mm
  int32_t height;
};
#pragma pack(pop)
static_assert(sizeof(QdmlPage) == 268);

struct QdmlConversion {
  int32_t machine_id = 0;
  char converter[kQdmlPathSize] = {};
  char document[kQdmlPathSize] = {};
  HANDLE folder_mutex = 0;
  std::vector<QdmlPage> pages;
  // Image documents: the library's page count, and the document page each
  // listed page cuts out (a page too small to print is left out).
  int32_t image_page_count = 0;
  std::vector<int32_t> image_pages;
};

// The converter run and the version check start their programs through this
// when set (tests script the codes): the program as the caller names it and
// its one argument; the answer stands for the run's code (the converter's
// exit code or a start failure, ACROVER's exit code).
using QdmlRunHook = int (*)(const char* program, const char* argument);
void QdmlConv_SetRunHook(QdmlRunHook hook);

// Null on failure with the code in *out_code (0 on success).
QdmlConversion* QdmlConv_Open(int machine_id, const char* converter, const char* document, int* out_code);
// Page `index` (from 1): its image (made now for image documents), size in
// mm. 1, or 0 with empty outputs when there is no such page or its image
// cannot be made.
int QdmlConv_GetPage(QdmlConversion* conversion, int index, char* out_path, int* out_width, int* out_height);
// Deletes the metafile folder, releases the folder mutex and frees.
void QdmlConv_Close(QdmlConversion* conversion);
// Writes QDML.PRM and runs the converter; the run's code.
int QdmlConv_WritePrm(QdmlConversion* conversion);
// Runs the converter on the parameter file and waits: its exit code, or
// -9446/-9447 when it cannot be started.
int QdmlConv_RunConverter(int machine_id, const char* converter, const char* prm_path);
// ACROVER's exit code (-3, 0, 3 or 4), or 0 after telling the operator
// that the check failed.
int QdmlConv_AcrobatVersion();

// Path builders: 1 when the machine's metafile folder is known, else 0.
int QdmlConv_InfPath(int machine_id, int page, char* out);
int QdmlConv_EmfPath(int machine_id, int page, int sub_page, char* out);
// The first existing "%03d%05d.*" file, else the ".BMP" name.
int QdmlConv_PageImagePath(int machine_id, int page, int sub_page, char* out);
// 1 when the metafile or, failing that, another page image of the stem
// exists (its path in out), else 0.
int QdmlConv_PagePath(const QdmlConversion* conversion, int page, int sub_page, char* out);
// Deletes the machine's metafile folder with what it holds and makes it
// anew, empty. 1, or 0 when the folder is not known.
int QdmlConv_ClearMetaDir(int machine_id);

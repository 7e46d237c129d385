// The PDF maker client's parameter file: "KEY=value" lines, then "FILES"
// and one document path a line, and the checks its values must pass.
#pragma once

#include <string>
#include <vector>

// Paths passed on to the library: it refuses longer ones.
constexpr size_t kMkPdfCliPathMax = 260;
// Longer lines are no lines of a parameter file.
constexpr size_t kMkPdfCliLineMax = 4000;

struct MkPdfCliParams {
  int paper_size_id = -1;   // PAPERSIZEID: 1 free, 2 A series, 3 B series
  int paper_size_no = -1;   // PAPERSIZENO: 0..6
  int paper_dir = -1;       // PAPERDIR: 1 portrait, 2 landscape
  int center_id = 1;        // CENTERID
  double paper_height = 0;  // PAPERHIGHT (mm)
  double paper_width = 0;   // PAPERWIDTH (mm)
  std::string ppt_file;     // PPTFILE
  int scale_id = -3;        // SCALEID
  int margin = 10;          // YOHAKU (mm)
  int page_num = 0;         // PAGENUM
  int page_no_start = 1;    // PAGENOSTT
  int page_no_ud = 2;       // PAGENO_UD
  int page_no_lcr = 2;      // PAGENO_LCR
  std::vector<std::string> files;
  // A line longer than kMkPdfCliLineMax, or a document path longer than
  // kMkPdfCliPathMax: the file is refused.
  bool oversized = false;
};

// Reads the file's bytes: "//" starts a comment, blank lines are skipped,
// a line splits at "=" into a trimmed key (without case) and value; unknown
// keys are ignored and a later line wins. After "FILES" every non-empty line
// is a document path.
MkPdfCliParams MkPdfCli_ParseParams(const std::string& bytes);

// The values' checks in their order; false at the first that fails (and
// for an oversized file).
bool MkPdfCli_CheckParams(const MkPdfCliParams& params);

// The paper's width and height (mm), each rounded half away from zero: a
// free size as given, a series paper from the standard table.
void MkPdfCli_PaperSize(const MkPdfCliParams& params, int* width, int* height);

// The PDF property file's two paths (the PDF, the job options; each field
// of 260 bytes ends at its last byte whatever it holds). False when the file
// cannot be read.
bool MkPdfCli_ReadPropertyFile(const char* path, std::string* pdf, std::string* job_options);

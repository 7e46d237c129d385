// The clean-up of the suite root's temporary folders: each machine's
// temporary folder with its book, document-conversion, CALLVEK and MAKEPDF
// folders, and the system temporary folder. A folder a running program may
// be using is kept; the spool folders (reservation lists) are never among
// them. Then the print folders (each file printer's and print\unsent) lose
// the temporary files of documents whose writers were killed; a document
// being written stays (platform/print/held_temp.h).
#pragma once

#include <string>
#include <vector>

struct VekCleanFolder {
  std::string path;     // Windows text (CP932)
  bool kept = false;
  std::string why;      // why it was kept (UTF-8)
  std::string why_words;  // the same in Japanese (UTF-8)
  int removed = 0;      // entries deleted
  int failed = 0;       // entries that could not be deleted
  bool unfinished_only = false;  // a print folder: only abandoned temporary files go
};

// Whether the spooler of a machine runs: its job pipe "\PIPE\VEK\APM<mid>"
// answers a probe (or is busy), rather than not existing.
bool VekClean_SpoolerRuns(int mid);
// The document front end runs (its mapping "CALLVEK" exists).
bool VekClean_FrontEndRuns();
// The PDF maker runs (its mutex "VekMakePDF_Q2SMKPDF" is held).
bool VekClean_PdfMakerRuns();

// Cleans every folder, in order; empty when there is no suite root.
std::vector<VekCleanFolder> VekClean_Run();
// "cleaned <path> (<n> removed)", "kept <path>: <why>" or, for a print
// folder, "cleaned <path> of unfinished documents (<n> removed)" (UTF-8).
std::string VekClean_Line(const VekCleanFolder& folder);
// The same line in Japanese, for the operator's box: "<path> を掃除しました
// (<n> 個削除)", "<path> は残しました: <why>", "<path> の書きかけの文書を掃除
// しました (<n> 個削除)" (UTF-8).
std::string VekClean_LineWords(const VekCleanFolder& folder);

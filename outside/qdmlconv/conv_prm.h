// The converters' common ground: the parameter file the spooler writes
// (QDML.PRM), the pages they leave in its metafile folder and their exit
// codes.
#pragma once

#include <string>

// Exit codes of every converter.
enum : int {
  kConvDone = 0,
  kConvBadPrm = 1,       // the parameter file is missing or lacks a line
  kConvBadDocument = 2,  // the document cannot be read (or converted)
  kConvNotWritten = 3,   // a page could not be written
  kConvNoOffice = 7,     // OLECONV: no office program
  kConvPdfFailed = -1,   // PDFCONV: poppler cannot open or render it
};

// What a converter takes from the parameter file QDML.PRM (PRTNAME and
// DRIVER are unused: nothing prints through a printer here).
struct QdmlPrmFile {
  std::string document;     // suite path, as the spooler wrote it
  std::string folder;       // suite path of the metafile folder
  bool monochrome = false;
};

// Reads "QDML" (the rest of the line), "METAINF", "METAFILE" (their folder
// is the output) and "MONOCHROME"; other lines are skipped. false when the
// file cannot be read or the document or the folder is missing, with the
// reason in words (UTF-8) in *why when given.
bool Conv_ReadParams(const char* prm_path, QdmlPrmFile* out, std::string* why = nullptr);

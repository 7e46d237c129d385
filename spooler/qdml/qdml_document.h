// A document being printed page by page: each page becomes a blank drawing
// of the page's size with the page image pasted over it, which then goes
// the ordinary drawing road. The page drawings live until the close.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spooler/qdml/qdml_conversion.h"

struct QdmlDocument {
  QdmlConversion* conversion = nullptr;
  int32_t machine_id = 0;
  char converter[kQdmlPathSize] = {};
  char document[kQdmlPathSize] = {};
  std::vector<std::string> drawings;  // every page drawing made so far
  int32_t next_page = 1;
};

// The converter program for the document's extension (compared without
// regard to case): "DRVQDML1.EXE", "DRVQDML2.EXE", "OLECONV.EXE",
// "PDFCONV.EXE", or "" for any other.
const char* QdmlDoc_ConverterFor(const char* document);
// Null when the conversion failed; the operator has then been told why.
QdmlDocument* QdmlDoc_Open(int machine_id, const char* document);
// The drawing of page `page` (below 1: the next page, which then advances)
// into out_path (260 bytes), `width` x `height` mm (below 1: the page's own
// size), made with `flag` (the frame's layer, as VekDb_MakeBlankDraft).
// 1 made; 0 not (no such page: the document's pages have ended).
int QdmlDoc_MakePageDrawing(QdmlDocument* document, int page, int width, int height, char* out_path, int flag);
// Deletes the page drawings, closes the conversion and frees.
void QdmlDoc_Close(QdmlDocument* document);

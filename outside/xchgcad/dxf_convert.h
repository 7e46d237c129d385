// The DXF converter: a DXF image into a drawing database held in memory,
// with the exit code and the messages the converter programs give.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"

// Exit codes of xchgcad, xchgstd, tuf2drw and vekdxf.
enum DxfExit {
  kDxfDone = 0,
  kDxfUsage = 1,        // command line or environment
  kDxfUnreadable = 2,   // input not readable
  kDxfMalformed = 3,    // not DXF or malformed
  kDxfUnwritable = 4,   // output not writable
  kDxfForeign = 5,      // DWG, TUF
  kDxfLimit = 6,        // a limit exceeded
  kDxfNothing = 7,      // nothing to draw / no such entry
  kDxfWrongSize = 8,    // an entry of the wrong size
};

struct DxfConvertOptions {
  // Paper: none, or width x height in mm (already oriented when `orient` is 0).
  bool has_paper = false;
  double paper_w = 0, paper_h = 0;
  int orient = 0;                // 0 as the extents lie, 1 portrait, 2 landscape
  // Where the paper's lower-left corner lies in the drawing's own coordinates
  // (a layout's limits); without it the extents are centred on the paper.
  bool has_origin = false;
  double origin_x = 0, origin_y = 0;
  bool has_scale = false;
  double scale = 1;
  bool survey = false;           // x northing, y easting: exchanged
  std::string layout;            // paper-space layout by name (CP932 / file bytes)
  bool all_layers = false;
  std::string codepage;          // "ANSI_nnn" overriding the file's
  int64_t max_elements = 5000000;
  // Told the stage ("converting entities", "writing elements"), how far and
  // of how many, every few thousand entities or elements; a null stage when
  // the work is over and messages follow. May be empty.
  std::function<void(const char* stage, uint64_t done, uint64_t total)> progress;
};

struct DxfReport {
  std::vector<std::string> warnings;   // UTF-8, one line each
  std::string error;                   // UTF-8, without the program's name
  std::string summary;                 // UTF-8 summary line on success
  int64_t entities_read = 0;
  int64_t elements_written = 0;
  size_t replaced_chars = 0;
};

// Converts the DXF bytes. `source` names the file in messages (UTF-8).
// Returns a DxfExit code; the drawing is complete only on kDxfDone.
int Dxf_Convert(const std::string& bytes, const std::string& source, const DxfConvertOptions& options,
                DrawDbDrawing* out, DxfReport* report);

// `vekdxf --info`: what the file holds, as UTF-8 lines. Returns a DxfExit code.
int Dxf_Info(const std::string& bytes, const std::string& source, const std::string& codepage, std::string* text,
             DxfReport* report);

// Printer DCs that write PDF or PostScript pages through cairo. The print
// layer makes them from its printers and DEVMODEs; this layer only knows
// the sheet, the resolution and where the output goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_doc.h"
#include "platform/gdi/gdi_ext.h"

namespace gdi {

struct VectorTarget {
  enum class Format { Pdf, PostScript };
  Format format = Format::Pdf;
  double paperWidthMm = 210;   // the sheet
  double paperHeightMm = 297;
  int dpiX = 600;              // device pixels per inch
  int dpiY = 600;
  // The printable area: margins from the sheet's edges (PHYSICALOFFSETX/Y
  // are the left and top ones).
  double marginLeftMm = 0, marginTopMm = 0, marginRightMm = 0, marginBottomMm = 0;
  // Output: a native file path, or else the stream (false from it fails the job).
  std::string path;
  std::function<bool(const unsigned char* data, size_t size)> stream;

  // The print layer's hooks around each cairo document ("part"); all optional.
  // start: called as a part opens (part 0 at StartDoc, then one per split)
  // with the DOCINFOA given to StartDoc (may be null); it may set the output
  // (path, stream, format) of `out`, which this part writes. False refuses:
  // StartDoc (or the StartPage that split) fails.
  std::function<bool(const DOCINFOA* doc, int part, VectorTarget& out)> start;
  // end: called once the part's cairo document is finished and its file
  // closed; false fails EndDoc (or the splitting StartPage).
  std::function<bool(int part)> end;
  // endDoc: called by EndDoc once the last part has ended (after its end
  // hook), so parts held back until the document is whole can go now;
  // false fails EndDoc (and the abort hook follows).
  std::function<bool()> endDoc;
  // abort: the document was abandoned (AbortDoc, a failure, DeleteDC inside
  // a document); nothing of the current part is kept.
  std::function<void()> abort;
  // A page whose sheet differs from the part's (after ResetDC to another
  // paper) closes the part and opens a new one: a queue that takes one paper
  // per job gets one job per run of equal paper.
  bool splitOnPaperChange = false;
  // cairo keeps a page's every operation until the page ends. A PDF page
  // hands its recording over as a sub-page each time it holds this many
  // operations, and the sub-pages are joined into the one page when the
  // part ends: memory follows this count, not the page (0 records pages
  // whole). PostScript pages are always recorded whole.
  int pdfOpsPerFlush = 10000;
};

// A printer DC: device units are the page's pixels at the target
// resolution, (0, 0) the printable area's top-left corner. 0 for a target
// without output (neither path, stream nor start hook), a sheet below
// 1 mm or beyond 10 m, a resolution outside 1..10000 dpi or margins that
// leave no printable area.
HDC CreateVectorDC(const VectorTarget& target);

// What GetDeviceCaps answers on a vector DC of the target, for DCs that
// only inform about such a page. The target is taken as it is: one that
// CreateVectorDC refuses gives what the arithmetic gives.
DeviceInfo VectorDeviceInfo(const VectorTarget& target);

// ResetDC for vector DCs: the next page takes this sheet, resolution and
// margins (the output stays the one of the DC). Refused inside a page.
// The hooks and splitOnPaperChange of the DC stay those it was made with.
bool ResetVectorDC(HDC hdc, const VectorTarget& target);

// What the DC could not draw exactly. cairo has no raster operations
// beyond copy, multiply and lighten, so other ROP2/ROP3 codes draw as a
// copy; a caller that cares takes another road (regions) for such devices.
struct VectorDcReport {
  uint64_t inexact = 0;        // drawing calls drawn as copies
  uint64_t rop2[17] = {};      // per ROP2 code (1..16)
  uint64_t rop3[256] = {};     // per ROP3 byte
  int pagesDone = 0;           // pages ended in the current or last document
  int parts = 0;               // cairo documents opened in it (splits + 1)
  int cairoStatus = 0;         // the surface's last error (cairo_status_t), 0 = none
};
bool GetVectorDcReport(HDC hdc, VectorDcReport* out);

}  // namespace gdi

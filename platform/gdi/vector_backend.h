// The cairo backend behind vector DCs (internal to the layer): device
// space is the printable area in pixels at the target resolution; each
// page of the document is one cairo PDF/PostScript page.
//
// Memory of a long page. cairo's PDF and PostScript surfaces record every
// operation of a page and lay the page out only when it is shown (they
// must know the whole page to decide what needs a raster fallback), about
// 1 KB per figure: a page of 500,000 figures took 860 MB. For PDF the
// backend shows the page every `pdfOpsPerFlush` operations, so cairo lays
// out and frees a sub-page at a time (cairo_show_page keeps the context's
// transform and clip; the clip is set again all the same). cairo's output
// then goes to an unnamed spool file, not to the target: when the part
// ends, a part without split pages is copied to the target as it is, and
// one with them is rewritten by JoinPdfSubPages (libqpdf), which puts each
// page's sub-pages back on one page as form XObjects drawn in order, with
// no transparency group of their own so they draw straight onto the page:
// same pages, sizes and looks, text still text (a raster fallback would
// see only its own sub-page, but the operators drawn here, over, multiply
// and lighten, are all written as they are). Chosen over a page content
// writer of our own, which would have to redo cairo's fonts, patterns and
// images. PostScript has no such sound join: each of cairo's PostScript
// pages brings its own page setup, bounding box, save and restore and
// showpage, and a join would have to rewrite cairo's DSC output; its pages
// are still recorded whole and need memory by their size.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/backend.h"
#include "platform/gdi/vector_dc.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace gdi {

// Sheet and printable area in device pixels.
struct VectorGeometry {
  int physicalWidth = 0, physicalHeight = 0;
  int offsetX = 0, offsetY = 0;
  int width = 0, height = 0;
  int dpiX = 600, dpiY = 600;
  double pointsW = 0, pointsH = 0;  // the page in PostScript points
};
// False when the target is out of range.
bool ComputeVectorGeometry(const VectorTarget& t, VectorGeometry& g);
// The same arithmetic without the range checks.
VectorGeometry VectorPixels(const VectorTarget& t);

class VectorBackend : public Backend {
 public:
  explicit VectorBackend(const VectorTarget& target, const VectorGeometry& geometry);
  ~VectorBackend() override;

  int Width() const override { return geo_.width; }
  int Height() const override { return geo_.height; }
  void FillRegion(const Region& rgn, const Paint& paint, int rop2) override;
  void FillPolygons(const std::vector<std::vector<PointD>>& polys, int fillMode, const Paint& paint, int rop2,
                    const Region& clip) override;
  void StrokeCosmeticLines(const std::vector<std::vector<PointD>>& lines, const CosmeticPen& pen, int rop2,
                           const Region& clip) override;
  void StrokeCosmetic(const std::vector<PointD>& pts, const CosmeticPen& pen, int rop2, const Region& clip,
                      int64_t& phase) override;
  void StrokeWide(const std::vector<WideLine>& lines, const GeometricPen& pen, int rop2, const Region& clip) override;
  bool Blit(const BlitRequest& req, const Region& clip) override;
  COLORREF GetPixel(int, int) override { return CLR_INVALID; }
  COLORREF SetPixel(int x, int y, COLORREF color) override;
  void DrawText(const TextRun& run, const Region& clip) override;

  // The document.
  bool StartDoc(const DOCINFOA* doc);
  bool StartPage();
  bool EndPage();
  bool EndDoc();
  void AbortDoc();
  bool InDoc() const { return surface_ != nullptr; }
  bool InPage() const { return inPage_; }
  void SetGeometry(const VectorGeometry& g);
  void SetAbortProc(ABORTPROC proc) { abortProc_ = proc; }
  ABORTPROC GetAbortProc() const { return abortProc_; }
  const VectorGeometry& Geometry() const { return geo_; }
  VectorDcReport Report() const;

  // Writes cairo's output (called from cairo's stream callback).
  bool Write(const unsigned char* data, size_t size);

 private:
  bool Drawing() const { return cr_ && inPage_; }
  void SetClip(const Region* clip);
  // Sets the source for a fill under a ROP2; false when nothing is drawn.
  bool SourceForRop2(const Paint& paint, int rop2);
  void SetPaintSource(const Paint& paint, bool invert);
  void CountInexactRop2(int rop2);
  void CountInexactRop3(uint8_t rop3);
  cairo_font_face_t* FontFace(const std::string& file, int index, bool bold);
  void Close(bool abort);
  bool OpenPart();
  bool FinishPart();
  // The last error for bytes the output did not take: errno's, else a write fault.
  static void SetWriteError(int error);
  // Counts a drawing operation of the page, first showing what the page
  // holds as a sub-page when it is full.
  void CountOp();
  void CoverSubPage();
  // The part's PDF from the spool to the target, joined when pages were split.
  bool Deliver();
  bool Emit(const unsigned char* data, size_t size);

  VectorTarget target_;
  VectorGeometry geo_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool inPage_ = false;
  bool writeFailed_ = false;
  int writeErrno_ = 0;  // why the write failed (0: unknown)
  bool discard_ = false;
  FILE* file_ = nullptr;
  FILE* spool_ = nullptr;        // cairo's PDF until the part ends (unnamed)
  int pageOps_ = 0;              // operations in the current sub-page
  int pageSubPages_ = 1;         // sub-pages of the current page
  std::vector<int> subPages_;    // per ended page of the part
  bool split_ = false;           // a page of the part has more than one
  bool clipValid_ = false;
  Region clip_;
  VectorDcReport report_;
  std::map<std::string, cairo_font_face_t*> faces_;
  ABORTPROC abortProc_ = nullptr;
  // The document's DOCINFOA, kept for the start hook of later parts.
  bool hasDoc_ = false, hasName_ = false, hasOutput_ = false, hasType_ = false;
  std::string docName_, docOutput_, docType_;
  DWORD docFlags_ = 0;
  int part_ = 0;
  int partPages_ = 0;
  double partPointsW_ = 0, partPointsH_ = 0;
};

}  // namespace gdi

// The cairo backend behind vector DCs (internal to the layer): device
// space is the printable area in pixels at the target resolution; each
// page of the document is one cairo PDF/PostScript page.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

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

class VectorBackend : public Backend {
 public:
  explicit VectorBackend(const VectorTarget& target, const VectorGeometry& geometry);
  ~VectorBackend() override;

  int Width() const override { return geo_.width; }
  int Height() const override { return geo_.height; }
  void FillRegion(const Region& rgn, const Paint& paint, int rop2) override;
  void FillPolygons(const std::vector<std::vector<PointD>>& polys, int fillMode, const Paint& paint, int rop2,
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

  VectorTarget target_;
  VectorGeometry geo_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool inPage_ = false;
  bool writeFailed_ = false;
  bool discard_ = false;
  FILE* file_ = nullptr;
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

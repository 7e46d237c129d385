// Drawing through cairo for printer pages. Fills, strokes, blits and glyphs
// become cairo operations in device pixels; the raster operations cairo
// cannot express draw as copies and are counted in the DC's report.
#include "platform/gdi/vector_backend.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/gdi/rop.h"
#include "platform/kernel/errors.h"
#include "platform/gdi/utf.h"
#include "platform/gdi/vector_join.h"

namespace gdi {

namespace {

double R(COLORREF c) { return (c & 0xFF) / 255.0; }
double G(COLORREF c) { return ((c >> 8) & 0xFF) / 255.0; }
double B(COLORREF c) { return ((c >> 16) & 0xFF) / 255.0; }

cairo_status_t WriteToBackend(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<VectorBackend*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

// ARGB32 (premultiplied) from a colour and an alpha of 0 or 255.
uint32_t Argb(COLORREF c, bool opaque) {
  if (!opaque) return 0;
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

struct SurfaceGuard {
  cairo_surface_t* s;
  ~SurfaceGuard() {
    if (s) cairo_surface_destroy(s);
  }
};

// An unnamed read-write file beside the output (else in TMPDIR): gone with
// the process, whatever ends it. Null when none can be made.
FILE* OpenSpool(const std::string& nearPath) {
  std::string dir;
  size_t slash = nearPath.rfind('/');
  if (slash != std::string::npos) dir = nearPath.substr(0, slash + 1);
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    dir = tmp && *tmp ? tmp : "/tmp";
  }
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = dir + (dir.back() == '/' ? "" : "/") + ".vek-pdf-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    unlink(name.c_str());
  }
  FILE* f = fdopen(fd, "w+b");
  if (!f) close(fd);
  return f;
}

void RegionPath(cairo_t* cr, const Region& rgn) {
  for (const Region::Band& b : rgn.Bands())
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2)
      cairo_rectangle(cr, b.xs[i], b.top, static_cast<double>(b.xs[i + 1]) - b.xs[i],
                      static_cast<double>(b.bottom) - b.top);
}

}  // namespace

VectorBackend::VectorBackend(const VectorTarget& target, const VectorGeometry& geometry)
    : target_(target), geo_(geometry) {}

VectorBackend::~VectorBackend() {
  AbortDoc();
  for (auto& f : faces_) cairo_font_face_destroy(f.second);
  faces_.clear();
}

bool VectorBackend::Write(const unsigned char* data, size_t size) {
  // An aborted document answers every write with an error, so cairo stops
  // rather than lays out the rest of its page for nothing.
  if (discard_) return false;
  if (writeFailed_) return false;
  errno = 0;
  bool ok = spool_ ? std::fwrite(data, 1, size, spool_) == size : Emit(data, size);
  if (!ok) {
    writeFailed_ = true;
    writeErrno_ = errno;
  }
  return ok;
}

bool VectorBackend::Emit(const unsigned char* data, size_t size) {
  if (file_) return std::fwrite(data, 1, size, file_) == size;
  if (target_.stream) return target_.stream(data, size);
  return false;
}

bool VectorBackend::Deliver() {
  if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0) return false;
  if (split_) {
    std::string why;
    return JoinPdfSubPages(spool_, subPages_, [this](const unsigned char* p, size_t n) { return Emit(p, n); }, &why);
  }
  unsigned char buf[65536];
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, spool_);
    if (n > 0 && !Emit(buf, n)) return false;
    if (n < sizeof buf) return !std::ferror(spool_);
  }
}

// cairo decides per page which operations it can write as they are by
// adding each one's box to a region of the page. Scattered small figures
// make that region ragged until they cover the page, and each addition
// costs by its raggedness: paid again on every sub-page, that took a large
// sheet half as long again. A figure whose box is the whole sheet makes
// the region the whole sheet at once, so later additions cost nothing: two
// points' squares beyond opposite corners, off the sheet and so never inked
// (a figure of no area on the sheet would still ink its edge pixels, as
// PostScript and PDF fill every pixel a shape touches).
void VectorBackend::CoverSubPage() {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_reset_clip(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, -3, -3, 1, 1);
  cairo_rectangle(cr_, geo_.pointsW + 2, geo_.pointsH + 2, 1, 1);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void VectorBackend::CountOp() {
  if (!spool_ || target_.pdfOpsPerFlush <= 0) return;
  if (pageOps_ >= target_.pdfOpsPerFlush) {
    cairo_show_page(cr_);
    // The size again, as at the page's start: cairo bounds the next
    // sub-page's clips by it as it bounded the page's first one.
    cairo_pdf_surface_set_size(surface_, geo_.pointsW, geo_.pointsH);
    CoverSubPage();
    ++pageSubPages_;
    split_ = true;
    pageOps_ = 0;
    clipValid_ = false;
  }
  ++pageOps_;
}

bool VectorBackend::StartDoc(const DOCINFOA* doc) {
  if (surface_) return false;
  hasDoc_ = doc != nullptr;
  if (doc) {
    docName_ = doc->lpszDocName ? doc->lpszDocName : "";
    docOutput_ = doc->lpszOutput ? doc->lpszOutput : "";
    docType_ = doc->lpszDatatype ? doc->lpszDatatype : "";
    hasName_ = doc->lpszDocName != nullptr;
    hasOutput_ = doc->lpszOutput != nullptr;
    hasType_ = doc->lpszDatatype != nullptr;
    docFlags_ = doc->fwType;
  }
  report_.pagesDone = 0;
  report_.parts = 0;
  part_ = 0;
  if (!OpenPart()) {
    if (target_.abort) target_.abort();
    return false;
  }
  return true;
}

// Opens the cairo document of the current part, asking the start hook for
// its output first.
bool VectorBackend::OpenPart() {
  writeFailed_ = discard_ = false;
  writeErrno_ = 0;
  partPages_ = 0;
  subPages_.clear();
  split_ = false;
  if (target_.start) {
    DOCINFOA doc{static_cast<int>(sizeof(DOCINFOA)), hasName_ ? docName_.c_str() : nullptr,
                 hasOutput_ ? docOutput_.c_str() : nullptr, hasType_ ? docType_.c_str() : nullptr,
                 docFlags_};
    VectorTarget out = target_;
    if (!target_.start(hasDoc_ ? &doc : nullptr, part_, out)) return false;
    target_.path = out.path;
    target_.stream = out.stream;
    target_.format = out.format;
  }
  if (!target_.path.empty()) {
    file_ = std::fopen(target_.path.c_str(), "wb");
    if (!file_) {
      Kernel_SetLastErrno(errno);
      return false;
    }
  } else if (!target_.stream) {
    return false;
  }
  // Without a spool file the PDF goes straight out and its pages are
  // recorded whole.
  if (target_.format == VectorTarget::Format::Pdf && target_.pdfOpsPerFlush > 0)
    spool_ = OpenSpool(target_.path);
  surface_ = target_.format == VectorTarget::Format::Pdf
                 ? cairo_pdf_surface_create_for_stream(WriteToBackend, this, geo_.pointsW, geo_.pointsH)
                 : cairo_ps_surface_create_for_stream(WriteToBackend, this, geo_.pointsW, geo_.pointsH);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    report_.cairoStatus = cairo_surface_status(surface_);
    Close(true);
    return false;
  }
  if (target_.format == VectorTarget::Format::Pdf)
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "vek");
  cr_ = cairo_create(surface_);
  ++report_.parts;
  return true;
}

// Finishes the current part: cairo's last bytes, the file closed, then the
// end hook. False when any of them failed (the part's file is removed).
bool VectorBackend::FinishPart() {
  cairo_surface_finish(surface_);
  report_.cairoStatus = cairo_surface_status(surface_);
  bool ok = report_.cairoStatus == CAIRO_STATUS_SUCCESS && !writeFailed_;
  int error = writeErrno_;
  errno = 0;
  if (ok && spool_ && !Deliver()) ok = false, error = errno;
  if (file_ && std::fflush(file_) != 0) ok = false, error = errno;
  Close(!ok);
  if (!ok) SetWriteError(error);
  if (ok && target_.end && !target_.end(part_)) ok = false;
  return ok;
}

// The caller tells why the document failed (a full disk, most often).
void VectorBackend::SetWriteError(int error) {
  constexpr DWORD kWriteFault = 29;  // ERROR_WRITE_FAULT: the device did not take the bytes
  SetLastError(error ? Kernel_ErrnoToError(error) : kWriteFault);
}

bool VectorBackend::StartPage() {
  if (!cr_ || inPage_) return false;
  if (target_.splitOnPaperChange && partPages_ > 0 &&
      (partPointsW_ != geo_.pointsW || partPointsH_ != geo_.pointsH)) {
    bool finished = FinishPart();
    ++part_;
    if (!finished || !OpenPart()) {
      Close(true);
      if (target_.abort) target_.abort();
      return false;
    }
  }
  if (partPages_ == 0) {
    partPointsW_ = geo_.pointsW;
    partPointsH_ = geo_.pointsH;
  }
  if (target_.format == VectorTarget::Format::Pdf)
    cairo_pdf_surface_set_size(surface_, geo_.pointsW, geo_.pointsH);
  else
    cairo_ps_surface_set_size(surface_, geo_.pointsW, geo_.pointsH);
  cairo_identity_matrix(cr_);
  cairo_scale(cr_, 72.0 / geo_.dpiX, 72.0 / geo_.dpiY);
  cairo_translate(cr_, geo_.offsetX, geo_.offsetY);
  cairo_reset_clip(cr_);
  clipValid_ = false;
  inPage_ = true;
  // The page's first sub-page too: its region would otherwise grow ragged
  // over the page's first figures (ten thousand of them when it is split).
  if (target_.format == VectorTarget::Format::Pdf) CoverSubPage();
  pageOps_ = 0;
  pageSubPages_ = 1;
  return true;
}

bool VectorBackend::EndPage() {
  if (!cr_ || !inPage_) return false;
  cairo_show_page(cr_);
  inPage_ = false;
  ++report_.pagesDone;
  ++partPages_;
  subPages_.push_back(pageSubPages_);
  report_.cairoStatus = cairo_status(cr_);
  // A page is written out as it ends: a disk that fills up fails it here.
  if (writeFailed_) SetWriteError(writeErrno_);
  return report_.cairoStatus == CAIRO_STATUS_SUCCESS && !writeFailed_;
}

bool VectorBackend::EndDoc() {
  if (!surface_) return false;
  if (inPage_ && !EndPage()) {
    AbortDoc();
    return false;
  }
  bool ok = FinishPart();
  if (ok && target_.endDoc && !target_.endDoc()) ok = false;
  if (!ok && target_.abort) target_.abort();
  return ok;
}

void VectorBackend::AbortDoc() {
  bool was = surface_ != nullptr;
  Close(true);
  if (was && target_.abort) target_.abort();
}

// Ends the cairo document; an aborted or failed one leaves no partial file.
void VectorBackend::Close(bool abort) {
  if (abort) discard_ = true;
  if (abort && cr_ && inPage_) {
    // cairo lays the recorded page out when its surface ends, aborted or
    // not: seconds for a page of a few hundred thousand figures, which a
    // stop would wait for. A clear of the whole page drops the recording.
    cairo_reset_clip(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
  }
  if (cr_) cairo_destroy(cr_);
  cr_ = nullptr;
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  inPage_ = false;
  if (spool_) {
    std::fclose(spool_);
    spool_ = nullptr;
  }
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    if (abort) std::remove(target_.path.c_str());
  }
}

void VectorBackend::SetGeometry(const VectorGeometry& g) { geo_ = g; }

VectorDcReport VectorBackend::Report() const { return report_; }

void VectorBackend::CountInexactRop2(int rop2) {
  ++report_.inexact;
  ++report_.rop2[std::clamp(rop2, 0, 16)];
}

void VectorBackend::CountInexactRop3(uint8_t rop3) {
  ++report_.inexact;
  ++report_.rop3[rop3];
}

void VectorBackend::SetClip(const Region* clip) {
  if (!clip) {
    if (clipValid_ && clip_.Empty()) return;
    cairo_reset_clip(cr_);
    clip_ = Region();
    clipValid_ = true;
    return;
  }
  if (clipValid_ && !clip_.Empty() && clip_ == *clip) return;
  cairo_reset_clip(cr_);
  cairo_new_path(cr_);
  RegionPath(cr_, *clip);
  cairo_clip(cr_);  // an empty region leaves an empty clip: nothing is drawn
  clip_ = *clip;
  clipValid_ = !clip->Empty();
}

void VectorBackend::SetPaintSource(const Paint& paint, bool invert) {
  auto inv = [&](COLORREF c) { return invert ? (~c & 0xFFFFFF) : c; };
  if (paint.kind != Paint::Kind::Pattern || paint.width <= 0 || paint.height <= 0 ||
      paint.colors.size() < static_cast<size_t>(paint.width) * paint.height) {
    COLORREF c = inv(paint.color);
    cairo_set_source_rgb(cr_, R(c), G(c), B(c));
    return;
  }
  cairo_surface_t* img = nullptr;
  if (static_cast<int64_t>(paint.width) * paint.height <= 4096) {
    // Small cells (hatches, 8 x 8 patterns) tile as vector squares, so the
    // page shows crisp cells at any resolution and offset.
    cairo_rectangle_t ext{0, 0, static_cast<double>(paint.width), static_cast<double>(paint.height)};
    img = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &ext);
    cairo_t* pc = cairo_create(img);
    for (int y = 0; y < paint.height; ++y)
      for (int x = 0; x < paint.width;) {
        size_t i = static_cast<size_t>(y) * paint.width + x;
        bool opaque = paint.transparent.empty() || !paint.transparent[i];
        int e = x + 1;
        while (e < paint.width) {
          size_t j = static_cast<size_t>(y) * paint.width + e;
          bool o = paint.transparent.empty() || !paint.transparent[j];
          if (o != opaque || paint.colors[j] != paint.colors[i]) break;
          ++e;
        }
        if (opaque) {
          COLORREF c = inv(paint.colors[i]);
          cairo_set_source_rgb(pc, R(c), G(c), B(c));
          cairo_rectangle(pc, x, y, e - x, 1);
          cairo_fill(pc);
        }
        x = e;
      }
    cairo_destroy(pc);
  } else {
    img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, paint.width, paint.height);
  }
  SurfaceGuard guard{img};
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return;
  if (cairo_surface_get_type(img) == CAIRO_SURFACE_TYPE_IMAGE) {
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  for (int y = 0; y < paint.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < paint.width; ++x) {
      size_t i = static_cast<size_t>(y) * paint.width + x;
      bool opaque = paint.transparent.empty() || !paint.transparent[i];
      row[x] = Argb(inv(paint.colors[i]), opaque);
    }
  }
  cairo_surface_mark_dirty(img);
  }
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -paint.origin.x, -paint.origin.y);  // cell (0, 0) at the brush origin
  cairo_pattern_set_matrix(pat, &m);
  cairo_set_source(cr_, pat);
  cairo_pattern_destroy(pat);
}

bool VectorBackend::SourceForRop2(const Paint& paint, int rop2) {
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  switch (rop2) {
    case R2_NOP: return false;
    case R2_BLACK: cairo_set_source_rgb(cr_, 0, 0, 0); return true;
    case R2_WHITE: cairo_set_source_rgb(cr_, 1, 1, 1); return true;
    case R2_COPYPEN: SetPaintSource(paint, false); return true;
    case R2_NOTCOPYPEN: SetPaintSource(paint, true); return true;
    default:
      CountInexactRop2(rop2);
      SetPaintSource(paint, false);
      return true;
  }
}

void VectorBackend::FillRegion(const Region& rgn, const Paint& paint, int rop2) {
  if (!Drawing() || rgn.Empty() || paint.kind == Paint::Kind::Null) return;
  CountOp();
  if (!SourceForRop2(paint, rop2)) return;
  SetClip(nullptr);
  cairo_new_path(cr_);
  RegionPath(cr_, rgn);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
}

void VectorBackend::FillPolygons(const std::vector<std::vector<PointD>>& polys, int fillMode, const Paint& paint,
                                 int rop2, const Region& clip) {
  if (!Drawing() || paint.kind == Paint::Kind::Null || clip.Empty()) return;
  CountOp();
  if (!SourceForRop2(paint, rop2)) return;
  SetClip(&clip);
  cairo_new_path(cr_);
  for (const auto& poly : polys) {
    if (poly.size() < 2) continue;
    cairo_move_to(cr_, poly[0].x, poly[0].y);
    for (size_t i = 1; i < poly.size(); ++i) cairo_line_to(cr_, poly[i].x, poly[i].y);
    cairo_close_path(cr_);
  }
  cairo_set_fill_rule(cr_, fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr_);
}

void VectorBackend::StrokeCosmetic(const std::vector<PointD>& pts, const CosmeticPen& pen, int rop2,
                                   const Region& clip, int64_t& phase) {
  if (pts.size() < 2) return;
  // The dash position moves on by the pixels the raster backend would step.
  double steps = 0;
  for (size_t i = 1; i < pts.size(); ++i)
    steps += std::max(std::fabs(pts[i].x - pts[i - 1].x), std::fabs(pts[i].y - pts[i - 1].y));
  int64_t start = phase;
  phase += static_cast<int64_t>(std::llround(steps));
  if (!Drawing() || clip.Empty()) return;
  CountOp();
  if (!SourceForRop2(SolidPaint(pen.color), rop2)) return;
  SetClip(&clip);
  auto path = [&] {
    cairo_new_path(cr_);
    cairo_move_to(cr_, pts[0].x + 0.5, pts[0].y + 0.5);  // through the pixel centres
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x + 0.5, pts[i].y + 0.5);
  };
  cairo_set_line_width(cr_, 1.0);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  if (!pen.dashes.empty()) {
    std::vector<double> d(pen.dashes.begin(), pen.dashes.end());
    double period = 0;
    for (double v : d) period += v;
    if (pen.opaqueGaps && period > 0 && rop2 != R2_NOP) {
      // The gaps first, in the background colour, then the dashes over them.
      cairo_pattern_t* keep = cairo_get_source(cr_);
      cairo_pattern_reference(keep);
      COLORREF g = rop2 == R2_NOTCOPYPEN ? (~pen.gapColor & 0xFFFFFF) : pen.gapColor;
      if (rop2 != R2_BLACK && rop2 != R2_WHITE) cairo_set_source_rgb(cr_, R(g), G(g), B(g));
      cairo_set_dash(cr_, nullptr, 0, 0);
      path();
      cairo_stroke(cr_);
      cairo_set_source(cr_, keep);
      cairo_pattern_destroy(keep);
    }
    double offset = period > 0 ? std::fmod(static_cast<double>(start), period) : 0;
    cairo_set_dash(cr_, d.data(), static_cast<int>(d.size()), offset);
  } else {
    cairo_set_dash(cr_, nullptr, 0, 0);
  }
  path();
  cairo_stroke(cr_);
  cairo_set_dash(cr_, nullptr, 0, 0);
}

// Solid lines painted over the page are one path and one stroke: the clip
// is set (and written) once for all of them, not for each line.
void VectorBackend::StrokeCosmeticLines(const std::vector<std::vector<PointD>>& lines, const CosmeticPen& pen,
                                        int rop2, const Region& clip) {
  if (!pen.dashes.empty() || rop2 != R2_COPYPEN) {
    Backend::StrokeCosmeticLines(lines, pen, rop2, clip);
    return;
  }
  if (!Drawing() || clip.Empty()) return;
  CountOp();
  if (!SourceForRop2(SolidPaint(pen.color), rop2)) return;
  SetClip(&clip);
  cairo_new_path(cr_);
  for (const std::vector<PointD>& pts : lines) {
    if (pts.size() < 2) continue;
    cairo_move_to(cr_, pts[0].x + 0.5, pts[0].y + 0.5);  // through the pixel centres
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x + 0.5, pts[i].y + 0.5);
  }
  cairo_set_line_width(cr_, 1.0);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_set_dash(cr_, nullptr, 0, 0);
  cairo_stroke(cr_);
}

// A wide pen is a cairo stroke of its own width, caps, joins, miter limit
// and dashes, so the page keeps real lines (one path: overlaps paint once).
void VectorBackend::StrokeWide(const std::vector<WideLine>& lines, const GeometricPen& pen, int rop2,
                               const Region& clip) {
  if (!Drawing() || clip.Empty() || lines.empty()) return;
  CountOp();
  if (!SourceForRop2(SolidPaint(pen.color), rop2)) return;
  SetClip(&clip);
  cairo_new_path(cr_);
  for (const WideLine& l : lines) {
    if (l.pts.empty()) continue;
    cairo_move_to(cr_, l.pts[0].x + 0.5, l.pts[0].y + 0.5);
    for (size_t i = 1; i < l.pts.size(); ++i) cairo_line_to(cr_, l.pts[i].x + 0.5, l.pts[i].y + 0.5);
    if (l.pts.size() == 1) cairo_line_to(cr_, l.pts[0].x + 0.5, l.pts[0].y + 0.5);
    if (l.closed) cairo_close_path(cr_);
  }
  cairo_set_line_width(cr_, pen.width);
  cairo_set_line_cap(cr_, pen.cap == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                          : pen.cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, pen.join == PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                           : pen.join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                       : CAIRO_LINE_JOIN_ROUND);
  cairo_set_miter_limit(cr_, std::max(1.0, pen.miterLimit));
  std::vector<double> d;
  double period = 0;
  for (double v : pen.dashes) {
    d.push_back(std::isfinite(v) ? std::max(v, 0.0) : 0.0);
    period += d.back();
  }
  if (!d.empty() && period > 0 && std::isfinite(period))
    cairo_set_dash(cr_, d.data(), static_cast<int>(d.size()), 0);
  else
    cairo_set_dash(cr_, nullptr, 0, 0);
  cairo_stroke(cr_);
  cairo_set_dash(cr_, nullptr, 0, 0);
}

COLORREF VectorBackend::SetPixel(int x, int y, COLORREF color) {
  if (!Drawing()) return color & 0xFFFFFF;
  CountOp();
  SetClip(nullptr);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgb(cr_, R(color), G(color), B(color));
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x, y, 1, 1);
  cairo_fill(cr_);
  return color & 0xFFFFFF;
}

namespace {

// The source rectangle as an image: monochrome bitmaps take the
// destination DC's colours, palettes their tables; outside the source
// surface is black. alphaFrom32 keeps a 32-bit source's alpha (AlphaBlend).
cairo_surface_t* SourceImage(const BlitRequest& req, int x0, int y0, int w, int h, bool invert,
                             bool alphaFrom32) {
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return img;
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  const Surface& s = *req.src.surface;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    int sy = y0 + y;
    for (int x = 0; x < w; ++x) {
      int sx = x0 + x;
      if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) {
        row[x] = 0xFF000000u;
        continue;
      }
      uint32_t v = GetStored(s, sx, sy);
      COLORREF c = s.IsMono() ? (v ? req.dstBk : req.dstText) : StoredToColor(s, v);
      if (req.transparentColor != CLR_INVALID && (c & 0xFFFFFF) == (req.transparentColor & 0xFFFFFF)) {
        row[x] = 0;
        continue;
      }
      if (invert) c = ~c & 0xFFFFFF;
      if (alphaFrom32 && s.bpp == 32) {
        // AlphaBlend sources are premultiplied, as cairo's images are.
        uint32_t a = v >> 24;
        uint32_t r = std::min<uint32_t>((v >> 16) & 0xFF, a), g = std::min<uint32_t>((v >> 8) & 0xFF, a),
                 b = std::min<uint32_t>(v & 0xFF, a);
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      } else {
        row[x] = Argb(c, true);
      }
    }
  }
  cairo_surface_mark_dirty(img);
  return img;
}

// An A8 mask from a 1-bit mask bitmap: 1 bits opaque (or 0 bits when inverted).
cairo_surface_t* MaskImage(const Surface& m, int x0, int y0, int w, int h, bool inverted) {
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return img;
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = x0 + x, sy = y0 + y;
      bool bit = sx >= 0 && sy >= 0 && sx < m.width && sy < m.height && GetStored(m, sx, sy);
      data[static_cast<size_t>(y) * stride + x] = (bit != inverted) ? 0xFF : 0;
    }
  cairo_surface_mark_dirty(img);
  return img;
}

}  // namespace

bool VectorBackend::Blit(const BlitRequest& req, const Region& clip) {
  if (req.w == 0 || req.h == 0) return true;
  // Destination box: a negative extent covers x + w + 1 .. x.
  double dx0 = req.w > 0 ? req.x : static_cast<double>(req.x) + req.w + 1;
  double dy0 = req.h > 0 ? req.y : static_cast<double>(req.y) + req.h + 1;
  double dw = std::fabs(static_cast<double>(req.w)), dh = std::fabs(static_cast<double>(req.h));
  if (!Drawing() || clip.Empty()) return true;
  CountOp();
  SetClip(&clip);

  auto opFor = [&](uint8_t rop, bool& invert, bool& source, bool& draw, cairo_operator_t& op) {
    invert = false;
    source = false;
    draw = true;
    op = CAIRO_OPERATOR_OVER;
    switch (rop) {
      case 0xAA: draw = false; break;
      case 0xCC: source = true; break;
      case 0x33: source = true; invert = true; break;
      case 0x88: source = true; op = CAIRO_OPERATOR_MULTIPLY; break;
      case 0xEE: source = true; op = CAIRO_OPERATOR_LIGHTEN; break;
      case 0xF0: case 0x00: case 0xFF: break;
      default:
        CountInexactRop3(rop);
        source = RopUsesSource(rop) && req.src.surface;
        break;
    }
  };

  auto drawOne = [&](uint8_t rop, cairo_surface_t* mask) -> bool {
    bool invert, source, draw;
    cairo_operator_t op;
    opFor(rop, invert, source, draw, op);
    if (!draw) return true;
    cairo_save(cr_);
    cairo_set_operator(cr_, op);
    bool ok = true;
    cairo_surface_t* img = nullptr;
    if (source && req.src.surface) {
      int sw = std::abs(req.sw), sh = std::abs(req.sh);
      if (sw == 0 || sh == 0) {
        cairo_restore(cr_);
        return true;
      }
      int sx0 = req.sw > 0 ? req.sx : req.sx + req.sw + 1;
      int sy0 = req.sh > 0 ? req.sy : req.sy + req.sh + 1;
      bool flipX = (req.w < 0) != (req.sw < 0), flipY = (req.h < 0) != (req.sh < 0);
      img = SourceImage(req, sx0, sy0, sw, sh, invert, req.alphaBlend && req.sourceAlpha);
      if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        ok = false;
      } else {
        // Device pixels -> source pixels, mirrored where one extent is negative.
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, flipX ? dx0 + dw : dx0, flipY ? dy0 + dh : dy0);
        cairo_matrix_scale(&m, (flipX ? -dw : dw) / sw, (flipY ? -dh : dh) / sh);
        cairo_matrix_invert(&m);
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
        cairo_pattern_set_matrix(pat, &m);
        cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
        // No padding: the clip is exactly the image's box, so padding adds
        // nothing, and cairo's PostScript surface pads such an image or not
        // from run to run (one page came out with a 600 x 420 or a 604 x 423
        // picture), which moved every image on the page by up to two pixels.
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_NONE);
        cairo_set_source(cr_, pat);
        cairo_pattern_destroy(pat);
      }
    } else {
      switch (rop) {
        case 0x00: cairo_set_source_rgb(cr_, 0, 0, 0); break;
        case 0xFF: cairo_set_source_rgb(cr_, 1, 1, 1); break;
        default:
          if (req.pattern) SetPaintSource(*req.pattern, false);
          else cairo_set_source_rgb(cr_, 0, 0, 0);
          break;
      }
    }
    if (ok) {
      cairo_new_path(cr_);
      cairo_rectangle(cr_, dx0, dy0, dw, dh);
      cairo_clip(cr_);
      if (mask) {
        cairo_mask_surface(cr_, mask, dx0, dy0);
      } else if (req.alphaBlend && req.constantAlpha != 255) {
        cairo_paint_with_alpha(cr_, req.constantAlpha / 255.0);
      } else {
        cairo_paint(cr_);
      }
    }
    if (img) cairo_surface_destroy(img);
    cairo_restore(cr_);
    return ok;
  };

  if (req.mask) {
    // MaskBlt: the foreground code where the mask has 1 bits, the
    // background code where it has 0 bits (mask pixels align 1:1).
    int w = static_cast<int>(dw), h = static_cast<int>(dh);
    cairo_surface_t* fore = MaskImage(*req.mask, req.mx, req.my, w, h, false);
    cairo_surface_t* back = MaskImage(*req.mask, req.mx, req.my, w, h, true);
    bool ok = cairo_surface_status(fore) == CAIRO_STATUS_SUCCESS &&
              cairo_surface_status(back) == CAIRO_STATUS_SUCCESS && drawOne(req.rop3, fore) &&
              drawOne(req.rop3Back, back);
    cairo_surface_destroy(fore);
    cairo_surface_destroy(back);
    clipValid_ = false;
    return ok;
  }
  bool ok = drawOne(req.rop3, nullptr);
  clipValid_ = false;  // save/restore brought back the call's clip, but keep it simple
  return ok;
}

cairo_font_face_t* VectorBackend::FontFace(const std::string& file, int index, bool bold) {
  std::string key = file + '\n' + std::to_string(index) + (bold ? "b" : "");
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  // cairo opens the file itself through fontconfig's pattern, so the
  // FreeType face's life is cairo's business.
  FcPattern* pat = FcPatternCreate();
  if (!pat) return nullptr;
  FcPatternAddString(pat, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
  FcPatternAddInteger(pat, FC_INDEX, index);
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_pattern(pat);
  FcPatternDestroy(pat);
  if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cf);
    return nullptr;
  }
  if (bold) cairo_ft_font_face_set_synthesize(cf, CAIRO_FT_SYNTHESIZE_BOLD);
  faces_[key] = cf;
  return cf;
}

namespace {

// Fills the glyphs' outlines on `cr`, taken at a size FreeType can set.
void FillGlyphOutlines(cairo_t* cr, cairo_font_face_t* face, const cairo_matrix_t& fm, const cairo_font_options_t* opt,
                       const std::vector<cairo_glyph_t>& glyphs) {
  // The outlines are taken at a k-th of the size, at most 4096 units an em
  // on either axis, and laid on the page k times larger.
  const double big = std::max(std::hypot(fm.xx, fm.yx), std::hypot(fm.xy, fm.yy));
  const double k = std::max(1.0, big / 4096);
  cairo_matrix_t small = fm;
  cairo_matrix_scale(&small, 1 / k, 1 / k);
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* sc = cairo_create(scratch);
  cairo_set_font_face(sc, face);
  cairo_set_font_matrix(sc, &small);
  cairo_set_font_options(sc, opt);
  cairo_new_path(cr);
  for (const cairo_glyph_t& g : glyphs) {
    const cairo_glyph_t at{g.index, 0, 0};
    cairo_new_path(sc);
    cairo_glyph_path(sc, &at, 1);
    cairo_path_t* outline = cairo_copy_path(sc);
    if (outline->status == CAIRO_STATUS_SUCCESS) {
      cairo_save(cr);  // the path is not part of the saved state: it grows glyph by glyph
      cairo_translate(cr, g.x, g.y);
      cairo_scale(cr, k, k);
      cairo_append_path(cr, outline);
      cairo_restore(cr);
    }
    cairo_path_destroy(outline);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_destroy(sc);
  cairo_surface_destroy(scratch);
}

}  // namespace

void VectorBackend::DrawText(const TextRun& run, const Region& clip) {
  if (!Drawing() || clip.Empty()) return;
  cairo_font_face_t* face = run.fontFile.empty() ? nullptr : FontFace(run.fontFile, run.faceIndex, run.emboldened);
  if (!face || run.glyphs.size() != run.positions.size()) {
    Backend::DrawText(run, clip);  // no outline face: the glyph masks as regions
    return;
  }
  CountOp();
  if (!SourceForRop2(SolidPaint(run.color), run.rop2)) return;
  SetClip(&clip);
  cairo_matrix_t scale, turn, fm;
  cairo_matrix_init_scale(&scale, run.emPixels * run.scaleX, run.emPixels);
  if (run.slanted) {
    cairo_matrix_t shear;
    cairo_matrix_init(&shear, 1, 0, -0.2, 1, 0, 0);
    cairo_matrix_multiply(&scale, &shear, &scale);
  }
  cairo_matrix_init_rotate(&turn, -run.escapement * M_PI / 180);  // counter-clockwise on the page
  cairo_matrix_multiply(&fm, &scale, &turn);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  std::vector<cairo_glyph_t> glyphs(run.glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i)
    glyphs[i] = cairo_glyph_t{run.glyphs[i], run.positions[i].x, run.positions[i].y};
  // FreeType sets a face to at most 65535 units an em on either axis of
  // the output; a text stretched past that, set as the context's font,
  // would put the face, the page and the document in error: its outlines
  // are filled instead.
  cairo_matrix_t ctm, out;
  cairo_get_matrix(cr_, &ctm);
  cairo_matrix_multiply(&out, &fm, &ctm);
  const bool settable = std::max(std::hypot(out.xx, out.yx), std::hypot(out.xy, out.yy)) < 60000;
  if (settable) {
    cairo_set_font_face(cr_, face);
    cairo_set_font_matrix(cr_, &fm);
    cairo_set_font_options(cr_, opt);
  } else {
    FillGlyphOutlines(cr_, face, fm, opt, glyphs);
    glyphs.clear();
  }
  if (run.chars.size() == glyphs.size() && !glyphs.empty()) {
    // One character per glyph: the PDF keeps the text for search and copy.
    std::string utf8;
    std::vector<cairo_text_cluster_t> clusters;
    for (uint32_t c : run.chars) {
      size_t before = utf8.size();
      AppendUtf8(utf8, c);
      clusters.push_back(cairo_text_cluster_t{static_cast<int>(utf8.size() - before), 1});
    }
    cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                           cairo_text_cluster_flags_t(0));
  } else if (!glyphs.empty()) {
    cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
  }
  if (!run.decorations.empty()) {
    cairo_new_path(cr_);
    for (const auto& poly : run.decorations) {
      if (poly.size() < 2) continue;
      cairo_move_to(cr_, poly[0].x, poly[0].y);
      for (size_t i = 1; i < poly.size(); ++i) cairo_line_to(cr_, poly[i].x, poly[i].y);
      cairo_close_path(cr_);
    }
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
  }
  cairo_font_options_destroy(opt);
}

}  // namespace gdi

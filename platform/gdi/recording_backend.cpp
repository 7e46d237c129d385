// The recorder: a backend that draws nothing and keeps one text line per
// drawing call. Figure calls arrive as call notes from the front (their
// primitives are then ignored), region fills, blits, pixels and text as the
// primitives themselves.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/recording_dc.h"
#include "platform/gdi/rop.h"
#include "platform/kernel/errors.h"

namespace gdi {

namespace {

std::string Num(double v) {
  char buf[64];
  // Whole values print without decimals. Others get three decimals with trailing zeros cut: 2.5
  // prints "2.500" and becomes "2.5".
  if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v)) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  } else {
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  return buf;
}

// The COLORREF holds red in its low byte, so 0x0000FF prints as "#ff0000".
std::string Color(COLORREF c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<unsigned>(c & 0xFF),
                static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
  return buf;
}

std::string Points(const std::vector<PointD>& pts) {
  std::string s;
  for (const PointD& p : pts) {
    s += ' ';
    s += Num(p.x);
    s += ',';
    s += Num(p.y);
  }
  return s;
}

std::string PenText(const DcState& st) {
  auto p = FindAs<PenObject>(st.pen, OBJ_PEN);
  if (!p) return "none";
  static const char* kStyles[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "null", "insideframe",
                                  "userstyle", "alternate"};
  DWORD style = p->style & PS_STYLE_MASK;
  // Styles 0 to 8 index the table, and higher values print as "style" plus the number. An extended
  // pen replaces the name with its whole style word in hex.
  std::string s = style < 9 ? kStyles[style] : "style" + std::to_string(style);
  if (p->extended) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "ext%08x", static_cast<unsigned>(p->style));
    s = buf;
  }
  // A pen colour of CLR_INVALID prints the DC's own pen colour.
  s += ':' + std::to_string(p->width) + ':' + Color(p->color == CLR_INVALID ? st.dcPen : p->color);
  return s;
}

std::string BrushText(const DcState& st) {
  auto b = FindAs<BrushObject>(st.brush, OBJ_BRUSH);
  if (!b) return "none";
  // A DC brush prints the DC's current brush colour, not the object's.
  if (b->dcBrush) return "dc:" + Color(st.dcBrush);
  switch (b->style) {
    case BS_SOLID: return "solid:" + Color(b->color);
    case BS_NULL: return "null";
    case BS_HATCHED: return "hatch" + std::to_string(b->hatch) + ':' + Color(b->color);
    default: return "pattern:" + std::to_string(b->patW) + 'x' + std::to_string(b->patH) + (b->monoPattern ? ":mono" : "");
  }
}

std::string PaintText(const Paint& p) {
  switch (p.kind) {
    case Paint::Kind::Null: return "null";
    case Paint::Kind::Solid: return "solid:" + Color(p.color);
    default: {
      // A non-negative hatch prints as a hatch index; otherwise the paint is a pattern.
      std::string s = p.hatch >= 0 ? "hatch" + std::to_string(p.hatch) : "pattern";
      s += ':' + std::to_string(p.width) + 'x' + std::to_string(p.height);
      if (!p.transparent.empty()) s += ":transparent";
      s += " org=" + std::to_string(p.origin.x) + ',' + std::to_string(p.origin.y);
      return s;
    }
  }
}

// Only these calls print the brush, since only they fill.
bool Fills(const std::string& name) {
  for (const char* n : {"polygon", "polypolygon", "rectangle", "roundrect", "ellipse", "chord", "pie", "fillpath",
                        "strokeandfillpath"})
    if (name == n) return true;
  return false;
}

bool FillRuled(const std::string& name) {
  return name == "polygon" || name == "polypolygon" || name == "fillpath" || name == "strokeandfillpath";
}

bool Arced(const std::string& name) { return name == "arc" || name == "arcto" || name == "chord" || name == "pie"; }

class RecordingBackend : public Backend {
 public:
  RecordingBackend(int w, int h) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  // The front sends a call note around each figure call, and the primitives inside it are skipped
  // by depth_.
  bool WantsCalls() const override { return true; }

  void BeginCall(const CallNote& note, const DcState& st) override {
    if (depth_++ > 0) return;  // a call made inside another (PolyPolyline's polylines) is its own line
    std::string name = note.name;
    // The depth is already raised, so figure primitives drawn for the text are dropped. DrawText,
    // which does not check depth_, writes the line.
    if (name == "text") return;  // the run itself (DrawText) is the line
    std::string s = name;
    if (note.inPath) s += " path";
    // A polypolygon's counts are not in the note: the points list every
    // polygon's vertices.
    s += Points(note.pts);
    if (name == "anglearc" && note.values.size() == 3) {
      s += " r=" + Num(note.values[0]) + " start=" + Num(note.values[1]) + " sweep=" + Num(note.values[2]);
    } else if (name == "roundrect" && note.values.size() == 2) {
      s += " ew=" + Num(note.values[0]) + " eh=" + Num(note.values[1]);
    }
    s += " pen=" + PenText(st);
    if (Fills(name)) s += " brush=" + BrushText(st);
    s += " rop2=" + std::to_string(st.rop2);
    s += st.bkMode == OPAQUE ? " bk=opaque:" + Color(st.bk) : " bk=transparent";
    if (FillRuled(name)) s += st.polyFill == WINDING ? " fill=winding" : " fill=alternate";
    if (Arced(name)) s += st.arcDir == AD_CLOCKWISE ? " dir=cw" : " dir=ccw";
    Add(std::move(s));
  }
  void EndCall() override {
    // Kept from going negative if EndCall arrives without a matching BeginCall.
    if (depth_ > 0) --depth_;
  }

  // Region fills, blits, pixels and text are recorded at any depth. More than 32 rectangles end
  // with "..." while rects= still gives the total.
  void FillRegion(const Region& rgn, const Paint& paint, int rop2) override {
    RECT b = rgn.Box();
    auto rects = rgn.Rects();
    std::string s = "fillrgn box=" + std::to_string(b.left) + ',' + std::to_string(b.top) + ',' +
                    std::to_string(b.right) + ',' + std::to_string(b.bottom) + " rects=" + std::to_string(rects.size());
    size_t shown = 0;
    for (const RECT& r : rects) {
      if (++shown > 32) {
        s += " ...";
        break;
      }
      s += " [" + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
           std::to_string(r.bottom) + ']';
    }
    s += " paint=" + PaintText(paint) + " rop2=" + std::to_string(rop2);
    Add(std::move(s));
  }

  void FillPolygons(const std::vector<std::vector<PointD>>& polys, int fillMode, const Paint& paint, int rop2,
                    const Region&) override {
    // Primitives inside a noted call are skipped: its BeginCall line already describes them.
    if (depth_ > 0) return;
    std::string s = "fillpolygons";
    // substr drops the leading space that Points puts before each point.
    for (const auto& p : polys) s += " {" + Points(p).substr(p.empty() ? 0 : 1) + '}';
    s += " paint=" + PaintText(paint) + " rop2=" + std::to_string(rop2) +
         (fillMode == WINDING ? " fill=winding" : " fill=alternate");
    Add(std::move(s));
  }

  void StrokeCosmetic(const std::vector<PointD>& pts, const CosmeticPen& pen, int rop2, const Region&,
                      int64_t&) override {
    if (depth_ > 0) return;
    std::string s = "stroke" + Points(pts) + " pen=" + Color(pen.color) + " rop2=" + std::to_string(rop2);
    Add(std::move(s));
  }

  bool Blit(const BlitRequest& r, const Region&) override {
    char buf[256];
    std::snprintf(buf, sizeof buf, "blt dst=%d,%d,%d,%d rop3=0x%02X", r.x, r.y, r.w, r.h, r.rop3);
    std::string s = buf;
    if (r.src.surface) {
      std::snprintf(buf, sizeof buf, " src=%d,%d,%d,%d of %dx%dx%d", r.sx, r.sy, r.sw, r.sh, r.src.surface->width,
                    r.src.surface->height, r.src.surface->bpp);
      s += buf;
    }
    bool usesPattern = RopUsesPattern(r.rop3) || (r.mask && RopUsesPattern(r.rop3Back));
    if (usesPattern && r.pattern) s += " brush=" + PaintText(*r.pattern);
    s += " stretch=" + std::to_string(r.stretchMode);
    if (r.mask) {
      std::snprintf(buf, sizeof buf, " mask=%d,%d back=0x%02X", r.mx, r.my, r.rop3Back);
      s += buf;
    }
    if (r.transparentColor != CLR_INVALID) s += " transparent=" + Color(r.transparentColor);
    if (r.alphaBlend) s += " alpha=" + std::to_string(r.constantAlpha) + (r.sourceAlpha ? ":source" : "");
    Add(std::move(s));
    return true;
  }

  // Nothing is drawn, so there is no pixel to read.
  COLORREF GetPixel(int, int) override { return CLR_INVALID; }
  COLORREF SetPixel(int x, int y, COLORREF c) override {
    Add("setpixel " + std::to_string(x) + ',' + std::to_string(y) + ' ' + Color(c));
    // Nothing is stored; the colour comes back with its top byte cleared as the value set.
    return c & 0xFFFFFF;
  }

  void DrawText(const TextRun& run, const Region&) override {
    std::string face(run.logfont.lfFaceName, strnlen(run.logfont.lfFaceName, sizeof run.logfont.lfFaceName));
    std::string s = "text \"" + run.text + "\" face=\"" + face + "\" height=" + std::to_string(run.logfont.lfHeight) +
                    " em=" + Num(run.emPixels) + " esc=" + Num(run.escapement) + " ref=" + Num(run.reference.x) +
                    ',' + Num(run.reference.y) + " color=" + Color(run.color) + " rop2=" + std::to_string(run.rop2);
    Add(std::move(s));
  }

  // A copy taken under the lock, so a caller never sees a line half appended by Add.
  std::string Text() {
    std::lock_guard<std::mutex> lock(mu_);
    return text_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    text_.clear();
  }

 private:
  void Add(std::string line) {
    std::lock_guard<std::mutex> lock(mu_);
    text_ += line;
    text_ += '\n';
  }
  int w_, h_;
  int depth_ = 0;
  std::mutex mu_;
  std::string text_;
};

// CreateRecordingDC pairs DcKind::Recording with a RecordingBackend, and the static_cast relies on
// that pairing. Other DCs give null, so RecordingText returns an empty string and RecordingClear
// returns false.
RecordingBackend* RecorderOf(HDC hdc) {
  if (GetDcKind(hdc) != DcKind::Recording) return nullptr;
  return static_cast<RecordingBackend*>(GetDcBackend(hdc));
}

}  // namespace

HDC CreateRecordingDC(int width, int height) {
  // Each side must be from 1 to 1000000; anything else fails with ERROR_INVALID_PARAMETER and
  // handle 0.
  if (width < 1 || height < 1 || width > 1000000 || height > 1000000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DeviceInfo info;
  info.width = width;
  info.height = height;
  return CreateBackendDC(DcKind::Recording, std::make_unique<RecordingBackend>(width, height), info);
}

std::string RecordingText(HDC hdc) {
  RecordingBackend* r = RecorderOf(hdc);
  return r ? r->Text() : std::string();
}

bool RecordingClear(HDC hdc) {
  RecordingBackend* r = RecorderOf(hdc);
  if (!r) return false;
  r->Clear();
  return true;
}

}  // namespace gdi

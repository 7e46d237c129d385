// TextOut, ExtTextOut, extents and metrics: the DC front's text calls. The
// layout (advances in whole device pixels, alignment, escapement) is made
// once here and handed to the backend as a TextRun.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/backend.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font_cache.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/text.h"
#include "platform/gdi/meta_hook.h"

namespace gdi {
namespace {

constexpr uint32_t kUndecodable = 0x30FB;  // "・"

// Decodes only the first code point of s, which holds the kernel's UTF-8 for one CP932 character;
// an empty string or one cut short gives kUndecodable.
uint32_t DecodeUtf8(const std::string& s) {
  if (s.empty()) return kUndecodable;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  if (b[0] < 0x80) return b[0];
  // n is the count of continuation bytes the lead byte announces: 3 from 0xF0 up, 2 from 0xE0 up,
  // else 1.
  int n = b[0] >= 0xF0 ? 3 : b[0] >= 0xE0 ? 2 : 1;
  if (static_cast<int>(s.size()) < n + 1) return kUndecodable;
  // Keeps the lead byte's payload bits, with a mask of 0x1F, 0x0F or 0x07 for n = 1, 2, 3; e.g. C3
  // A9 gives (0x03 << 6) | 0x29 = 0xE9.
  uint32_t c = b[0] & (0x3F >> n);
  for (int i = 1; i <= n; ++i) c = (c << 6) | (b[i] & 0x3F);
  return c;
}

// One decoded character and the span of bytes it came from, so per-byte dx arrays can be indexed
// by it.
struct Char {
  uint32_t code;
  size_t byte;  // where it starts in the text
  size_t len;   // 1 or 2 bytes
};

// Splits CP932 bytes into characters: a lead byte takes the next byte with it, ASCII passes
// through as is, and any other single byte goes through the kernel's conversion; a failed
// conversion gives kUndecodable. Null text gives no characters.
std::vector<Char> Characters(const char* text, size_t count) {
  std::vector<Char> out;
  if (!text) return out;
  out.reserve(count);
  for (size_t i = 0; i < count;) {
    auto b = static_cast<unsigned char>(text[i]);
    if (Kernel_IsLeadByte(b)) {
      // A lead byte in the last position has no trail byte: it becomes one undecodable character
      // and ends the walk.
      if (i + 1 >= count) {
        out.push_back({kUndecodable, i, 1});
        break;
      }
      auto u = Kernel_Cp932ToUtf8(std::string_view(text + i, 2));
      out.push_back({u ? DecodeUtf8(*u) : kUndecodable, i, 2});
      i += 2;
    } else if (b < 0x80) {
      out.push_back({b, i, 1});
      ++i;
    } else {
      auto u = Kernel_Cp932ToUtf8(std::string_view(text + i, 1));
      out.push_back({u ? DecodeUtf8(*u) : kUndecodable, i, 1});
      ++i;
    }
  }
  return out;
}

// Logical-to-device lengths of a unit step on each axis, used to turn device pixels back into
// logical units.
struct Scales {
  double x = 1, y = 1;
  double extraAngle = 0;  // degrees the world transform turns the baseline by
};

// Each scale is the length of a matrix row, e.g. m11 = 2, m12 = 0 gives x = 2; a zero or NaN
// length falls back to 1, so later divisions by it stay finite.
Scales DcScales(const DcObject& dc) {
  Matrix m = DcToDevice(dc);
  Scales s;
  s.x = std::hypot(m.m11, m.m12);
  s.y = std::hypot(m.m21, m.m22);
  if (!(s.x > 0)) s.x = 1;
  if (!(s.y > 0)) s.y = 1;
  if (dc.st.graphicsMode == GM_ADVANCED)
    s.extraAngle = std::atan2(-dc.st.world.m12, dc.st.world.m11) * 180.0 / M_PI;
  return s;
}

// The DC's font, else the stock system font's, else an all-zero LOGFONTA.
LOGFONTA SelectedLogFont(const DcObject& dc) {
  auto f = FindAs<FontObject>(dc.st.font, OBJ_FONT);
  if (f) return f->logfont;
  auto s = FindAs<FontObject>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
  return s ? s->logfont : LOGFONTA{};
}

// The world transform's turn is added to the escapement in tenths of a degree: 30 degrees on an
// escapement of 900 gives 1200.
std::shared_ptr<const SizedFont> DcFont(const DcObject& dc, const LOGFONTA& lf, const Scales& s) {
  LOGFONTA use = lf;
  if (s.extraAngle != 0)
    use.lfEscapement = static_cast<LONG>(std::lround(lf.lfEscapement + s.extraAngle * 10));
  return GetSizedFont(use, s.y, s.x, GetDeviceCapsOf(dc, LOGPIXELSY));
}

// advances and total are in device pixels along the baseline; chars, glyphs and advances run in
// step, one entry per character.
struct Layout {
  std::shared_ptr<const SizedFont> font;
  std::vector<Char> chars;
  std::vector<uint32_t> glyphs;
  std::vector<double> advances;  // device pixels
  double total = 0;
};

// Appends to out's vectors and total, so each caller passes a fresh Layout; false only when no
// sized font is found.
bool MakeLayout(const DcObject& dc, const char* text, size_t count, const INT* dx,
                const Scales& s, const LOGFONTA& lf, Layout& out) {
  out.font = DcFont(dc, lf, s);
  if (!out.font) return false;
  out.chars = Characters(text, count);
  for (const Char& c : out.chars) {
    uint32_t g = out.font->Glyph(c.code);
    out.glyphs.push_back(g);
    double a;
    if (dx) {
      // A forms carry one entry per byte: a double-byte character takes both.
      double l = dx[c.byte] + (c.len == 2 ? dx[c.byte + 1] : 0);
      // A logical dx entry becomes device pixels: dx entries 8 and 8 for one double-byte character
      // at s.x = 2 give 32.
      a = l * s.x;
    } else {
      a = out.font->Advance(g);
    }
    out.advances.push_back(a);
    out.total += a;
  }
  return true;
}

// Rounds halves up (2.5 to 3, -2.5 to -2) and clamps to the int range, so huge coordinates cannot
// overflow the cast.
int Round(double v) { return static_cast<int>(std::clamp(std::floor(v + 0.5), -2147483648.0, 2147483647.0)); }

// All four corners are mapped because a rotated or sheared transform can make any of them the
// extreme one; the result is their rounded bounding box, clamped to keep int64 in range.
Region DeviceRect(const DcObject& dc, const RECT& rc) {
  PointD a = ToDevice(dc, rc.left, rc.top), b = ToDevice(dc, rc.right, rc.bottom);
  PointD c = ToDevice(dc, rc.right, rc.top), d = ToDevice(dc, rc.left, rc.bottom);
  double l = std::min({a.x, b.x, c.x, d.x}), r = std::max({a.x, b.x, c.x, d.x});
  double t = std::min({a.y, b.y, c.y, d.y}), bo = std::max({a.y, b.y, c.y, d.y});
  auto cl = [](double v) { return static_cast<int64_t>(std::clamp(std::floor(v + 0.5), -4e18, 4e18)); };
  return Region::FromRect(cl(l), cl(t), cl(r), cl(bo));
}

// A band along the baseline: u from u0 to u1, v (down from the baseline)
// from v0 to v1, as a device polygon.
std::vector<PointD> Band(PointD o, PointD dir, PointD down, double u0, double u1, double v0,
                         double v1) {
  auto at = [&](double u, double v) {
    return PointD{o.x + dir.x * u + down.x * v, o.y + dir.y * u + down.y * v};
  };
  // Corners in order around the band, so they form one quadrilateral.
  return {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
}

}  // namespace

// Turns each glyph's mask into one-pixel-high rectangles, one for each run of nonzero mask bytes,
// so any coverage at all counts as inked. A mask sits at its pen position rounded, plus the mask's
// own offset; e.g. row bytes 0, 5, 9, 0 at px = 10 give [11, 13).
Region GlyphCoverage(const TextRun& run, const RECT* within) {
  auto font = std::static_pointer_cast<const SizedFont>(run.font);
  if (!font) return Region();
  std::vector<RECT> rects;
  for (size_t i = 0; i < run.glyphs.size() && i < run.positions.size(); ++i) {
    const GlyphMask& m = font->Mask(run.glyphs[i]);
    if (m.width == 0 || m.height == 0) continue;
    int64_t px = Round(run.positions[i].x) + int64_t{m.left};
    int64_t py = Round(run.positions[i].y) + int64_t{m.top};
    // Glyphs wholly outside the within box are skipped before their rows are walked.
    if (within && (px + m.width <= within->left || px >= within->right || py + m.height <= within->top ||
                   py >= within->bottom))
      continue;
    for (int r = 0; r < m.height; ++r) {
      const uint8_t* row = m.px.data() + static_cast<size_t>(r) * m.width;
      int64_t y = py + r;
      // Rows outside the LONG range are dropped; runs in range are clamped at the sides below.
      if (y < -2147483647LL || y >= 2147483647LL) continue;
      for (int c = 0; c < m.width;) {
        if (!row[c]) {
          ++c;
          continue;
        }
        int c0 = c;
        while (c < m.width && row[c]) ++c;
        int64_t x0 = px + c0, x1 = px + c;
        if (x1 <= -2147483647LL || x0 >= 2147483647LL) continue;
        rects.push_back(RECT{static_cast<LONG>(std::max<int64_t>(x0, -2147483647LL)),
                             static_cast<LONG>(y),
                             static_cast<LONG>(std::min<int64_t>(x1, 2147483647LL)),
                             static_cast<LONG>(y + 1)});
      }
    }
  }
  return Region::FromRects(rects);
}

void Backend::DrawText(const TextRun& run, const Region& clip) {
  const RECT box = clip.Box();
  // The coverage is cut to the clip's box first, so glyphs far off are never turned into
  // rectangles, then intersected with the clip itself.
  Region cov = clip.Empty() ? Region() : Region::Combine(GlyphCoverage(run, &box), clip, RGN_AND);
  Paint p = SolidPaint(run.color);
  if (!cov.Empty()) FillRegion(cov, p, run.rop2);
  if (!run.decorations.empty()) FillPolygons(run.decorations, WINDING, p, run.rop2, clip);
}

std::vector<uint32_t> DecodeCp932(const char* text, size_t count) {
  std::vector<uint32_t> out;
  for (const Char& c : Characters(text, count)) out.push_back(c.code);
  return out;
}

// Gives each character a whole number of logical units by rounding the running sum, so the widths
// add up to the rounded total: advances of 2.4, 2.4, 2.4 give sums 2, 5, 7 and widths 2, 3, 2.
bool TextAdvances(HDC hdc, const char* text, int count, std::vector<INT>& dx,
                  std::vector<uint32_t>& unicode) {
  dx.clear();
  unicode.clear();
  auto dc = FindDc(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return false;
  Scales s = DcScales(*dc);
  Layout lay;
  if (!MakeLayout(*dc, text, static_cast<size_t>(count), nullptr, s, SelectedLogFont(*dc), lay))
    return false;
  // Whole logical units that add up to the measured extent.
  double sum = 0;
  int given = 0;
  for (size_t i = 0; i < lay.chars.size(); ++i) {
    sum += lay.advances[i] / s.x;
    int upto = Round(sum);
    dx.push_back(upto - given);
    given = upto;
    unicode.push_back(lay.chars[i].code);
  }
  return true;
}

}  // namespace gdi

using namespace gdi;

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (count > 0 && !text) return FALSE;
  GDI_META(hdc, Text(x, y, options, rect, text, count, dx));
  if (count > 0x7FFFFFFF) return FALSE;
  const LOGFONTA lf = SelectedLogFont(*dc);
  Scales s = DcScales(*dc);
  Layout lay;
  if (!MakeLayout(*dc, text, count, dx, s, lf, lay)) return FALSE;
  const SizedFont& f = *lay.font;

  const UINT align = dc->st.textAlign;
  const bool updateCp = (align & TA_UPDATECP) != 0;
  // With TA_UPDATECP the current position is the reference and x, y are ignored.
  PointD refLog = updateCp ? dc->st.pos : PointD{double(x), double(y)};
  PointD ref = ToDevice(*dc, refLog.x, refLog.y);
  const double a = f.angle * M_PI / 180.0;
  // dir runs along the baseline and down perpendicular to it, in y-down device space: at 0 degrees
  // (1, 0) and (0, 1), at 90 degrees dir is (0, -1), up the page.
  const PointD dir{std::cos(a), -std::sin(a)}, down{std::sin(a), std::cos(a)};
  // The TA_CENTER and TA_BASELINE masks take in TA_RIGHT and TA_BOTTOM, so h and v are the whole
  // horizontal and vertical alignment.
  const UINT h = align & TA_CENTER, v = align & TA_BASELINE;
  const double W = lay.total;
  // Shifts the start along the baseline: a width of 60 centred starts 30 before the reference.
  double hs = h == TA_CENTER ? -W / 2 : h == TA_RIGHT ? -W : 0;
  // TA_TOP puts the baseline an ascent below the reference, TA_BOTTOM a descent above it.
  double vs = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -f.descent : f.ascent;
  PointD origin{ref.x + dir.x * hs + down.x * vs, ref.y + dir.y * hs + down.y * vs};
  // Unrotated text starts on a whole pixel so every glyph mask lands on the pixel grid.
  if (f.angle == 0) origin = PointD{std::floor(origin.x + 0.5), std::floor(origin.y + 0.5)};

  if (dc->backend) {
    // ETO_CLIPPED narrows only the text's clip; the ETO_OPAQUE box is filled within the DC's clip
    // alone.
    const Region base = EffectiveClip(*dc);
    Region clip = base;
    if ((options & ETO_CLIPPED) && rect)
      clip = Region::Combine(clip, DeviceRect(*dc, *rect), RGN_AND);
    if ((options & ETO_OPAQUE) && rect) {
      Region box = Region::Combine(DeviceRect(*dc, *rect), base, RGN_AND);
      if (!box.Empty()) dc->backend->FillRegion(box, SolidPaint(dc->st.bk), R2_COPYPEN);
    } else if (dc->st.bkMode == OPAQUE && W > 0) {
      dc->backend->FillPolygons({Band(origin, dir, down, 0, W, -f.ascent, f.descent)}, WINDING,
                                SolidPaint(dc->st.bk), R2_COPYPEN, clip);
    }
    if (!lay.chars.empty()) {
      TextRun run;
      run.text.assign(text, count);
      for (const auto& c : lay.chars) run.chars.push_back(c.code);
      run.logfont = lf;
      run.family = f.face->family;
      run.fontFile = f.face->file;
      run.faceIndex = f.face->index;
      run.emPixels = f.em;
      run.scaleX = f.sx;
      run.escapement = f.angle;
      run.emboldened = f.embolden;
      run.slanted = f.slant;
      run.reference = ref;
      run.origin = origin;
      run.glyphs = lay.glyphs;
      run.font = lay.font;
      run.advances = lay.advances;
      // Each glyph sits at the running sum of the advances before it along the baseline.
      double u = 0;
      for (double adv : lay.advances) {
        run.positions.push_back(PointD{origin.x + dir.x * u, origin.y + dir.y * u});
        u += adv;
      }
      // Device pixels per font design unit.
      const double unit = f.em / f.face->upem;
      if (lf.lfUnderline) {
        double t = std::max(1.0, std::round(f.face->underlineThick * unit));
        double pos = std::max(1.0, std::round(-f.face->underlinePos * unit));
        // The underline is at least a pixel thick and a pixel below the baseline, and moved up to
        // end within the descent: descent 3 with thickness 1 puts it at most 2 down.
        pos = std::min(pos, std::max(1.0, f.descent - t));
        run.decorations.push_back(Band(origin, dir, down, 0, W, pos, pos + t));
      }
      if (lf.lfStrikeOut) {
        double t = std::max(1.0, std::round(f.face->strikeSize * unit));
        // The strike position is above the baseline, so it is negated where down is positive.
        double pos = std::round(f.face->strikePos * unit);
        run.decorations.push_back(Band(origin, dir, down, 0, W, -pos, -pos + t));
      }
      run.color = dc->st.text;
      run.rop2 = dc->st.rop2;
      dc->backend->DrawText(run, clip);
    }
  }
  if (updateCp) {
    // Left alignment moves the current position past the text by W, right alignment back by W, and
    // centred text leaves it at the reference.
    double move = h == TA_CENTER ? 0 : h == TA_RIGHT ? -W : W;
    PointD end{ref.x + dir.x * move - dc->origin.x, ref.y + dir.y * move - dc->origin.y};
    Matrix inv;
    // The DC origin is taken off before the inverse of DcToDevice maps back to logical units; a
    // matrix without an inverse leaves the position as it was.
    if (DcToDevice(*dc).Invert(inv)) dc->st.pos = inv.Apply(end.x, end.y);
  }
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  // A negative count is refused before it is cast to unsigned.
  if (count < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
  auto dc = FindDc(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  Scales s = DcScales(*dc);
  Layout lay;
  if (!MakeLayout(*dc, text, static_cast<size_t>(count), nullptr, s, SelectedLogFont(*dc), lay))
    return FALSE;
  // Device extents go back to logical units through the same scales that made them.
  size->cx = Round(lay.total / s.x);
  size->cy = Round((lay.font->ascent + lay.font->descent) / s.y);
  return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, SIZE* size) {
  return GetTextExtentPoint32A(hdc, text, count, size);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  auto dc = FindDc(hdc);
  if (!dc || !tm) return FALSE;
  Scales s = DcScales(*dc);
  const LOGFONTA lf = SelectedLogFont(*dc);
  auto f = DcFont(*dc, lf, s);
  if (!f) return FALSE;
  std::memset(tm, 0, sizeof *tm);
  // Font metrics are device pixels; ly and lx divide them back into logical units on each axis.
  auto ly = [&](int v) { return Round(v / s.y); };
  auto lx = [&](int v) { return Round(v / s.x); };
  tm->tmAscent = ly(f->ascent);
  tm->tmDescent = ly(f->descent);
  tm->tmHeight = ly(f->ascent + f->descent);
  tm->tmInternalLeading = ly(f->internalLeading);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = lx(f->avgWidth);
  tm->tmMaxCharWidth = lx(f->maxWidth);
  tm->tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
  tm->tmOverhang = 0;
  tm->tmDigitizedAspectX = GetDeviceCapsOf(*dc, LOGPIXELSX);
  tm->tmDigitizedAspectY = GetDeviceCapsOf(*dc, LOGPIXELSY);
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFC;
  tm->tmDefaultChar = 0x81;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic ? 255 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 255 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 255 : 0;
  // Low bit set means variable pitch; vector and TrueType outlines.
  bool fixed = f->Advance(f->Glyph('i')) == f->Advance(f->Glyph('W'));
  tm->tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | 0x06 | (fixed ? 0 : 1));
  // A request for DEFAULT_CHARSET reports SHIFTJIS_CHARSET.
  tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? static_cast<BYTE>(SHIFTJIS_CHARSET) : lf.lfCharSet;
  return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR face) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  const LOGFONTA lf = SelectedLogFont(*dc);
  size_t len = strnlen(lf.lfFaceName, LF_FACESIZE);
  // With no buffer the answer is the length the name needs, terminator included.
  if (!face) return static_cast<int>(len + 1);
  if (count <= 0) return 0;
  // Copies at most count - 1 bytes and returns the copied count plus one: a name of 5 with count 3
  // copies 2 and returns 3.
  size_t n = std::min(len, static_cast<size_t>(count - 1));
  std::memcpy(face, lf.lfFaceName, n);
  face[n] = 0;
  return static_cast<int>(n + 1);
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, INT* widths) {
  auto dc = FindDc(hdc);
  // widths must hold last - first + 1 entries; codes stop at 0xFFFF, the largest that splits into
  // two bytes.
  if (!dc || !widths || last < first || last > 0xFFFF) return FALSE;
  Scales s = DcScales(*dc);
  auto f = DcFont(*dc, SelectedLogFont(*dc), s);
  if (!f) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    char bytes[2];
    size_t n = 0;
    // A code above 0xFF is a lead and a trail byte, e.g. 0x8140 as 0x81, 0x40; a lead byte alone
    // decodes to kUndecodable and takes its width.
    if (c > 0xFF) bytes[n++] = static_cast<char>(c >> 8);
    bytes[n++] = static_cast<char>(c & 0xFF);
    auto chars = DecodeCp932(bytes, n);
    uint32_t code = chars.empty() ? kUndecodable : chars[0];
    widths[c - first] = Round(f->Advance(f->Glyph(code)) / s.x);
  }
  return TRUE;
}

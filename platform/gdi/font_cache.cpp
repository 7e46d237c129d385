// fontconfig and FreeType behind the layer's fonts, with their caches.
#include "platform/gdi/font_cache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/gdi/fontconfig_end.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/config.h"
#include "platform/kernel/text.h"

namespace gdi {

// Per-SizedFont memo of character-to-glyph index, glyph-to-pixel advance and glyph-to-mask. Its
// maps are only touched under Lock(). Masks are held through unique_ptr, so a reference returned
// by Mask stays valid when the map rehashes.
struct SizedFont::Cache {
  std::unordered_map<uint32_t, uint32_t> glyphs;
  std::unordered_map<uint32_t, int> advances;
  std::unordered_map<uint32_t, std::unique_ptr<GlyphMask>> masks;
};

namespace {

// The one lock over fontconfig, FreeType and every cache below.
std::recursive_mutex& Lock() {
  // Recursive because locked entry points call each other. For example, ResolveFamily calls
  // FamilyInstalled while already holding the lock.
  static std::recursive_mutex m;
  return m;
}

// Process-wide font state. Every use of it in this file happens under Lock().
struct Library {
  FT_Library ft = nullptr;
  // Opened faces are never dropped by ResetFontCache. Each FT_Face stays open until this object is
  // destroyed.
  std::map<std::pair<std::string, int>, std::shared_ptr<FaceInfo>> faces;  // file, index
  std::map<std::string, bool> installed;                                  // family -> any font
  std::map<std::tuple<std::string, bool, bool>, std::tuple<std::shared_ptr<FaceInfo>, bool, bool>>
      matches;  // family, bold, italic -> face, embolden, slant
  std::map<std::string, std::string> families;  // suite face (CP932) -> family
  // Keyed by face file#index, em in 1/64 px, stretch in 1/4096, angle in 1/100 degree, the two
  // synthesis flags and the requested cell height.
  std::map<std::tuple<std::string, int64_t, int64_t, int64_t, bool, bool, int>,
           std::shared_ptr<SizedFont>>
      sized;
  unsigned generation = 0;  // ResetFontCache's calls
  // Sized fonts go first, then each FT_Face is closed, and only then the FreeType library. Faces
  // must be done before the library that created them.
  ~Library() {
    sized.clear();
    for (auto& [k, f] : faces)
      if (f->ft) FT_Done_Face(static_cast<FT_Face>(f->ft));
    faces.clear();
    if (ft) FT_Done_FreeType(ft);
  }
};

// The first call starts fontconfig and FreeType. If FreeType fails to start, ft stays null and the
// next call tries again.
Library& Lib() {
  static Library lib;
  if (!lib.ft) {
    FcInit();
    FT_Init_FreeType(&lib.ft);
    EndFontconfigAtExit();
  }
  return lib;
}

// Yields an empty string when the text does not convert, and FamilyInstalled treats an empty
// family as not installed.
std::string Utf8(const std::string& cp932) {
  auto u = Kernel_Cp932ToUtf8(cp932);
  return u ? *u : std::string();
}

// Faces are shared per file and index, and keep the family name of whichever match loaded them
// first. A failed open is not cached, so it is retried on the next request.
std::shared_ptr<FaceInfo> LoadFace(const std::string& file, int index, const std::string& family) {
  Library& lib = Lib();
  auto key = std::make_pair(file, index);
  auto it = lib.faces.find(key);
  if (it != lib.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (!lib.ft || FT_New_Face(lib.ft, file.c_str(), index, &face) != 0) return nullptr;
  // Selects the Unicode charmap so that SizedFont::Glyph looks up Unicode code points.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  auto info = std::make_shared<FaceInfo>();
  info->family = family;
  info->file = file;
  info->index = index;
  info->ft = face;
  info->upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The Windows cell comes from the OS/2 table when it gives a non-zero cell. Otherwise the face's
  // ascender and descender are used, with the descender's sign flipped to make it positive.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    info->winAscent = os2->usWinAscent;
    info->winDescent = os2->usWinDescent;
    info->avgWidth = os2->xAvgCharWidth;
    info->strikePos = os2->yStrikeoutPosition;
    info->strikeSize = os2->yStrikeoutSize;
  } else {
    info->winAscent = face->ascender;
    info->winDescent = -face->descender;
  }
  // Last resort for a face with no usable cell: upem 1000 gives an ascent of 875 and a descent of
  // 125.
  if (info->winAscent + info->winDescent <= 0) {
    info->winAscent = info->upem * 7 / 8;
    info->winDescent = info->upem / 8;
  }
  // Windows takes the average width of CJK faces from their half-width
  // letters; an OS/2 average beyond 3/4 em counts the full-width ones.
  FT_UInt gx = FT_Get_Char_Index(face, 'x');
  FT_Fixed adv = 0;
  // For example, with upem 1000 an OS/2 average of 900 exceeds 750, so the advance of 'x' replaces
  // it.
  if ((info->avgWidth <= 0 || info->avgWidth > info->upem * 3 / 4) && gx &&
      FT_Get_Advance(face, gx, FT_LOAD_NO_SCALE, &adv) == 0)
    info->avgWidth = static_cast<int>(adv);
  if (info->avgWidth <= 0) info->avgWidth = info->upem / 2;
  info->maxAdvance = face->max_advance_width > 0 ? face->max_advance_width : info->upem;
  // Defaults are an underline 1/10 em below the baseline, 1/20 em thick.
  info->underlinePos = face->underline_position ? face->underline_position : -info->upem / 10;
  info->underlineThick = face->underline_thickness > 0 ? face->underline_thickness : info->upem / 20;
  if (info->strikeSize <= 0) info->strikeSize = info->underlineThick;
  // Default strikeout height: a winAscent of 880 at upem 1000 gives 264 + 50 = 314 units.
  if (info->strikePos <= 0) info->strikePos = info->winAscent * 3 / 10 + info->upem / 20;
  info->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  info->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  lib.faces[key] = info;
  return info;
}

// The face a family's best match gives for a style.
std::shared_ptr<FaceInfo> MatchFace(const std::string& family, bool bold, bool italic,
                                    bool* embolden, bool* slant) {
  // Results are cached per family and style, including a null face when nothing matched. A failed
  // match is therefore not retried until ResetFontCache clears it.
  Library& lib = Lib();
  auto key = std::make_tuple(family, bold, italic);
  auto it = lib.matches.find(key);
  if (it == lib.matches.end()) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable fonts are asked for, since masks are rendered from outlines.
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    std::shared_ptr<FaceInfo> face;
    bool emb = false, sl = false;
    if (m) {
      FcChar8* file = nullptr;
      int index = 0, weight = FC_WEIGHT_REGULAR, fslant = FC_SLANT_ROMAN;
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(m, FC_SLANT, 0, &fslant);
      FcChar8* fam = nullptr;
      std::string famName = family;
      if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch)
        famName = reinterpret_cast<const char*>(fam);
      if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
        face = LoadFace(reinterpret_cast<const char*>(file), index, famName);
      // fontconfig's synthetic rules may report a regular face as bold or
      // oblique; the face's own style says what it has.
      emb = bold && weight < FC_WEIGHT_DEMIBOLD;
      sl = italic && fslant == FC_SLANT_ROMAN;
      if (face) {
        // The loaded face's own style flags decide the synthesis: embolden when bold is wanted but
        // the face is not bold, and slant likewise for italic.
        emb = bold && !face->bold;
        sl = italic && !face->italic;
      }
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    it = lib.matches.emplace(key, std::make_tuple(face, emb, sl)).first;
  }
  if (embolden) *embolden = std::get<1>(it->second);
  if (slant) *slant = std::get<2>(it->second);
  return std::get<0>(it->second);
}

// "ＭＳ ゴシック" and its kin, as the suite names them (CP932 at run time).
const char* const kBuiltIn[][2] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
};

// Scans a freshly built FaceTable each time. Returns an empty family when the face is not listed.
std::string TableFamily(const std::string& faceCp932) {
  for (const auto& [face, family] : FaceTable())
    if (face == faceCp932) return family;
  return std::string();
}

}  // namespace

// Answers are cached per family, negatives included, until ResetFontCache.
bool FamilyInstalled(const std::string& family) {
  if (family.empty()) return false;
  std::lock_guard<std::recursive_mutex> g(Lock());
  Library& lib = Lib();
  auto it = lib.installed.find(family);
  if (it != lib.installed.end()) return it->second;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  bool any = fs && fs->nfont > 0;
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  lib.installed[family] = any;
  return any;
}

// Entries from the FontMap section come first, then fonts, then the built-ins. Because the first
// entry of a face wins, configuration overrides the built-in mapping. Keys that do not convert to
// CP932 are skipped.
std::vector<std::pair<std::string, std::string>> FaceTable() {
  std::vector<std::pair<std::string, std::string>> out;
  auto add = [&out](const std::string& face, const std::string& family) {
    if (face.empty() || family.empty()) return;
    for (auto& e : out)
      if (e.first == face) return;  // the first entry of a face wins
    out.emplace_back(face, family);
  };
  // vek.conf holds UTF-8; the suite's faces are CP932.
  for (const char* section : {"FontMap", "fonts"})
    for (const auto& [k, v] : Kernel_ConfigSection(section))
      if (auto face = Kernel_Utf8ToCp932(k)) add(*face, v);
  for (const auto& e : kBuiltIn) add(e[0], e[1]);
  return out;
}

// Resolution order: the table's family, then the face name itself in UTF-8, then the table family
// of the first built-in face, then "sans-serif". Each step is used only if fontconfig reports it
// installed. The outcome, fallback included, is cached per CP932 face.
std::string ResolveFamily(const std::string& faceCp932) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Library& lib = Lib();
  auto it = lib.families.find(faceCp932);
  if (it != lib.families.end()) return it->second;
  std::string family = TableFamily(faceCp932);
  if (!FamilyInstalled(family)) {
    family = Utf8(faceCp932);
    if (!FamilyInstalled(family)) {
      family = TableFamily("ＭＳ ゴシック");
      if (!FamilyInstalled(family)) family = "sans-serif";
    }
  }
  lib.families[faceCp932] = family;
  return family;
}

std::shared_ptr<FaceInfo> GetFace(const std::string& family, bool bold, bool italic,
                                  bool* embolden, bool* slant) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return MatchFace(family, bold, italic, embolden, slant);
}

std::shared_ptr<const SizedFont> GetSizedFont(const LOGFONTA& lfIn, double yScale, double xScale,
                                              int dpiY) {
  LOGFONTA lf = lfIn;
  // Forces a terminator so a face name that fills the whole array cannot run past it.
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  // Called before taking the lock here; ResolveFamily takes the same recursive lock itself.
  std::string family = ResolveFamily(lf.lfFaceName);
  std::lock_guard<std::recursive_mutex> g(Lock());
  bool bold = lf.lfWeight >= 600, italic = lf.lfItalic != 0;
  bool emb = false, sl = false;
  auto face = MatchFace(family, bold, italic, &emb, &sl);
  if (!face) return nullptr;

  // Zero, negative, NaN or infinite scales fall back to 1.
  if (!(yScale > 0) || !std::isfinite(yScale)) yScale = 1;
  if (!(xScale > 0) || !std::isfinite(xScale)) xScale = 1;
  const double cellUnits = face->winAscent + face->winDescent;
  double em;
  double cell = 0;  // device pixels when the cell height was asked
  // A negative height is the em height. A positive height is the whole cell: lfHeight 20 at scale
  // 1, with upem 1000 and a cell of 1100 units, gives em 18.18 and cell 20.
  if (lf.lfHeight < 0) {
    em = -static_cast<double>(lf.lfHeight) * yScale;
  } else if (lf.lfHeight > 0) {
    cell = std::round(lf.lfHeight * yScale);
    em = lf.lfHeight * yScale * face->upem / cellUnits;
  } else {
    // A height of 0 means 12 points at the device's dpiY, which is 16 px at 96.
    em = 12.0 * (dpiY > 0 ? dpiY : 96) / 72.0;
  }
  // Glyph masks are kept one byte a pixel: an em beyond 8000 device pixels
  // (below one) would only exhaust memory.
  em = std::min(std::max(em, 1.0), 8000.0);
  double sx = 1;
  if (lf.lfWidth != 0) {
    // For example, em 16, avgWidth 500 and upem 1000 give a natural width of 8. A requested
    // lfWidth of 12 then yields sx 1.5, clamped to 0.01..100.
    double natural = em * face->avgWidth / face->upem;
    double want = std::abs(static_cast<double>(lf.lfWidth)) * xScale;
    if (natural > 0) sx = std::min(std::max(want / natural, 0.01), 100.0);
  }
  // Escapement is in tenths of a degree and is normalised to [0, 360), so -900 becomes 270.
  double angle = std::fmod(lf.lfEscapement / 10.0, 360.0);
  if (angle < 0) angle += 360.0;

  // Rounding the parts of the key lets requests that differ by less than its steps share one
  // SizedFont.
  auto key = std::make_tuple(face->file + "#" + std::to_string(face->index),
                             std::llround(em * 64), std::llround(sx * 4096),
                             std::llround(angle * 100), emb, sl, static_cast<int>(cell));
  Library& lib = Lib();
  auto it = lib.sized.find(key);
  if (it != lib.sized.end()) return it->second;

  auto f = std::make_shared<SizedFont>();
  f->face = face;
  f->em = em;
  f->sx = sx;
  f->angle = angle;
  f->embolden = emb;
  f->slant = sl;
  // With em 16, winAscent 880, winDescent 220 and upem 1000, ascent is 14 and total is 18. That
  // leaves descent 4 and internal leading 18 - 16 = 2. A requested cell replaces the total.
  f->ascent = static_cast<int>(std::lround(em * face->winAscent / face->upem));
  int total = cell > 0 ? static_cast<int>(cell)
                       : static_cast<int>(std::lround(em * cellUnits / face->upem));
  f->descent = std::max(0, total - f->ascent);
  f->internalLeading = std::max(0, f->ascent + f->descent - static_cast<int>(std::lround(em)));
  f->avgWidth = static_cast<int>(std::lround(em * face->avgWidth * sx / face->upem));
  f->maxWidth = static_cast<int>(std::lround(em * face->maxAdvance * sx / face->upem));
  f->cache = std::make_shared<SizedFont::Cache>();
  lib.sized[key] = f;
  return f;
}

// Index 0 (no glyph) is cached like any other answer.
uint32_t SizedFont::Glyph(uint32_t code) const {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = cache->glyphs.find(code);
  if (it != cache->glyphs.end()) return it->second;
  uint32_t gi = FT_Get_Char_Index(static_cast<FT_Face>(face->ft), code);
  cache->glyphs[code] = gi;
  return gi;
}

// Scales the unscaled advance by em * sx / upem: 500 units at em 16, sx 1 and upem 1000 give 8 px.
// A failed lookup is cached as 0.
int SizedFont::Advance(uint32_t glyph) const {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = cache->advances.find(glyph);
  if (it != cache->advances.end()) return it->second;
  FT_Fixed adv = 0;
  int px = 0;
  if (FT_Get_Advance(static_cast<FT_Face>(face->ft), glyph, FT_LOAD_NO_SCALE, &adv) == 0)
    px = static_cast<int>(std::lround(static_cast<double>(adv) * em * sx / face->upem));
  cache->advances[glyph] = px;
  return px;
}

const GlyphMask& SizedFont::Mask(uint32_t glyph) const {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = cache->masks.find(glyph);
  if (it != cache->masks.end()) return *it->second;
  auto mask = std::make_unique<GlyphMask>();
  FT_Face ft = static_cast<FT_Face>(face->ft);
  // Sets the size at 72 dpi so one point is one device pixel; em * 64 is the 26.6 fixed-point
  // size. If this fails, an empty mask is cached.
  if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) == 0) {
    // FreeType's y axis points up: stretch, slant, then turn.
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a), k = slant ? 0.2 : 0.0;
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::lround(c * sx * 65536));
    m.xy = static_cast<FT_Fixed>(std::lround((c * k - s) * 65536));
    m.yx = static_cast<FT_Fixed>(std::lround(s * sx * 65536));
    m.yy = static_cast<FT_Fixed>(std::lround((s * k + c) * 65536));
    FT_Vector delta{0, 0};
    FT_Set_Transform(ft, &m, &delta);
    // Embedded bitmaps are skipped so the outline, and with it the transform and emboldening, is
    // always what gets rendered.
    FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(ft, glyph, flags) == 0 &&
        ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (embolden)
        FT_Outline_Embolden(&ft->glyph->outline, static_cast<FT_Pos>(std::lround(em * 64 / 24)));
      if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) == 0) {
        const FT_Bitmap& bm = ft->glyph->bitmap;
        mask->left = ft->glyph->bitmap_left;
        // FreeType's bitmap_top counts up from the baseline, while the mask's y runs down, hence
        // the sign flip.
        mask->top = -ft->glyph->bitmap_top;
        mask->width = static_cast<int>(bm.width);
        mask->height = static_cast<int>(bm.rows);
        mask->px.assign(static_cast<size_t>(mask->width) * mask->height, 0);
        for (int r = 0; r < mask->height; ++r) {
          // Each row starts at pitch bytes from the last. Pixel col sits in byte col >> 3, bit 7 -
          // (col & 7), most significant bit first.
          const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
          for (int col = 0; col < mask->width; ++col)
            mask->px[static_cast<size_t>(r) * mask->width + col] =
                (row[col >> 3] >> (7 - (col & 7))) & 1;
        }
      }
    }
    // Clears the transform because the FT_Face is shared by every SizedFont of this file and
    // index.
    FT_Set_Transform(ft, nullptr, nullptr);
  }
  // The reference is taken before the move; the unique_ptr keeps the mask at the same address
  // inside the map.
  const GlyphMask& ref = *mask;
  cache->masks[glyph] = std::move(mask);
  return ref;
}

unsigned FontCacheGeneration() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Lib().generation;
}

// Drops the family, installed, match and sized-font caches but keeps opened faces. SizedFonts
// already handed out stay usable through their shared_ptrs. Bumping the generation also makes
// InstalledFamilies rebuild its list.
void ResetFontCache() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Library& lib = Lib();
  ++lib.generation;
  lib.families.clear();
  lib.installed.clear();
  lib.sized.clear();
  lib.matches.clear();
}

}  // namespace gdi

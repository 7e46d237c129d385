// Faces and sizes behind the layer's fonts (internal): fontconfig picks the
// file, FreeType measures and renders it. Everything here is cached and
// guarded by one lock, so any thread may draw text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace gdi {

// One font file's face and its design metrics (font units).
struct FaceInfo {
  std::string family;  // fontconfig family (UTF-8)
  std::string file;
  int index = 0;
  void* ft = nullptr;  // FT_Face
  int upem = 1000;
  int winAscent = 0, winDescent = 0;  // what Windows calls the cell
  int avgWidth = 0;
  int maxAdvance = 0;
  int underlinePos = 0, underlineThick = 0;  // position below the baseline is negative
  int strikePos = 0, strikeSize = 0;
  bool bold = false, italic = false;  // the face's own style
};

// One glyph as a 1-bit mask: pixel (c, r) lies at pen + (left + c, top + r)
// in device pixels (y down).
struct GlyphMask {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> px;  // width x height, 1 = ink
};

// A face at one size, stretch, angle and synthesis, in device pixels.
class SizedFont {
 public:
  std::shared_ptr<FaceInfo> face;
  double em = 16;      // em height, device pixels
  double sx = 1;       // horizontal stretch
  double angle = 0;    // degrees counter-clockwise on the device
  bool embolden = false;
  bool slant = false;
  int ascent = 0, descent = 0, internalLeading = 0;
  int avgWidth = 0, maxWidth = 0;

  // The glyph of a character and its advance in whole device pixels.
  uint32_t Glyph(uint32_t code) const;
  int Advance(uint32_t glyph) const;
  // The mask of a glyph (kept; valid while this font lives).
  const GlyphMask& Mask(uint32_t glyph) const;

  struct Cache;
  std::shared_ptr<Cache> cache;
};

// The installed fontconfig family a suite face (CP932) stands for: the face
// table, else the face as a family, else the family of "ＭＳ ゴシック".
std::string ResolveFamily(const std::string& faceCp932);
// True when fontconfig has a font of this family (UTF-8).
bool FamilyInstalled(const std::string& family);
// The suite faces of the face table (CP932) with their families (UTF-8).
std::vector<std::pair<std::string, std::string>> FaceTable();
// Changes each time ResetFontCache drops the caches: a cache of fontconfig's
// answers kept beside these is current while its number matches.
unsigned FontCacheGeneration();

// The font for a LOGFONTA on a device: yScale/xScale are device pixels per
// logical unit, dpiY the device's LOGPIXELSY. Null when no font can be had.
std::shared_ptr<const SizedFont> GetSizedFont(const LOGFONTA& lf, double yScale, double xScale,
                                              int dpiY);
// An installed family's face at its regular style (for enumeration).
std::shared_ptr<FaceInfo> GetFace(const std::string& family, bool bold, bool italic,
                                  bool* embolden, bool* slant);

}  // namespace gdi

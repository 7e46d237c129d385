// EnumFontFamiliesExA: the face table's suite faces whose family is
// installed, then every installed family under its fontconfig name (CP932).
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_cache.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/text.h"

namespace gdi {
namespace {

// One enumerable family. A family listed both in the face table and by fontconfig yields two
// entries with different faces.
struct Family {
  std::string face;      // CP932, as enumerated
  std::string family;    // fontconfig (UTF-8)
  std::string fullName;  // CP932
  std::vector<BYTE> charsets;
};

// Character sets a family covers, judged by a character typical of each.
std::vector<BYTE> Charsets(FcCharSet* cs) {
  std::vector<BYTE> out;
  // With no character set the family gets no sets here; ListFamilies then gives it ANSI_CHARSET
  // alone.
  if (!cs) return out;
  if (FcCharSetHasChar(cs, 'A') && FcCharSetHasChar(cs, 'z')) out.push_back(ANSI_CHARSET);
  if (FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x6F22)) out.push_back(SHIFTJIS_CHARSET);
  if (FcCharSetHasChar(cs, 0xAC00)) out.push_back(HANGUL_CHARSET);
  return out;
}

// Lists every installed font and folds fonts of the same family into one entry, merging their
// character sets. Families whose name does not convert to CP932, or that would not fit in
// lfFaceName with its terminator, are skipped. The list is sorted bytewise by CP932 face.
std::vector<Family> ListFamilies() {
  std::vector<Family> out;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_CHARSET, FC_SCALABLE, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  std::set<std::string> seen;
  if (fs) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
      std::string family = reinterpret_cast<const char*>(fam);
      auto face = Kernel_Utf8ToCp932(family);
      if (!face || face->empty() || face->size() >= LF_FACESIZE) continue;
      FcCharSet* cs = nullptr;
      FcPatternGetCharSet(fs->fonts[i], FC_CHARSET, 0, &cs);
      auto sets = Charsets(cs);
      auto it = std::find_if(out.begin(), out.end(), [&](const Family& f) { return f.family == family; });
      if (it != out.end()) {
        for (BYTE c : sets)
          if (std::find(it->charsets.begin(), it->charsets.end(), c) == it->charsets.end())
            it->charsets.push_back(c);
        continue;
      }
      Family f;
      f.face = *face;
      f.family = family;
      FcChar8* full = nullptr;
      if (FcPatternGetString(fs->fonts[i], FC_FULLNAME, 0, &full) == FcResultMatch) {
        auto fn = Kernel_Utf8ToCp932(reinterpret_cast<const char*>(full));
        if (fn) f.fullName = *fn;
      }
      if (f.fullName.empty()) f.fullName = f.face;
      if (sets.empty()) sets.push_back(ANSI_CHARSET);
      f.charsets = sets;
      out.push_back(std::move(f));
    }
    FcFontSetDestroy(fs);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  std::sort(out.begin(), out.end(), [](const Family& a, const Family& b) { return a.face < b.face; });
  return out;
}

// The installed families, listed once until the font caches are reset:
// listing every font with its character set is the dearest call fontconfig
// has, and a program that sets many texts finds a face for each of them.
std::shared_ptr<const std::vector<Family>> InstalledFamilies() {
  // The generation is read before this mutex is taken, since reading it takes the font-cache lock.
  // The list is rebuilt whenever the generation has changed. Callers keep their shared_ptr, so a
  // rebuild never frees a list still in use.
  static std::mutex lock;
  static std::shared_ptr<const std::vector<Family>> list;
  static unsigned made_at = 0;
  const unsigned now = FontCacheGeneration();
  std::lock_guard<std::mutex> g(lock);
  if (!list || made_at != now) {
    list = std::make_shared<const std::vector<Family>>(ListFamilies());
    made_at = now;
  }
  return list;
}

// Zero-fills, then copies at most size - 1 bytes, so the result is always terminated and long text
// is cut.
void Copy(BYTE* dst, size_t size, const std::string& s) {
  std::memset(dst, 0, size);
  std::memcpy(dst, s.data(), std::min(s.size(), size - 1));
}

}  // namespace
}  // namespace gdi

using namespace gdi;

// Calls proc once per family and character set: face-table entries first, then every installed
// family. A non-empty lfFaceName must match a face exactly, and a charset other than
// DEFAULT_CHARSET filters the sets. Stops and returns 0 as soon as proc returns 0. Otherwise it
// returns proc's last result, or 1 when proc was never called.
int EnumFontFamiliesExA(HDC hdc, LOGFONTA* match, FONTENUMPROCA proc, LPARAM data, DWORD) {
  if (!proc) return 0;
  auto dc = FindDc(hdc);
  // Falls back to 96 dpi when the DC is unknown; the dpi only matters for fonts asked at height 0
  // and for the digitized aspect.
  int dpiY = dc ? GetDeviceCapsOf(*dc, LOGPIXELSY) : 96;
  BYTE wantSet = match ? match->lfCharSet : static_cast<BYTE>(DEFAULT_CHARSET);
  std::string wantFace;
  if (match) wantFace.assign(match->lfFaceName, strnlen(match->lfFaceName, LF_FACESIZE));

  std::vector<Family> list;
  const std::shared_ptr<const std::vector<Family>> shared = InstalledFamilies();
  const std::vector<Family>& installed = *shared;
  for (const auto& [face, family] : FaceTable()) {
    if (!FamilyInstalled(family)) continue;
    auto it = std::find_if(installed.begin(), installed.end(),
                           [&](const Family& f) { return f.family == family; });
    Family f;
    f.face = face;
    f.family = family;
    f.fullName = face;
    // A table entry takes the character sets of its installed family. When fontconfig's list lacks
    // that family, it reports Shift-JIS only.
    f.charsets = it != installed.end() ? it->charsets : std::vector<BYTE>{SHIFTJIS_CHARSET};
    list.push_back(std::move(f));
  }
  list.insert(list.end(), installed.begin(), installed.end());

  int last = 1;
  for (const Family& f : list) {
    if (!wantFace.empty() && f.face != wantFace) continue;
    LOGFONTA lf{};
    Copy(reinterpret_cast<BYTE*>(lf.lfFaceName), LF_FACESIZE, f.face);
    lf.lfHeight = 0;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FF_DONTCARE | VARIABLE_PITCH;
    lf.lfOutPrecision = 3;  // OUT_STROKE_PRECIS, as outline fonts report
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    // Metrics are measured on a 16-pixel em at scale 1. The reported lfHeight is the resulting
    // cell height, ascent plus descent.
    auto sized = GetSizedFont([&] {
      LOGFONTA q = lf;
      q.lfHeight = -16;
      return q;
    }(), 1, 1, dpiY);
    ENUMLOGFONTEXA elf{};
    NEWTEXTMETRICEXA ntm{};
    // When no font can be had, lfHeight stays 0 and every text metric stays zero.
    if (sized) {
      lf.lfHeight = sized->ascent + sized->descent;
      lf.lfWidth = sized->avgWidth;
      TEXTMETRICA& tm = ntm.ntmTm.tm;
      tm.tmHeight = lf.lfHeight;
      tm.tmAscent = sized->ascent;
      tm.tmDescent = sized->descent;
      tm.tmInternalLeading = sized->internalLeading;
      tm.tmAveCharWidth = sized->avgWidth;
      tm.tmMaxCharWidth = sized->maxWidth;
      tm.tmWeight = FW_NORMAL;
      tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = dpiY;
      tm.tmFirstChar = 0x20;
      tm.tmLastChar = 0xFC;
      tm.tmDefaultChar = 0x81;
      tm.tmBreakChar = 0x20;
      tm.tmPitchAndFamily = 0x07;
      ntm.ntmTm.ntmFlags = 0x40;  // NTM_REGULAR
      ntm.ntmTm.ntmSizeEM = static_cast<UINT>(sized->face->upem);
      ntm.ntmTm.ntmCellHeight = static_cast<UINT>(sized->face->winAscent + sized->face->winDescent);
      ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(sized->face->avgWidth);
    }
    Copy(elf.elfFullName, sizeof elf.elfFullName, f.fullName);
    Copy(elf.elfStyle, sizeof elf.elfStyle, "Regular");
    // The same structures are reused for each character set; only the charset fields and the
    // script name change between calls.
    for (BYTE cs : f.charsets) {
      if (wantSet != DEFAULT_CHARSET && cs != wantSet) continue;
      lf.lfCharSet = cs;
      ntm.ntmTm.tm.tmCharSet = cs;
      elf.elfLogFont = lf;
      Copy(elf.elfScript, sizeof elf.elfScript,
           cs == SHIFTJIS_CHARSET ? "Japanese" : cs == HANGUL_CHARSET ? "Hangul" : "Western");
      last = proc(&elf.elfLogFont, &ntm.ntmTm.tm, TRUETYPE_FONTTYPE, data);
      if (last == 0) return 0;
    }
  }
  return last;
}

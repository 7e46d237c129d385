/*
 * Implements `vekdev glyph`. It parses KIND as a whole decimal number, converts TEXT from UTF-8 to
 * CP932, and loads every stroke font from the folder the settings name. It then walks the text one
 * CP932 character at a time. For each character it draws the glyph, reads StrFont_LastGlyph's info
 * back, and prints the code, index, set and where the glyph came from, then "empty", "box" or each
 * stroke as a draw or move to a point. The fonts are closed after the last character.
 */
#include "drawlib/vekdev_glyph.h"

#include <cstdlib>
#include <string>

#include "drawlib/str_font.h"
#include "maker/settings/settings.h"
#include "platform/kernel/text.h"

namespace {

// Indexed by info.set, which is checked to lie in 0..2 before use.
const char* const kKindNames[3] = {"KANJI.", "JIS", "KANGI"};

std::string Utf8(const std::string& cp932) {
  auto text = Kernel_Cp932ToUtf8(cp932);
  return text ? *text : "?";
}

}  // namespace

int VekDev_GlyphCommand(int argc, const char* const* args, FILE* out, FILE* err) {
  if (argc != 2) {
    std::fprintf(err, "usage: vekdev glyph KIND TEXT\n");
    return 2;
  }
  char* end = nullptr;
  long kind = std::strtol(args[0], &end, 10);
  // Rejects both no digits and trailing characters, so "1x" fails. A number outside 0..2 still
  // passes.
  if (end == args[0] || *end) {
    std::fprintf(err, "vekdev glyph: KIND must be a number (0 KANJI., 1 JIS, 2 KANGI)\n");
    return 2;
  }
  auto text = Kernel_Utf8ToCp932(args[1]);
  if (!text) {
    std::fprintf(err, "vekdev glyph: TEXT is not UTF-8 that CP932 can hold\n");
    return 2;
  }
  char folder[MAX_PATH] = "";
  if (!VekIni_GetFontDir(folder) || !StrFont_LoadAll(folder)) {
    std::fprintf(err, "vekdev glyph: no stroke fonts in the font folder [%s]\n", Utf8(folder).c_str());
    return 1;
  }
  for (size_t at = 0; at < text->size();) {
    // A lead byte in the last position counts as a single byte, so substr never reaches past the
    // end.
    size_t width = Kernel_IsLeadByte(static_cast<unsigned char>((*text)[at])) && at + 1 < text->size() ? 2 : 1;
    std::string character = text->substr(at, width);
    at += width;
    StrFont_DrawGlyph(static_cast<int>(kind), character.c_str());
    StrFontGlyphInfo info;
    StrFont_LastGlyph(&info);
    std::fprintf(out, "%s code %04X index %d", Utf8(character).c_str(), info.code, info.index);
    if (info.set >= 0 && info.set < 3) {
      std::fprintf(out, " set %s", kKindNames[info.set]);
      // A cached glyph has no record or key entry to report, so only the cache is named.
      if (info.cached)
        std::fprintf(out, " digit cache");
      else if (info.location >= 0)
        std::fprintf(out, info.set == kStrFontKanji ? " record %d" : " key entry %d", info.location);
    }
    if (info.empty) {
      std::fprintf(out, " empty\n");
      continue;
    }
    if (info.box) {
      std::fprintf(out, " box\n");
      continue;
    }
    std::fprintf(out, "\n");
    int pen;
    double x, y;
    while (StrFont_NextStroke(&pen, &x, &y)) std::fprintf(out, "  %s %.4f %.4f\n", pen == 1 ? "draw" : "move", x, y);
  }
  // Reached only after a successful load; the error returns above never opened the fonts.
  StrFont_Close();
  return 0;
}

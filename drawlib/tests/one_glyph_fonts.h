// Stroke fonts of one glyph for tests: "十" (a plus) in the KANJI., JIS and
// KANGI sets, written into a folder; every other character is missing.
#pragma once

#include <string>
#include <vector>

#include "drawlib/str_font.h"
#include "drawlib/str_font_writer.h"

inline bool OneGlyphFonts_Write(const std::string& folder) {
  const StrFontStrokes plus = {{{0.5, 0}, {0.5, 1}}, {{0, 0.5}, {1, 0.5}}};
  const int index = StrFont_SjisIndex("十");
  StrFontKanjiRecord record;
  if (!StrFontEncode_Kanji(plus, &record)) return false;
  std::vector<StrFontKanjiRecord> records(StrFontLoc_KanjiRecord(index), StrFontEncode_KanjiBox());
  records.back() = record;
  return StrFontWrite_Kanji(folder.c_str(), records) &&
         StrFontWrite_Keyed(folder.c_str(), kStrFontJis, {{StrFontLoc_JisEntry(index), StrFontEncode_Jis(plus)}}) &&
         StrFontWrite_Keyed(folder.c_str(), kStrFontKangi, {{StrFontLoc_KangiEntry(index), StrFontEncode_Kangi(plus)}});
}

/*
 * Maps between paper names, sizes and codes through one fixed table. Each entry has a PWG medium
 * name, a display name, a short name, a size in 0.01 mm and a code: Windows codes first, then the
 * suite's own codes from 0x1000. Sizes are read out of PWG names and matched to table entries with
 * a 1 mm tolerance. Names a user types are turned into PWG names. Each paper in a printer's list
 * gets the standard code or a code from its place in the list.
 */
#include "platform/print/papers.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>

namespace {

struct Standard {
  int code;
  const char* media;
  const char* name;
  const char* shortName;
  int width, length;  // 0.01 mm
};

// Windows codes first, then ours from 0x1000 (their order is fixed: codes
// are stored in ".PPT" files).
const Standard kStandard[] = {
    {1, "na_letter_8.5x11in", "Letter", "Letter", 21590, 27940},
    {5, "na_legal_8.5x14in", "Legal", "Legal", 21590, 35560},
    {8, "iso_a3_297x420mm", "A3", "A3", 29700, 42000},
    {9, "iso_a4_210x297mm", "A4", "A4", 21000, 29700},
    {11, "iso_a5_148x210mm", "A5", "A5", 14800, 21000},
    {12, "jis_b4_257x364mm", "B4 (JIS)", "B4 JIS", 25700, 36400},
    {13, "jis_b5_182x257mm", "B5 (JIS)", "B5 JIS", 18200, 25700},
    {66, "iso_a2_420x594mm", "A2", "A2", 42000, 59400},
    {70, "iso_a6_105x148mm", "A6", "A6", 10500, 14800},
    {88, "jis_b6_128x182mm", "B6 (JIS)", "B6 JIS", 12800, 18200},
    {0x1000, "iso_a0_841x1189mm", "A0", "A0", 84100, 118900},
    {0x1001, "iso_a1_594x841mm", "A1", "A1", 59400, 84100},
    {0x1002, "jis_b0_1030x1456mm", "B0 (JIS)", "B0 JIS", 103000, 145600},
    {0x1003, "jis_b1_728x1030mm", "B1 (JIS)", "B1 JIS", 72800, 103000},
    {0x1004, "jis_b2_515x728mm", "B2 (JIS)", "B2 JIS", 51500, 72800},
    {0x1005, "jis_b3_364x515mm", "B3 (JIS)", "B3 JIS", 36400, 51500},
    {0x1006, "iso_b0_1000x1414mm", "B0 (ISO)", "B0 ISO", 100000, 141400},
    {0x1007, "iso_b1_707x1000mm", "B1 (ISO)", "B1 ISO", 70700, 100000},
    {0x1008, "iso_b2_500x707mm", "B2 (ISO)", "B2 ISO", 50000, 70700},
    {0x1009, "iso_b3_353x500mm", "B3 (ISO)", "B3 ISO", 35300, 50000},
    {0x100A, "iso_b4_250x353mm", "B4 (ISO)", "B4 ISO", 25000, 35300},
    {0x100B, "iso_b5_176x250mm", "B5 (ISO)", "B5 ISO", 17600, 25000},
    {0x100C, "iso_b6_125x176mm", "B6 (ISO)", "B6 ISO", 12500, 17600},
    // Roll widths, by the length of the A and B sheets they cut.
    {0x1010, "roll_297_297x1000mm", "Roll 297", "Roll 297", 29700, 100000},
    {0x1011, "roll_420_420x1000mm", "Roll 420", "Roll 420", 42000, 100000},
    {0x1012, "roll_594_594x1000mm", "Roll 594", "Roll 594", 59400, 100000},
    {0x1013, "roll_841_841x1000mm", "Roll 841", "Roll 841", 84100, 100000},
    {0x1014, "roll_914_914x1000mm", "Roll 914", "Roll 914", 91400, 100000},
    {0x1015, "roll_1067_1067x1000mm", "Roll 1067", "Roll 1067", 106700, 100000},
};

}  // namespace

std::optional<std::pair<int, int>> Prn_PwgSize(const std::string& media) {
  // The size is the part after the last underscore, so a name may hold underscores of its own.
  size_t us = media.rfind('_');
  if (us == std::string::npos) return std::nullopt;
  std::string dim = media.substr(us + 1);
  double unit = 0;
  if (dim.size() > 2 && dim.compare(dim.size() - 2, 2, "mm") == 0)
    unit = 100;
  else if (dim.size() > 2 && dim.compare(dim.size() - 2, 2, "in") == 0)
    unit = 2540;
  else
    return std::nullopt;
  dim.resize(dim.size() - 2);
  size_t x = dim.find('x');
  if (x == std::string::npos) return std::nullopt;
  char* end = nullptr;
  std::string ws = dim.substr(0, x), ls = dim.substr(x + 1);
  double w = std::strtod(ws.c_str(), &end);
  if (ws.empty() || *end) return std::nullopt;
  double l = std::strtod(ls.c_str(), &end);
  if (ls.empty() || *end) return std::nullopt;
  // Both sides must be positive and below 1e7 hundredths of a millimetre (100 m), so the rounded
  // values fit an int.
  if (!(w > 0 && l > 0 && w * unit < 1e7 && l * unit < 1e7)) return std::nullopt;
  // na_letter_8.5x11in gives 8.5 × 2540 = 21590 and 11 × 2540 = 27940. iso_a4_210x297mm gives
  // 21000 × 29700.
  return std::make_pair(static_cast<int>(std::lround(w * unit)), static_cast<int>(std::lround(l * unit)));
}

// The first entry within 100 (1 mm) on both sides wins, and width is compared only with width, so
// a sheet given in landscape matches nothing. 29700 × 42000 finds A3, and 0 means no match.
int Prn_StandardPaperCode(int width, int length) {
  for (const auto& s : kStandard)
    if (std::abs(s.width - width) <= 100 && std::abs(s.length - length) <= 100) return s.code;
  return 0;
}

// Only the code, medium, display name and sizes are set. A null `out` just tests that the code
// exists.
bool Prn_StandardPaper(int code, PrnPaper* out) {
  for (const auto& s : kStandard) {
    if (s.code != code) continue;
    if (out) {
      out->code = s.code;
      out->media = s.media;
      out->displayName = s.name;
      out->width = s.width;
      out->length = s.length;
    }
    return true;
  }
  return false;
}

// Matching ignores case and checks both the short name and the display name, so "b4 jis" and "B4
// (JIS)" both give jis_b4_257x364mm. The result is empty when nothing matches.
std::string Prn_MediaFromShortName(const std::string& name) {
  for (const auto& s : kStandard)
    if (strcasecmp(s.shortName, name.c_str()) == 0 || strcasecmp(s.name, name.c_str()) == 0) return s.media;
  return {};
}

std::vector<std::string> Prn_MediaList(const std::string& text, std::vector<std::string>* unknown) {
  std::vector<std::string> words;
  std::string word;
  // The appended blank flushes the last word.
  for (char c : text + ' ') {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  std::vector<std::string> media;
  for (size_t i = 0; i < words.size(); ++i) {
    if (Prn_PwgSize(words[i])) {
      media.push_back(words[i]);
      continue;
    }
    // Standard names have at most two words ("B4 JIS", "Roll 297").
    if (i + 1 < words.size()) {
      // Word pairs are tried before single words. "A4, B4 JIS foo" gives iso_a4_210x297mm after
      // "A4 B4" fails, then jis_b4_257x364mm from the pair, with "foo" going to unknown.
      // Duplicates are kept.
      std::string pwg = Prn_MediaFromShortName(words[i] + ' ' + words[i + 1]);
      if (!pwg.empty()) {
        media.push_back(pwg);
        ++i;
        continue;
      }
    }
    std::string pwg = Prn_MediaFromShortName(words[i]);
    if (!pwg.empty()) media.push_back(pwg);
    else if (unknown) unknown->push_back(words[i]);
  }
  return media;
}

// Within one list, only the first paper of a standard size takes that standard code. Later papers
// of the same size, and roll-sized media whose names differ from the roll's, get kPaperListBase
// plus their index, so those codes depend on list order. A missing display name becomes the
// standard's name or the first 63 bytes of the medium name.
void Prn_AssignPaperCodes(std::vector<PrnPaper>& papers) {
  std::vector<int> used;
  for (size_t i = 0; i < papers.size(); ++i) {
    PrnPaper& p = papers[i];
    int code = Prn_StandardPaperCode(p.width, p.length);
    // Roll media match only by their own names: a 297 mm roll is no A3. A
    // second medium of a standard size (a borderless variant) keeps a code
    // of its own.
    PrnPaper standard;
    bool taken = false;
    for (int u : used) taken = taken || u == code;
    if (code && !taken && Prn_StandardPaper(code, &standard) && (code < 0x1010 || p.media == standard.media)) {
      used.push_back(code);
      p.code = code;
      if (p.displayName.empty()) p.displayName = standard.displayName;
    } else {
      p.code = kPaperListBase + static_cast<int>(i);
      if (p.displayName.empty()) p.displayName = p.media.substr(0, 63);
    }
  }
}

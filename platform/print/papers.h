// Papers: PWG media names, their sizes and the paper codes of DEVMODE.
// Codes are the Windows DMPAPER numbers where one exists, from 0x1000 our
// fixed table (A0, A1, JIS B0-B3, ISO B, roll widths), 0x2000 + index for
// any other medium of a printer's list, 256 for a user size.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline constexpr short kPaperUser = 256;
inline constexpr int kPaperFixedBase = 0x1000;
inline constexpr int kPaperListBase = 0x2000;

struct PrnPaper {
  std::string media;        // PWG name
  std::string displayName;  // CP932, at most 63 bytes ("A4", "B4 (JIS)")
  int code = 0;
  int width = 0;            // 0.01 mm, portrait
  int length = 0;
  int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;  // 0.01 mm
};

// The size of a PWG self-describing name ("iso_a4_210x297mm",
// "na_letter_8.5x11in"), in 0.01 mm; nullopt when the name has none.
std::optional<std::pair<int, int>> Prn_PwgSize(const std::string& media);
// The code of a standard size (DMPAPER or our fixed table), 0 for none.
// Sizes match within 1 mm.
int Prn_StandardPaperCode(int width, int length);
// A standard code's PWG name and display name; false for other codes.
bool Prn_StandardPaper(int code, PrnPaper* out);
// A PWG name for a standard paper given by its short name ("A4", "B4 JIS",
// "Letter"); empty when unknown. For vek.conf lists written by hand.
std::string Prn_MediaFromShortName(const std::string& name);

// The PWG names of a media list written by hand: PWG names and short or
// display names ("B4 JIS", "B4 (JIS)", "Roll 297"), separated by blanks or
// commas, a name of two words taken whole before its first word alone.
// Words that name no paper go to *unknown (may be null) and are left out.
std::vector<std::string> Prn_MediaList(const std::string& text, std::vector<std::string>* unknown);

// Gives a printer's media list its codes (standard ones, else 0x2000 +
// index) and display names.
void Prn_AssignPaperCodes(std::vector<PrnPaper>& papers);

// The FTF engine's page layout: an FTF file's commands read into the page
// settings, its text lines placed on pages, and the header and footer
// texts expanded for each page. Every length here is in millimetres, x from
// the paper's left edge and y from its top edge down to a text's base line.
//
// The settings hold for the whole file, the last command of a kind winning.
// Overlays, images, escape files, frames, lines, moves, back texts and
// binding are parsed and skipped with a trace line each.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The margins around the text; headers sit in the top one, footers in the
// bottom one.
constexpr double kFtfMarginMm = 15;
constexpr int kFtfTabColumns = 8;

struct FtfSettings {
  std::string paper_name = "A4";  // as PAPERSIZE gave it; "FREE" for a free size
  double paper_width_mm = 210, paper_height_mm = 297;  // turned by PAPERDIR
  bool free_size = false;
  bool landscape = false;
  bool inches = false;             // UNIT ｲﾝﾁ: FREE, FONTSPACE and LINESPACE in inches
  double font_size_pt = 10.5;
  double font_space = 0;           // in the unit
  double line_space = 0;
  std::string face = "ＭＳ 明朝";
  uint8_t rgb[3] = {0, 0, 0};
  std::string title;
  // HEADERLEFT, HEADERMIDDLE, HEADERRIGHT, FOOTERLEFT, FOOTERMIDDLE,
  // FOOTERRIGHT, unexpanded.
  std::string margin_texts[6];

  double CharHeightMm() const { return font_size_pt * 25.4 / 72.0; }
  double FontSpaceMm() const { return inches ? font_space * 25.4 : font_space; }
  double LineSpaceMm() const { return inches ? line_space * 25.4 : line_space; }
};

// One piece of text on its base line, as long as the graphics layer
// measures it (with the character spacing).
struct FtfPiece {
  double x = 0, y = 0;
  double width = 0;
  std::string text;
};
using FtfPage = std::vector<FtfPiece>;

struct FtfDocument {
  FtfSettings settings;
  std::vector<FtfPage> pages;  // at least one
};

// The date the margin texts show.
struct FtfDate {
  int year = 0, month = 0, day = 0;
};
FtfDate Ftf_Today();

// Width in mm of a text in the face at the character height (mm).
using FtfMeasure = std::function<double(const std::string& text, const std::string& face, double height_mm)>;
// The graphics layer's measure: a memory DC and the face's font.
double Ftf_MeasureText(const std::string& text, const std::string& face, double height_mm);

// A header or footer text for page `page` (from 1): "$<n>P" the page
// number counting from n (n may be negative), "$Y", "$M" and "$D" the
// date's year, month and day, "$y" the Heisei year (year - 1988); any other
// "$" stays as it is.
std::string Ftf_ExpandMarginText(const std::string& text, int page, const FtfDate& date);

// Reads the commands of an FTF file's bytes into the settings.
FtfSettings Ftf_ReadSettings(const std::string& bytes);

// Lays the text out: "##" reads as "#", a line of commands alone prints
// nothing, tabs stop every 8 widths of "0", lines wrap between characters
// inside the margins, TOF and a form feed start a page (one that ends the
// file starts none), a page holds the lines that fit; then the margin texts
// of each page.
FtfDocument Ftf_Layout(const std::string& bytes, const FtfDate& date, const FtfMeasure& measure);

/*
 * Lays out an FTF text file as pages of measured text pieces, and reads the page settings from the
 * file's commands. Lines and SplitLine break the bytes into lines and into text and command items,
 * and both passes use them. Ftf_ReadSettings walks every command first, so a setting holds for the
 * whole file whatever its position. Ftf_Layout then feeds each character to Placer, which keeps
 * the current line, x position and an open run of characters, and closes that run as one FtfPiece
 * at a tab, wrap, line end or page end. Afterwards PlaceMarginTexts appends each page's expanded
 * header and footer texts.
 */
#include "outside/engines/ftf/ftf_layout.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/dbgprt/dbgprt.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/text.h"
#include "spooler/ftf/ftf_command.h"
#include "spooler/ftf/ftf_scan.h"
#include "toolframe/placement/paper_sizes.h"

namespace {

// The text pieces of a line and its commands, in order.
struct LineItem {
  bool command = false;
  std::string text;  // text with "##" read as "#", or the command from "#" to "}"
};

// Ftf_NextCommand reports each command span from `from` on; the text before a span becomes a text
// item and the span a command item. An empty line yields no items, and text that comes out empty
// is dropped.
std::vector<LineItem> SplitLine(const std::string& line) {
  std::vector<LineItem> items;
  auto add_text = [&items](const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
      // A lead byte followed by another byte is copied as a pair, so its trail byte is never taken
      // for a '#'. For example "a##b" becomes "a#b".
      const bool pair = Kernel_IsLeadByte(static_cast<unsigned char>(raw[i])) && i + 1 < raw.size();
      text += raw[i];
      if (pair) text += raw[++i];
      else if (raw[i] == '#' && i + 1 < raw.size() && raw[i + 1] == '#') ++i;
    }
    if (!text.empty()) items.push_back({false, text});
  };
  // `from` is where the next text starts; after a command it moves to the command's end.
  size_t from = 0, start = 0, end = 0;
  while (Ftf_NextCommand(line, from, &start, &end)) {
    add_text(line.substr(from, start - from));
    items.push_back({true, line.substr(start, end - start)});
    from = end;
  }
  // This is the text after the last command, or the whole line when there is none.
  add_text(line.substr(from));
  return items;
}

// The file's lines without their line ends (LF, a CR before it dropped).
std::vector<std::string> Lines(const std::string& bytes) {
  // A final line without an LF is still kept, but a trailing LF adds no empty line: "a\r\nb\n"
  // gives "a" and "b", and empty bytes give no lines.
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.push_back(bytes.substr(start, end - start));
    start = next;
  }
  return lines;
}

// A standard paper's portrait size by the FTF's name: A0-A6, B0-B6, 9ｲﾝﾁ-13ｲﾝﾁ.
bool StandardPaper(const std::string& name, double* width, double* height) {
  // The five fanfold names map to consecutive paper kinds from kVekPaperKindFanfoldFirst, by their
  // position in this array.
  static const char* const kFanfold[] = {"9ｲﾝﾁ", "10ｲﾝﾁ", "11ｲﾝﾁ", "12ｲﾝﾁ", "13ｲﾝﾁ"};
  for (int i = 0; i < 5; ++i)
    if (name == kFanfold[i]) return VekPrn_StdPaperLookup(kVekPaperKindFanfoldFirst + i, 1, 0, width, height) == 1;
  // Only a letter A or B followed by one digit 0 to 6 matches, and the digit is passed as the size
  // number. For example, "A6" gives 105 × 148 mm.
  if (name.size() == 2 && (name[0] == 'A' || name[0] == 'B') && name[1] >= '0' && name[1] <= '6')
    return VekPrn_StdPaperLookup(name[0] == 'A' ? kVekPaperKindA : kVekPaperKindB, 1, name[1] - '0', width,
                                 height) == 1;
  return false;
}

}  // namespace

FtfDate Ftf_Today() {
  // tm_year counts from 1900 and tm_mon from 0, hence the additions below.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

double Ftf_MeasureText(const std::string& text, const std::string& face, double height_mm) {
  // Hundredths of a millimetre as the logical unit, as the output stage sizes its characters.
  HDC dc = CreateCompatibleDC(0);
  if (!dc) return 0;
  // A negative height asks GDI for the character height rather than the cell height. At 10.5 pt
  // (3.704 mm) this is -370, and width and height share the unit, so cx / 100 is millimetres.
  HFONT font = CreateFontA(-static_cast<int>(std::lround(height_mm * 100)), 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0,
                           0, 0, 0, face.c_str());
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  // The old object is selected back before the font is deleted, so the font is no longer in the DC
  // when it goes.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return size.cx / 100.0;
}

std::string Ftf_ExpandMarginText(const std::string& text, int page, const FtfDate& date) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A double-byte character is copied whole, so a trail byte equal to '$' is not expanded.
    if (Kernel_IsLeadByte(c) && i + 1 < text.size()) {
      out += text.substr(i++, 2);
      continue;
    }
    if (c != '$' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == 'Y' || next == 'M' || next == 'D' || next == 'y') {
      // "$y" is year - 1988, so 2026 gives 38.
      const int value = next == 'Y' ? date.year : next == 'M' ? date.month : next == 'D' ? date.day : date.year - 1988;
      out += std::to_string(value);
      ++i;
      continue;
    }
    // "$<n>P": digits with an optional sign, then "P".
    size_t j = i + 1;
    // One leading '-' is allowed, and at least one digit and a closing 'P' must follow. For
    // "-$-1P-" on page 3 the number is -1 + 3 - 1 = 1.
    if (j < text.size() && text[j] == '-') ++j;
    const size_t digits = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j > digits && j < text.size() && text[j] == 'P') {
      const long first = std::strtol(text.substr(i + 1, j - i - 1).c_str(), nullptr, 10);
      out += std::to_string(first + page - 1);
      i = j;
      continue;
    }
    // Only the '$' is copied and i is not moved on, so "$12 " or "$Q" passes through unchanged,
    // character by character.
    out += text[i];
  }
  return out;
}

FtfSettings Ftf_ReadSettings(const std::string& bytes) {
  FtfSettings s;
  std::string paper = "A4";
  double free_w = 0, free_h = 0;
  bool landscape = false;
  // Every command on every line is read, so a later command of a kind overwrites an earlier one,
  // and TOF is left to Ftf_Layout.
  for (const std::string& line : Lines(bytes)) {
    for (const LineItem& item : SplitLine(line)) {
      if (!item.command) continue;
      FtfParam p;
      const int code = Ftf_ParseCommand(item.text.c_str(), &p);
      switch (code) {
        case FTF_PAPERSIZE:
          if (p.value == FTFV_FREE && p.number1 > 0 && p.number2 > 0) {
            // The FREE sizes are kept in the file's unit and converted only after the loop, so
            // UNIT may come before or after PAPERSIZE.
            paper = "FREE", free_w = p.number1, free_h = p.number2;
          } else if (p.text[0]) {
            paper = p.text;
          }
          break;
        case FTF_PAPERDIR: landscape = p.value == FTFV_LANDSCAPE; break;
        case FTF_UNIT: s.inches = p.value == FTFV_INCH; break;
        case FTF_FONTSIZE:
          if (p.number > 0) s.font_size_pt = p.number;
          break;
        case FTF_FONTSPACE: s.font_space = p.number; break;
        case FTF_LINESPACE: s.line_space = p.number; break;
        case FTF_FONT:
          if (p.text[0]) s.face = p.text;
          break;
        case FTF_FONTCOLOR: std::memcpy(s.rgb, p.rgb, sizeof s.rgb); break;
        case FTF_TITLE: s.title = p.text; break;
        case FTF_HEADERLEFT: case FTF_HEADERMIDDLE: case FTF_HEADERRIGHT:
        case FTF_FOOTERLEFT: case FTF_FOOTERMIDDLE: case FTF_FOOTERRIGHT:
          // This relies on the six header and footer codes being consecutive, in the order of
          // margin_texts.
          s.margin_texts[code - FTF_HEADERLEFT] = p.text;
          break;
        case FTF_TOF:
        case 0:
          break;
        default:
          DbgPrt_Printf("FTF: %s is skipped\n", item.text.c_str());
          break;
      }
    }
  }
  double w = 0, h = 0;
  if (paper == "FREE") {
    // With UNIT in inches, FREE 10,5 becomes 254 × 127 mm. PAPERDIR does not turn a free size.
    const double unit = s.inches ? 25.4 : 1;
    s.paper_name = "FREE", s.free_size = true;
    w = free_w * unit, h = free_h * unit;
  } else if (StandardPaper(paper, &w, &h)) {
    s.paper_name = paper;
    if (landscape) std::swap(w, h);
  } else {
    DbgPrt_Printf("FTF: paper [%s] is not known; A4 is used\n", paper.c_str());
    StandardPaper("A4", &w, &h);
    if (landscape) std::swap(w, h);
  }
  s.paper_width_mm = w, s.paper_height_mm = h;
  // The flag follows the final size, so a free size wider than it is tall counts as landscape.
  s.landscape = w > h;
  return s;
}

namespace {

class Placer {
 public:
  Placer(const FtfSettings& s, const FtfMeasure& measure, std::vector<FtfPage>* pages)
      : s_(s), measure_(measure), pages_(pages) {
    char_h_ = s.CharHeightMm();
    pitch_ = char_h_ + s.LineSpaceMm();
    space_ = s.FontSpaceMm();
    text_w_ = s.paper_width_mm - 2 * kFtfMarginMm;
    const double text_h = s.paper_height_mm - 2 * kFtfMarginMm;
    // The first base line sits one character height down, and each further line one pitch lower.
    // At 10.5 pt on A4, (267 - 3.704) / 3.704 = 71.08, which gives 72 lines. With no pitch or too
    // little height, a page holds 1 line.
    lines_per_page_ = pitch_ > 0 && text_h > char_h_ ? static_cast<int>(std::floor((text_h - char_h_) / pitch_)) + 1 : 1;
    // A tab stop is eight widths of "0" with their spacing; at 2 mm per "0" and no spacing, that
    // is 16 mm.
    tab_ = kFtfTabColumns * (measure_("0", s.face, char_h_) + space_);
    pages_->assign(1, {});
  }
  // A character of the text (1 or 2 bytes).
  void Put(const std::string& ch) {
    const double w = measure_(ch, s_.face, char_h_);
    // A line wraps before a character that would cross the text width, unless the line is still
    // empty, so a character wider than the line is placed rather than wrapping forever.
    if (x_ > 0 && x_ + w > text_w_) NewLine();
    if (piece_.empty()) piece_x_ = x_;
    piece_ += ch;
    ++piece_chars_;
    x_ += w + space_;
  }
  void Tab() {
    EndPiece();
    // The stop is the next multiple of tab_ strictly after x, and the 1e-9 moves x = 16 on to 32
    // rather than 16. A tab that would reach the text width starts a new line instead.
    const double to = tab_ > 0 ? (std::floor(x_ / tab_ + 1e-9) + 1) * tab_ : x_;
    if (to >= text_w_) return NewLine();
    x_ = to;
  }
  void NewLine() {
    EndPiece();
    x_ = 0;
    // Reaching lines_per_page moves to the first line of a new page.
    if (++line_ >= lines_per_page_) NewPage();
  }
  void NewPage() {
    EndPiece();
    pages_->push_back({});
    line_ = 0;
    x_ = 0;
    page_started_ = false;
  }
  // Something printed (or an empty line) on the current page.
  void Touch() { page_started_ = true; }
  // A page also counts as started once the position has left its top left corner.
  bool PageStarted() const { return page_started_ || line_ > 0 || x_ > 0; }
  void EndPiece() {
    if (piece_.empty()) return;
    FtfPiece p;
    p.x = kFtfMarginMm + piece_x_;
    // The y is the piece's base line, line_ pitches below the first base line.
    p.y = kFtfMarginMm + char_h_ + line_ * pitch_;
    // Spacing falls only between characters: "a#b" at 2 mm each and no spacing is 6 mm wide.
    p.width = measure_(piece_, s_.face, char_h_) + space_ * (piece_chars_ - 1);
    p.text = piece_;
    pages_->back().push_back(p);
    piece_.clear();
    piece_chars_ = 0;
    page_started_ = true;
  }

 private:
  // s_ and measure_ are references, so both must outlive the Placer.
  const FtfSettings& s_;
  const FtfMeasure& measure_;
  std::vector<FtfPage>* pages_;
  double char_h_ = 0, pitch_ = 0, space_ = 0, text_w_ = 0, tab_ = 0;
  int lines_per_page_ = 1;
  int line_ = 0;
  double x_ = 0;
  std::string piece_;
  int piece_chars_ = 0;
  double piece_x_ = 0;
  bool page_started_ = false;
};

void PlaceMarginTexts(const FtfSettings& s, const FtfDate& date, const FtfMeasure& measure, std::vector<FtfPage>* pages) {
  const double h = s.CharHeightMm();
  for (size_t p = 0; p < pages->size(); ++p) {
    for (int i = 0; i < 6; ++i) {
      if (s.margin_texts[i].empty()) continue;
      FtfPiece piece;
      piece.text = Ftf_ExpandMarginText(s.margin_texts[i], static_cast<int>(p) + 1, date);
      if (piece.text.empty()) continue;
      piece.width = measure(piece.text, s.face, h);
      // Indexes 0 to 2 are headers and 3 to 5 footers; column 0 is left-aligned, 1 centred and 2
      // right-aligned.
      const int column = i % 3;
      piece.x = column == 0 ? kFtfMarginMm
                : column == 1 ? (s.paper_width_mm - piece.width) / 2
                              : s.paper_width_mm - kFtfMarginMm - piece.width;
      // Centred in the top or bottom margin.
      piece.y = (i < 3 ? 0 : s.paper_height_mm - kFtfMarginMm) + (kFtfMarginMm + h) / 2;
      (*pages)[p].push_back(piece);
    }
  }
}

}  // namespace

FtfDocument Ftf_Layout(const std::string& bytes, const FtfDate& date, const FtfMeasure& measure) {
  FtfDocument doc;
  doc.settings = Ftf_ReadSettings(bytes);
  // The Placer starts doc.pages as one empty page, so a document always has a page.
  Placer placer(doc.settings, measure, &doc.pages);
  const std::vector<std::string> lines = Lines(bytes);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<LineItem> items = SplitLine(lines[n]);
    bool text_line = items.empty();  // an empty line is a line of the text
    for (const LineItem& item : items) {
      if (item.command) {
        // The settings were read before; only TOF acts where it stands.
        if (item.text.rfind("#TOF{", 0) == 0 && placer.PageStarted()) placer.NewPage();
        continue;
      }
      text_line = true;
      const std::string& t = item.text;
      for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '\f') {
          placer.NewPage();
        } else if (c == '\t') {
          placer.Tab();
        } else if (Kernel_IsLeadByte(c) && i + 1 < t.size()) {
          placer.Put(t.substr(i++, 2));
        } else if (c >= 0x20 && c != 0x7F) {
          placer.Put(std::string(1, t[i]));
        }
      }
    }
    // A line that ends in a form feed has started its page already.
    const bool ends_page = !lines[n].empty() && lines[n].back() == '\f';
    // A line that holds only commands does not advance; an empty line or a text line does.
    if (text_line && !ends_page) {
      placer.Touch();
      placer.NewLine();
    }
  }
  placer.EndPiece();
  // A form feed or TOF that ends the file starts no page.
  if (doc.pages.size() > 1 && doc.pages.back().empty() && !placer.PageStarted()) doc.pages.pop_back();
  PlaceMarginTexts(doc.settings, date, measure, &doc.pages);
  return doc;
}

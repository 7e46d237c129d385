#include "outside/qdmlconv/conv_text.h"

#include <cstdio>

#include "outside/qdmlconv/conv_pages.h"
#include "outside/qdmlconv/conv_prm.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/text.h"

namespace {

constexpr int kColumns = 80;
constexpr int kLinesPerPage = 60;
constexpr int kTabStop = 8;
constexpr double kPageWidthMm = 210, kPageHeightMm = 297, kMarginMm = 20;

bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool IsSingle(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF); }

class Layout {
 public:
  explicit Layout(std::vector<std::vector<std::string>>* pages) : pages_(pages) { pages_->assign(1, {}); }
  void Put(const std::string& character, int columns) {
    if (column_ + columns > kColumns) EndLine();
    line_ += character;
    column_ += columns;
  }
  void Tab() {
    const int to = (column_ / kTabStop + 1) * kTabStop;
    if (to >= kColumns) return EndLine();
    line_.append(static_cast<size_t>(to - column_), ' ');
    column_ = to;
  }
  void EndLine() {
    if (pages_->back().size() == kLinesPerPage) pages_->push_back({});
    pages_->back().push_back(line_);
    line_.clear();
    column_ = 0;
  }
  void EndPage() {
    if (!line_.empty()) EndLine();
    pages_->push_back({});
  }
  // A form feed that ends the document starts no blank page.
  void Finish(bool ended_by_form_feed) {
    if (!line_.empty()) EndLine();
    if (ended_by_form_feed && pages_->size() > 1 && pages_->back().empty()) pages_->pop_back();
  }

 private:
  std::vector<std::vector<std::string>>* pages_;
  std::string line_;
  int column_ = 0;
};

bool WritePage(const std::vector<std::string>& lines, const std::string& path) {
  const RECT frame{0, 0, static_cast<LONG>(kPageWidthMm * 100), static_cast<LONG>(kPageHeightMm * 100)};
  HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, "drvqdml\0page\0");
  if (!dc) return false;
  // The reference device's pixels per mm place the text cells.
  const double px_x = static_cast<double>(GetDeviceCaps(dc, HORZRES)) / GetDeviceCaps(dc, HORZSIZE);
  const double px_y = static_cast<double>(GetDeviceCaps(dc, VERTRES)) / GetDeviceCaps(dc, VERTSIZE);
  const double pitch_mm = (kPageHeightMm - 2 * kMarginMm) / kLinesPerPage;
  const double em_mm = 2 * (kPageWidthMm - 2 * kMarginMm) / kColumns;  // a half-width cell is half an em
  HFONT font = CreateFontA(-static_cast<int>(em_mm * px_y + 0.5), 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0,
                           FIXED_PITCH, "ＭＳ ゴシック");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const int x = static_cast<int>(kMarginMm * px_x + 0.5);
    const int y = static_cast<int>((kMarginMm + pitch_mm * static_cast<double>(i)) * px_y + 0.5);
    TextOutA(dc, x, y, lines[i].data(), static_cast<int>(lines[i].size()));
  }
  SelectObject(dc, old);
  DeleteObject(font);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  if (!emf) return false;
  DeleteEnhMetaFile(emf);
  return true;
}

}  // namespace

bool Conv_LayoutText(const std::string& bytes, std::vector<std::vector<std::string>>* pages) {
  Layout layout(pages);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c == '\n') layout.EndLine();
    else if (c == '\f') layout.EndPage();
    else if (c == '\t') layout.Tab();
    else if (IsSingle(c)) layout.Put(std::string(1, static_cast<char>(c)), 1);
    else if (Kernel_IsLeadByte(c) && i + 1 < bytes.size() && IsTrail(static_cast<unsigned char>(bytes[i + 1]))) {
      layout.Put(bytes.substr(i, 2), 2);
      ++i;
    } else {
      return false;
    }
  }
  layout.Finish(!bytes.empty() && bytes.back() == '\f');
  return true;
}

int Conv_TextDocument(const char* prm_path) {
  QdmlPrmFile params;
  if (!Conv_ReadParams(prm_path, &params)) return kConvBadPrm;
  FILE* file = crt_fopen(params.document.c_str(), "rb");
  if (!file) return kConvBadDocument;
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  const bool read = !std::ferror(file);
  std::fclose(file);
  std::vector<std::vector<std::string>> pages;
  if (!read || !Conv_LayoutText(bytes, &pages)) return kConvBadDocument;
  const QdmlInfFile a4 = Conv_ClassifyPage(kPageWidthMm, kPageHeightMm);
  for (size_t p = 0; p < pages.size(); ++p) {
    const int page = static_cast<int>(p) + 1;
    const std::string temp = Conv_TempName(params.folder, page, "EMF");
    if (!WritePage(pages[p], temp) || !Conv_PlacePage(params.folder, page, temp, "EMF", a4)) return kConvNotWritten;
  }
  return kConvDone;
}

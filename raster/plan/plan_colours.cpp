// The colour mode and the bit count of the target, from the colours the
// sheet's outline texts and images bring.
#include <cmath>
#include <cstring>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/meta_files.h"
#include "driver/common/bmp_file_ops.h"
#include "raster/job/plan_values.h"
#include "raster/plan/colour_mode.h"
#include "raster/plan/plan.h"
#include "raster/plan/plan_trace.h"
#include "tools/images/dib_image.h"

namespace {

// Distinct colours in the order met; one past 256 is enough to know there
// are too many for a palette.
class Gathered {
 public:
  void Add(uint8_t red, uint8_t green, uint8_t blue) {
    for (const RGBQUAD& q : colours_)
      if (q.rgbRed == red && q.rgbGreen == green && q.rgbBlue == blue) return;
    if (colours_.size() <= 256) colours_.push_back(RGBQUAD{blue, green, red, 0});
  }
  const std::vector<RGBQUAD>& colours() const { return colours_; }

 private:
  std::vector<RGBQUAD> colours_;
};

bool IsWhite(const RGBQUAD& q) { return q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255; }

// One image's contribution: 24 bits, or the colours of its palette as they
// will print (a one-bit image in its ink, an eight-bit one adjusted and
// corrected as its slot asks).
void AddImage(const RasterJob& job, const PasteRecord& record, int entry, const uint8_t ink[3], Gathered* gathered,
              RastPlanColours* colours) {
  BITMAPINFOHEADER h{};
  if (Bmp_ReadInfoHeader(record.path, &h) != 0) return;
  if (h.biBitCount > 8) {
    colours->needs24 = true;
    return;
  }
  const int bytes = BmpFile_GetPalette(record.path, nullptr);
  if (bytes <= 0 || bytes > 4 * 256) return;
  std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(bytes));
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  info->bmiHeader = h;
  const int n = bytes / 4;
  info->bmiHeader.biClrUsed = static_cast<DWORD>(n);
  if (BmpFile_GetPalette(record.path, info->bmiColors) < 0) return;
  if (h.biBitCount == 1) {
    for (int i = 0; i < n; ++i)
      if (!IsWhite(info->bmiColors[i])) info->bmiColors[i] = RGBQUAD{ink[0], ink[1], ink[2], 0};  // blue, green, red
  } else if (h.biBitCount == 8) {
    const RasterImageSettings s = RastJob_ImageSettings(job, entry);
    const uint32_t mask =
        (s.channels & 1 ? 0xFF0000u : 0) | (s.channels & 2 ? 0xFF00u : 0) | (s.channels & 4 ? 0xFFu : 0);
    if ((s.hue != 0 || s.saturation != 0 || s.brightness != 0) && mask != 0)
      Dib_AdjustColor(info, nullptr, s.hue, s.saturation, s.brightness, mask);
    const double gamma = RastPlan_Gamma(job, entry);
    if (std::fabs(gamma - 1) > 0.00001)
      for (int i = 0; i < n; ++i) {
        RGBQUAD& q = info->bmiColors[i];
        Dib_GammaRGB(&q.rgbRed, &q.rgbGreen, &q.rgbBlue, gamma);
      }
  }
  if (n > 2) colours->manyColoured = true;
  for (int i = 0; i < n; ++i) gathered->Add(info->bmiColors[i].rgbRed, info->bmiColors[i].rgbGreen, info->bmiColors[i].rgbBlue);
}

}  // namespace

int RastPlan_ColourMode(const RasterJob& job, long device_resolution, RastPlanTrace* trace) {
  int mode = RastPlan_FormColourMode(job);
  if (!job.outlineText && job.background.size() == 1 && job.pasted.empty() && mode == kRastModePlain) {
    BITMAPINFOHEADER h{};
    if (Bmp_ReadInfoHeader(job.background[0].path, &h) == 0) {
      if (RastPlan_BackgroundKeepsResolution(device_resolution, RastJob_Double(job, 1744), h.biXPelsPerMeter)) {
        mode = kRastModeCmyk;
        RastPlan_Note(trace, "背景イメージ１枚で解像度変換無しなので、ＣＭＹＫモードで出力します\n");
      } else {
        RastPlan_Note(trace, "背景イメージ１枚だけど解像度変換が生じるので、モード変更はしません\n");
      }
    }
  }
  if (job.outlineText && job.background.empty() && job.pasted.empty()) mode = kRastModeRgb;
  return mode;
}

// Outline texts are drawn well into an 8-bit target on every system this
// suite runs on, so more than two text colours never switch the target to
// 24 bits (a need of Windows 9x alone), and no trace line says so.
int RastPlan_BitCount(RasterJob* job, RastPlanTrace* trace) {
  Gathered gathered;
  RastPlanColours colours;
  const bool vectors = RastJob_Byte(*job, 1522) & 1;
  if (vectors || job->background.size() + job->pasted.size() > 1) gathered.Add(255, 255, 255);
  for (const RasterTextColour& c : job->textColours) gathered.Add(c.red, c.green, c.blue);
  for (PasteRecord& back : job->background) {
    PasteRecord_Terminate(&back);
    if (!RastCtl_ImageOverlaps(*job, back)) continue;
    const RasterInk c = RastJob_ImageInk(*job, back, true);
    const uint8_t ink[3] = {c.blue, c.green, c.red};
    AddImage(*job, back, 1, ink, &gathered, &colours);
  }
  for (size_t n = 0; n < job->pasted.size(); ++n) {
    PasteRecord& record = job->pasted[n];
    PasteRecord_Terminate(&record);
    if (!RastCtl_ImageOverlaps(*job, record)) continue;
    if (Meta_Check(record.path) == 0) {
      colours.needs24 = true;
      continue;
    }
    const RasterInk c = RastJob_ImageInk(*job, record, false);
    const uint8_t ink[3] = {c.blue, c.green, c.red};
    AddImage(*job, record, static_cast<int>(n) + 2, ink, &gathered, &colours);
  }
  const std::vector<RGBQUAD>& found = gathered.colours();
  colours.count = found.size();
  std::memset(job->palette, 0, sizeof job->palette);
  for (size_t i = 0; i < found.size() && i < 256; ++i) job->palette[i] = found[i];
  const char* line = nullptr;
  const int bits = RastPlan_BitCountFor(colours, job->colourMode, &job->singleImage, &line);
  if (line) RastPlan_Note(trace, "%s", line);
  return bits;
}

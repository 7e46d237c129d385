// The image preview of dialog 2000: an image loaded once (at most 640
// pixels a side, 8 bits at most), kept in a cache of 80, prepared with the
// image's print settings and shown in a view window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "tools/images/exi_list.h"

// A DIB held as its info block (header and palette) and its pixel rows.
struct YoshiDib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> pixels;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
  bool Empty() const { return info.empty(); }
};

// What a load answers besides 0.
constexpr int kPreviewUnusable = 1;
constexpr int kPreviewConvertFailed = 2;
constexpr int kPreviewCacheFull = 99;
constexpr int kPreviewCacheSize = 80;

// Loads an image for the preview: a file to convert goes through the
// converter into a unique temporary BMP of the machine (deleted once read);
// a metafile is played onto white with its longer side at 640 pixels (a
// frame side below 1 pixel is unusable); anything else is read as a BMP
// (Dib_LoadScaledTo640). A 24-bit result is reduced to 8 bits. 0, or 1, 2,
// -3 (a depth other than 1, 8 and 24).
int VekYoshiPreview_Load(const char* path, int machine_id, YoshiDib* out);

// The settings a preview is made with.
struct YoshiPreviewSettings {
  int index = -1;
  uint8_t mask = 7;           // 1 red, 2 green, 4 blue
  uint8_t colour[3] = {0, 0, 0};  // of a two-level image's set pixels
  int hue = 0, saturation = 0, brightness = 0;
  double gamma = 0;           // below 0.00001: the machine's default
};
// Whether two settings give the same picture (gamma within 0.00001).
bool VekYoshiPreview_Same(const YoshiPreviewSettings& a, const YoshiPreviewSettings& b);
// A copy of the loaded image with the settings applied: a two-level image
// takes the colour in its non-white palette entry (1 when entry 0 is white,
// else 0); any other is adjusted (hue, saturation, brightness, mask) and
// given gamma / default_gamma.
void VekYoshiPreview_Prepare(const YoshiDib& loaded, const YoshiPreviewSettings& settings, double default_gamma,
                             YoshiDib* out);

class VekYoshiPreview {
 public:
  VekYoshiPreview(HWND owner, int machine_id, double default_gamma);
  ~VekYoshiPreview();
  // Loads (once per image), prepares (unless the settings are those shown)
  // and shows. 0, or the load's code (the view stays hidden). Re-entry is
  // refused with -1.
  int Update(const char* path, const YoshiPreviewSettings& settings);
  void Hide();
  // The picture shown, empty before the first one.
  const YoshiDib& Current() const { return shown_; }
  int Prepared() const { return prepared_; }
  HWND View() const { return view_; }

 private:
  struct Slot {
    int index;
    YoshiDib dib;
  };
  bool show();

  HWND owner_;
  HWND view_ = 0;
  int machine_id_;
  double default_gamma_;
  std::vector<Slot> cache_;
  YoshiDib shown_;
  YoshiPreviewSettings shown_settings_;
  bool has_shown_ = false;
  bool busy_ = false;
  int prepared_ = 0;  // pictures made, for tests of the "unchanged" rule
};

// The open preview of this process, or null; tests and the script read the
// picture it shows.
VekYoshiPreview* VekYoshiPreview_Open();
const YoshiDib* VekYoshiPreview_Current();
// The host's script step preview=PATH: the PNG of the picture shown.
void VekYoshiPreview_AddScriptStep();

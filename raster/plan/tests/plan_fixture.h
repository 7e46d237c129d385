// A suite root for planning tests: a job of machine 8651 at 400 dpi
// (device resolution 15748 pixels a metre), placed unrotated at scale 1,
// and small pictures to plan from.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/user/msgbox.h"
#include "raster/job/raster_job.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

namespace rastplantest {

using namespace rastimgtest;

template <class T>
void Put(RasterJob* job, size_t offset, T value) {
  std::memcpy(reinterpret_cast<uint8_t*>(&job->record) + offset, &value, sizeof value);
}

inline PasteRecord Record(const std::string& path, int x = 0, int y = 0) {
  PasteRecord r{};
  r.kind = 20;
  r.x = x;
  r.y = y;
  r.crop_flag = -1;
  r.x_factor = r.y_factor = 1;
  std::snprintf(r.path, sizeof r.path, "%s", path.c_str());
  return r;
}

// A metafile with one black rectangle.
inline void WriteEmf(const std::string& path) {
  HDC mdc = CreateEnhMetaFileA(0, path.c_str(), nullptr, nullptr);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  SelectObject(mdc, black);
  Rectangle(mdc, 0, 0, 20, 40);
  DeleteEnhMetaFile(CloseEnhMetaFile(mdc));
  DeleteObject(black);
}

// Boxes answered and kept: caption, then text.
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
inline int KeepBox(HWND, const char* text, const char* caption, UINT) {
  Boxes().push_back(std::string(caption) + "|" + text);
  return IDOK;
}

class PlanFiles : public RastImgFiles {
 protected:
  PlanFiles() {
    job_.record.print.machine_id = 8651;
    Put<float>(&job_, 486, 0.0635f);  // 400 dpi
    Put<double>(&job_, 1744, 1.0);
    Put<double>(&job_, 1752, 1.0);
    job_.colourMode = 1;
    job_.pass = 1;
    Boxes().clear();
    Ui_SetMsgBoxResponder(KeepBox);
  }
  ~PlanFiles() override { Ui_SetMsgBoxResponder(nullptr); }
  // An image of w x h pixels in one colour at `ppm` pixels a metre.
  std::string Picture(const std::string& name, int bits, int w, int h, int ppm,
                      std::vector<uint32_t> palette = {}) {
    if (bits < 24 && palette.empty()) palette = {kWhite, kBlack};
    WriteBmp(Path(name), bits, palette, std::vector<std::vector<uint32_t>>(h, std::vector<uint32_t>(w, bits == 24 ? kRed : 0)),
             ppm);
    return Path(name);
  }
  RasterJob job_;
};

}  // namespace rastplantest

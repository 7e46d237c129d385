// A suite root for planning tests: a job of machine 8651 at 400 dpi
// (device resolution 15748 pixels a metre), placed unrotated at scale 1,
// and small pictures to plan from.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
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


// A drawing of a 100 x 100 frame, saved to the job's drawing path.
struct TestDrawing {
  DrawDbDrawing d;
  TestDrawing() {
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 100, 100);
  }
  // A text element (kind 7); its element number.
  int32_t Text(int16_t pen, int16_t font, int16_t layer = 1) {
    double h[3] = {5, 0, 0};
    const int16_t a = DrawDb_RegisterAttr(&d, kAttrText, pen, font, reinterpret_cast<uint8_t*>(h));
    return DrawDb_Append(&d, DrawDbRecordBuilder(7, layer, 0, a).F64(0).F64(0).F64(20).F64(0).F64(0).Text("A").Bytes());
  }
  int32_t Line(int16_t pen) {
    double p[3] = {0, 0, 0};
    const int16_t a = DrawDb_RegisterAttr(&d, kAttrLine, pen, 0, reinterpret_cast<uint8_t*>(p));
    return DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 0, a).F64(10).F64(10).F64(30).F64(10).Bytes());
  }
  // A pasted image (kind 20) at (x, y) in its own pixels, counted in the header.
  void Paste(int32_t x, int32_t y, const std::string& file) {
    DrawDb_Append(&d, DrawDb_PasteRecord(x, y, file, 0, 0, 0));
    DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, static_cast<int16_t>(++pasted));
  }
  int pasted = 0;
  void Save(const std::string& path) {
    std::string error;
    ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
  }
};

// The native path of a suite path on drive C: (the scratch root), its
// folder made.
inline std::string NativeMade(const std::string& root, const std::string& windows) {
  std::string native = root + windows.substr(2);
  for (char& c : native)
    if (c == '\\') c = '/';
  std::filesystem::create_directories(std::filesystem::path(native).parent_path());
  return native;
}

}  // namespace rastplantest

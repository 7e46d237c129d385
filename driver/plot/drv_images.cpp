#include "driver/plot/drv_images.h"

#include <cmath>
#include <cstring>

#include "driver/plot/drv_trace.h"
#include "maker/settings/settings.h"
#include "toolframe/geometry/plane.h"

namespace {

constexpr int kPasteRecord = 327;
constexpr double kTwoPi = 6.283185307179586;

int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
double F64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

void CmsName(char out[260]) {
  VekIni_ReadOS2Ini("CMS", "SCAN1", "DUMMY", out, 260);
}

long SharpnessType(const VekPrintCondition* sheet) {
  switch (sheet->image_sharpness) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

}  // namespace

int VekDrv_KakudoId(double angle) {
  // The suite's tolerance: a quarter turn one ulp off is still a quarter.
  const double quarter = kTwoPi / 4;
  for (int i = 0; i < 4; ++i)
    if (std::fabs(angle - quarter * i) <= 0.00001) return i + 1;
  return 0;
}

void DraftRast_PastedImage(VekDrvJob* job, const uint8_t* record, int length) {
  if (!record || length < kPasteRecord) return;
  const VekPrintCondition* sheet = &job->sheet;
  VekPmpImageRecord keys;
  // The path field is cut at its zero (or its end) within the record.
  const char* path = reinterpret_cast<const char*>(record + 70);
  size_t path_length = strnlen(path, size_t(length - 70));
  if (path_length >= sizeof keys.filename) path_length = sizeof keys.filename - 1;
  std::memcpy(keys.filename, path, path_length);
  // The position is in 1/100 mm of the drawing: through the placement into
  // page units.
  double x = I32(record + 8) * 0.01, y = I32(record + 12) * 0.01;
  Mtx_ApplyPoint(&job->transform, &x, &y);
  if (sheet->no_margin == 1) {
    x -= job->margins[0];
    y -= job->margins[1];
  }
  keys.offset_sx = long(Math_RoundHalfAway(x * 100));
  keys.offset_sy = long(Math_RoundHalfAway(y * 100));
  keys.offset_ex = keys.offset_sx + long(Math_RoundHalfAway(sheet->x_scale * F64(record + 54) * 100));
  keys.offset_ey = keys.offset_sy + long(Math_RoundHalfAway(sheet->y_scale * F64(record + 46) * 100));
  keys.kakudo_id = VekDrv_KakudoId(sheet->angle);
  CmsName(keys.cms_filename);
  keys.sharpness_type = SharpnessType(sheet);
  keys.seethrough = 1;
  VekPmp_WriteImageKeys(job->script, keys);
}

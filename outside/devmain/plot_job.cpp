// One print job: the drawing walked element by element into the log.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/devdef/device_def.h"
#include "maker/drawdb/reader.h"
#include "maker/settings/settings.h"
#include "outside/devmain/devmain.h"
#include "outside/devmain/plot_log.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_split.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

// A text field of fixed size, to its zero or its end.
std::string FieldText(const char* field, size_t size) {
  const void* end = std::memchr(field, '\0', size);
  return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

// The pens the sheet marks for use: 1..10 from 220, 11..50 from 383.
std::vector<int> UsedPens(const VekPrintCondition& sheet) {
  std::vector<int> pens;
  for (int p = 1; p <= 10; ++p)
    if (sheet.pen_use_bits[p / 8] >> (p % 8) & 1) pens.push_back(p);
  for (int g = 1; g <= 4; ++g)
    for (int p = 1; p <= 10; ++p)
      if (sheet.group_pen_use_bits[2 * (g - 1) + p / 8] >> (p % 8) & 1) pens.push_back(10 * g + p);
  return pens;
}

double F64(const uint8_t* record, int32_t length, int offset, bool* ok) {
  double v = 0;
  if (offset + 8 > length) {
    *ok = false;
    return 0;
  }
  std::memcpy(&v, record + offset, 8);
  return v;
}

constexpr int kPastedImage = 20;
constexpr uint8_t kPrintItemImages = 4;

// A bitmap's width, height and pixels per metre from its file header; false
// for what is not a readable BMP (a metafile, another image kind).
bool BmpSize(const std::string& path, int32_t* w, int32_t* h, int32_t* ppm_x, int32_t* ppm_y) {
  HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint8_t head[54] = {};
  DWORD got = 0;
  const bool read = ReadFile(file, head, sizeof head, &got, nullptr) && got == sizeof head;
  CloseHandle(file);
  if (!read || head[0] != 'B' || head[1] != 'M') return false;
  std::memcpy(w, head + 18, 4);
  std::memcpy(h, head + 22, 4);
  std::memcpy(ppm_x, head + 38, 4);
  std::memcpy(ppm_y, head + 42, 4);
  *h = *h < 0 ? -*h : *h;
  return *w > 0 && *h > 0;
}

// A pasted image's corners in drawing units. A bitmap stands at its position
// in its own pixels (72 dpi when the header gives no resolution) and spans
// its pixels times the record's factors (doubles at 54 and 46); anything
// else has its corner in 1/100 units and its size in the doubles.
void PastedCorners(const uint8_t* r, int32_t length, int32_t x, int32_t y, std::vector<std::pair<double, double>>* out) {
  double fx = 1, fy = 1;
  if (length >= 70) {
    std::memcpy(&fx, r + 54, 8);
    std::memcpy(&fy, r + 46, 8);
  }
  int32_t w = 0, h = 0, ppm_x = 0, ppm_y = 0;
  const std::string path = length > 70 ? FieldText(reinterpret_cast<const char*>(r + 70), size_t(length - 70)) : "";
  if (!path.empty() && BmpSize(path, &w, &h, &ppm_x, &ppm_y)) {
    const double mx = 1000.0 / (ppm_x > 0 ? ppm_x : 2835), my = 1000.0 / (ppm_y > 0 ? ppm_y : 2835);
    out->push_back({x * mx, y * my});
    out->push_back({(x + w * fx) * mx, (y + h * fy) * my});
  } else {
    out->push_back({x * 0.01, y * 0.01});
    if (length >= 70) out->push_back({x * 0.01 + fx, y * 0.01 + fy});
  }
}

// The points of an element that bound it, in drawing coordinates.
std::vector<std::pair<double, double>> Points(int kind, const uint8_t* r, int32_t length) {
  std::vector<std::pair<double, double>> out;
  bool ok = true;
  auto at = [&](int x_offset) { out.push_back({F64(r, length, x_offset, &ok), F64(r, length, x_offset + 8, &ok)}); };
  auto circle = [&](int centre, int radius) {
    double x = F64(r, length, centre, &ok), y = F64(r, length, centre + 8, &ok), d = F64(r, length, radius, &ok);
    out.push_back({x - d, y - d});
    out.push_back({x + d, y + d});
  };
  auto run = [&](int from, int step) {
    for (int o = from; o + 16 <= length; o += step) at(o);
  };
  switch (kind) {
    case 1: case 9: case 8: at(8); break;
    case 2: case 7: at(8); at(24); break;
    case 3: at(8); at(24); at(40); break;
    case 4: circle(8, 24); break;
    case 5: circle(10, 26); break;
    case 6: case 10: run(10, 16); break;
    case 11: at(10); at(26); break;
    case 12: at(10); at(26); at(42); break;
    case 17: run(8, 32); break;
    case 18: at(16); at(48); break;
    case 19: at(10); break;
    case kPastedImage:
      if (length >= 16) {
        int32_t x = 0, y = 0;
        std::memcpy(&x, r + 8, 4);
        std::memcpy(&y, r + 12, 4);
        PastedCorners(r, length, x, y, &out);
      }
      break;
    default: break;
  }
  if (!ok) out.clear();
  return out;
}

// The pen of an element from its attribute; 0 for elements drawn without
// one (faces); -1 for what is not plotted at all.
int PenOf(DBCB* db, int kind, int16_t attribute) {
  int16_t pen = 0, a = 0, b = 0;
  double d = 0, pitches[3];
  switch (kind) {
    case 1: OGET_ATT_PNT(db, attribute, &pen); return pen;
    case 2: case 3: case 4: case 10: case 11: case 12: case 17: case 18:
      OGET_ATT_LINE(db, attribute, &pen, &a, pitches);
      return pen;
    case 7: case 8: case 19: OGET_ATT_SYMB(db, attribute, &pen, &a, &d); return pen;
    case 9: OGET_ATT_MARK(db, attribute, &pen, &b, &d); return pen;
    case 5: case 6: case 16: return 0;
    default: return -1;
  }
}

// The files the spooler leaves for the device main program: the device
// information, the multi-sheet list and the image-print list are named by
// the machine in the common temporary folder; the pen-sorted drawing lies
// beside the drawing.
std::string CompanionPath(const std::string& drawing, int mid, const char* ext) {
  if (std::strcmp(ext, ".IDL") != 0) {
    char folder[MAX_PATH] = {};
    VekIni_GetTmpDir(0, folder);
    return std::string(folder) + "\\" + std::to_string(mid) + ext;
  }
  return Path_WithExt(drawing, ext);
}

std::string Companions(const std::string& drawing, int mid) {
  std::string present, mls_value;
  for (const char* ext : {".HDS", ".MLS", ".PIM", ".IDL"}) {
    std::string path = CompanionPath(drawing, mid, ext);
    if (crt_access(path.c_str(), 0) != 0) continue;
    present += std::string(present.empty() ? "" : " ") + ext;
    if (std::strcmp(ext, ".MLS") == 0) {
      if (FILE* f = crt_fopen(path.c_str(), "rb")) {
        char line[81] = {};
        if (std::fgets(line, sizeof line, f)) mls_value = line;
        std::fclose(f);
      }
      while (!mls_value.empty() && (mls_value.back() == '\n' || mls_value.back() == '\r' || mls_value.back() == ' '))
        mls_value.pop_back();
    }
  }
  if (present.empty()) return "NONE";
  if (present.find(".MLS") != std::string::npos) present += " MLS " + (mls_value.empty() ? "-" : mls_value);
  return present;
}

// Sleeps the step, in short pieces so an end order is seen soon.
bool Step(int ms, const std::atomic<bool>& stop) {
  while (ms > 0 && !stop) {
    int piece = ms < 20 ? ms : 20;
    std::this_thread::sleep_for(std::chrono::milliseconds(piece));
    ms -= piece;
  }
  return !stop;
}

}  // namespace

std::string DevMain_PlotFolder(int mid) {
  char spool[MAX_PATH] = {};
  VekIni_GetSpoolDir(mid, spool);
  return std::string(spool) + "\\PLOT";
}

int DevMain_NextJobNumber(int mid) {
  std::string pattern = DevMain_PlotFolder(mid) + "\\*.LOG";
  crt_finddata_t found;
  int highest = 0;
  intptr_t search = crt_findfirst(pattern.c_str(), &found);
  if (search != -1) {
    do {
      int n = 0;
      char tail[8] = {};
      if (std::sscanf(found.name, "%8d.%3s", &n, tail) == 2 && n > highest) highest = n;
    } while (crt_findnext(search, &found) == 0);
    crt_findclose(search);
  }
  return highest + 1;
}

DevMainEnd DevMain_PlotJob(const DevMainJob& job, const VekDeviceDef& device, int step_ms,
                           const std::atomic<bool>& stop,
                           const std::function<void(int16_t, int16_t)>& report) {
  std::string folder = DevMain_PlotFolder(job.machine_id);
  crt_mkdir(folder.c_str());
  char name[32];
  std::snprintf(name, sizeof name, "\\%08d.LOG", job.number);
  DevMainLog log(folder + name);
  const DevOrderPrintJob& order = job.order;
  std::string sheet_path = FieldText(order.sheet_path, kDevPathSize);
  std::string drawing_path = FieldText(order.drawing_path, kDevPathSize);
  log.Line("PRINTJOB %d MID %d STATUS %s", job.number, job.machine_id,
           FieldText(order.head.status_pipe, kDevPipeNameSize).c_str());
  auto failed = [&](const char* reason) {
    log.Line("FAILED %s", reason);
    report(kDevStateJobEnd, 5);
    return DevMainEnd::Failed;
  };
  VekPrintCondition sheet;
  if (!VekPrn_QueryPrintingSheet(sheet_path.c_str(), &sheet)) return failed("print sheet unreadable");
  log.Line("SHEET %s", FieldText(sheet.name, sizeof sheet.name).c_str());
  log.Line("PRINTSHEET %s", sheet_path.c_str());
  log.Line("DRAWING %s", drawing_path.c_str());
  log.Line("FLAGS START %d END %d COPIES %d SUBKIND %d MIRROR %d", sheet.job_start, sheet.job_end, sheet.copies,
           int(sheet.sheet_sub_kind), sheet.mirror);
  const VekPaperDesc& paper = sheet.paper;
  if (paper.paper_kind == kVekPaperKindCustom) {
    float w = paper.size.custom.width_mm, h = paper.size.custom.height_mm;
    log.Line("PAPER %d %.3f x %.3f 0", int(paper.paper_kind), double(w), double(h));
  } else {
    log.Line("PAPER %d %d %d", int(paper.paper_kind), int(paper.size.series.number),
             int(paper.size.series.orientation));
  }
  std::vector<int> used = UsedPens(sheet);
  std::string use;
  for (int p : used) use += (use.empty() ? "" : " ") + std::to_string(p);
  log.Line("PENS MODE %d USE %s", sheet.pen_select_mode, use.empty() ? "-" : use.c_str());

  DBCB db{};
  if (ODB_OPEN_forREAD(&db, drawing_path.c_str()) != 0) return failed("drawing unreadable");
  double m[16];
  VekPrn_GetTransform(&sheet, m);
  bool placed = false;
  for (double v : m) placed = placed || v != 0;
  if (!placed) {
    std::memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1;
  }
  std::map<int, int> per_pen;
  int plotted = 0, skipped = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  std::vector<uint8_t> record(65536);
  ODB_HEAD(&db);
  for (int32_t at = 0; ODB_RTN(&db, &at) == 0; ODB_SKP(&db)) {
    if (!Step(step_ms, stop)) {
      ODB_CLOSE(&db);
      log.Line("ABORTED");
      return DevMainEnd::Aborted;
    }
    int32_t length = 0;
    ODB_REST_RECORD(&db, &length);
    if (length < 8 || ODB_GET(&db, record.data(), int32_t(record.size())) < 8) {
      ++skipped;
      continue;
    }
    int16_t kind, attribute;
    std::memcpy(&kind, record.data(), 2);
    std::memcpy(&attribute, record.data() + 6, 2);
    int pen = kind > 0 ? PenOf(&db, kind, attribute) : -1;
    if (kind == kPastedImage)
      // Images are put out without a pen: the sheet's print items choose
      // them, not its pen selection.
      pen = sheet.print_items & kPrintItemImages ? 0 : -1;
    else if (pen >= 0 && sheet.pen_select_mode == 1 &&
             std::find(used.begin(), used.end(), pen) == used.end())
      pen = -1;
    else if (pen >= 0 && sheet.pen_select_mode == 2)
      pen = 1;
    if (pen < 0) {
      ++skipped;
      continue;
    }
    ++per_pen[pen];
    ++plotted;
    for (auto [x, y] : Points(kind, record.data(), length)) {
      double dx = x * m[0] + y * m[4] + m[12], dy = x * m[1] + y * m[5] + m[13];
      if (!any) x0 = x1 = dx, y0 = y1 = dy, any = true;
      x0 = std::min(x0, dx), x1 = std::max(x1, dx), y0 = std::min(y0, dy), y1 = std::max(y1, dy);
    }
  }
  ODB_CLOSE(&db);
  for (auto [pen, count] : per_pen) log.Line("PEN %d ELEMENTS %d", pen, count);
  log.Line("SKIPPED %d", skipped);
  log.Line("COMPANIONS %s", Companions(drawing_path, job.machine_id).c_str());
  // A mirrored copy's coordinates come back as width - x: a rounding
  // error below the log's thousandths is no sign ("-0.000").
  auto mm = [](double v) { return std::fabs(v) < 0.0005 ? 0.0 : v; };
  log.Line("EXTENT %.3f %.3f %.3f %.3f", mm(x0), mm(y0), mm(x1), mm(y1));
  // The placement's transform leaves rounding errors far below the log's
  // thousandths at the paper's edges: an element on the edge is no limit.
  double width = device.prm.width_mm, height = device.prm.height_mm;
  const double slack = 0.0005;
  if (any && width > 0 && height > 0 &&
      (x0 < -slack || y0 < -slack || x1 > width + slack || y1 > height + slack)) {
    log.Line("LIMIT");
    report(kDevStateLimit, 0);
  }
  const std::string raster = DevMain_RasterStep(job.number, job.machine_id);
  if (!raster.empty()) log.Line("%s", raster.c_str());
  log.Line("END %d", plotted);
  report(kDevStateJobEnd, 0);
  return DevMainEnd::Done;
}

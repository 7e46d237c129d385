/*
 * Builds the pen property file of a drawing in one of two ways: from the ".PSH" pen settings, by
 * pen number or by layer name, or from the drawing's own pen definitions after the colour file has
 * converted them. Both walk the drawing's elements from the head and collect 8-byte records in
 * memory. Ppp_ElementPen finds an element's pen through its attribute for both writers. fill turns
 * a colour and a width in millimetres into a record. writeRecords then stores the whole vector in
 * one pass.
 */
#include "spooler/penprops/pen_property_file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "maker/drawdb/open_drawing.h"
#include "maker/drawdb/reader.h"
#include "maker/pshpen/q2aprnsh.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "spooler/penprops/colour_file.h"
#include "toolframe/str_split_comma.h"

namespace {

bool fileExists(const char* path) { return path && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Written whole through "<ppp>.$$$"; on any failure neither file stays.
// 0 written, 11 not created, 13 not written.
int writeRecords(const char* ppp_path, const std::vector<VekPppRecord>& records) {
  const std::string temp = std::string(ppp_path) + ".$$$";
  HANDLE file = CreateFile(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) {
    // The old target is removed even when only the temporary file could not be made, so a ".PPP"
    // that no longer matches the drawing never stays behind.
    DeleteFile(ppp_path);
    return 11;
  }
  const DWORD size = static_cast<DWORD>(records.size() * sizeof(VekPppRecord));
  DWORD written = 0;
  // An empty record list skips WriteFile but still produces an empty file through the rename.
  bool ok = size == 0 || (WriteFile(file, records.data(), size, &written, nullptr) && written == size);
  // The handle is closed even after a failed write, so the temporary file can be deleted below.
  ok = CloseHandle(file) && ok;
  if (ok && MoveFileEx(temp.c_str(), ppp_path, MOVEFILE_REPLACE_EXISTING)) return 0;
  DeleteFile(temp.c_str());
  DeleteFile(ppp_path);
  return 13;
}

// Zeroing first keeps the padding bytes zero3 and zero6 at zero.
void fill(VekPppRecord* out, uint8_t r, uint8_t g, uint8_t b, double width_mm) {
  Ppp_ZeroRecord(out);
  out->red = r;
  out->green = g;
  out->blue = b;
  out->width = Ppp_WidthValue(width_mm);
}

// memcpy reads an int16 from any byte offset in host byte order, whatever the alignment.
int16_t i16At(const uint8_t* bytes, size_t offset) {
  int16_t v;
  std::memcpy(&v, bytes + offset, 2);
  return v;
}

}  // namespace

uint16_t Ppp_WidthValue(double width_mm) {
  if (std::isnan(width_mm)) return 0;
  // The 1e-9 nudge matters because 0.29 * 100 is just below 29 in a double, so a plain floor would
  // give 28. For 0.355 mm the value 35.5 floors to 35, and -infinity falls to the zero branch.
  const double v = std::floor(width_mm * 100 + 1e-9);
  if (v <= 0) return 0;
  if (v >= 65535) return 65535;
  return static_cast<uint16_t>(v);
}

void Ppp_ZeroRecord(VekPppRecord* out) { std::memset(out, 0, sizeof *out); }

void PshPen_ByPen(const char* psh_path, int pen, VekPppRecord* out) {
  uint8_t r = 0, g = 0, b = 0;
  double w = 0;
  Q2PrnSht_GetPshDWGPen_pen(psh_path, static_cast<int16_t>(pen), &r, &g, &b, &w);
  fill(out, r, g, b, w);
}

void PshPen_ByLayer(const char* psh_path, const char* layer, VekPppRecord* out) {
  uint8_t r = 0, g = 0, b = 0;
  double w = 0;
  if (!Q2PrnSht_GetPshDWGPen_layer(psh_path, layer, &r, &g, &b, &w))
    Q2PrnSht_GetDefoult_ColorThick(0, &r, &g, &b, &w);
  fill(out, r, g, b, w);
}

int Ppp_ElementPen(DBCB* dbcb, const uint8_t* head) {
  // The sign of the kind is ignored, and the attribute number is the int16 at offset 6.
  const int kind = std::abs(i16At(head, 0));
  const int16_t attr = i16At(head, 6);
  int16_t pen = 0, v2 = 0;
  double d = 0, pitches[3];
  switch (kind) {
    case 1:
      OGET_ATT_PNT(dbcb, attr, &pen);
      break;
    case 2: case 3: case 4: case 6: case 10: case 11: case 12: case 17: case 18:
      // Only the pen is used; the line, symbol and mark calls' other outputs are discarded.
      OGET_ATT_LINE(dbcb, attr, &pen, &v2, pitches);
      break;
    case 7: case 8: case 19:
      OGET_ATT_SYMB(dbcb, attr, &pen, &v2, &d);
      break;
    case 9:
      OGET_ATT_MARK(dbcb, attr, &pen, &v2, &d);
      break;
    default:
      // Kinds 5, 13 to 16 and any other unlisted kind count as pen 0.
      return 0;
  }
  return pen;
}

int VekDb32_PshPen2Ppp(const char* drawing_path, const char* psh_path, const char* ppp_path) {
  if (!fileExists(psh_path) || !fileExists(drawing_path) || !ppp_path) return 0;
  // Modes other than 1 and 2 leave every record zero.
  const int mode = Q2PrnSht_GetPshPenMode(psh_path);
  OdbOpenDrawing drawing(drawing_path);
  if (!drawing.isOpen()) return 0;
  DBCB* dbcb = drawing.dbcb();
  // One answer per pen number and per layer: drawings have far more
  // elements than pens, and each answer reads the ".PSH" file.
  std::map<int, VekPppRecord> by_pen, by_layer;
  std::vector<VekPppRecord> records;
  uint8_t head[8];
  ODB_HEAD(dbcb);
  for (;;) {
    std::memset(head, 0, sizeof head);
    ODB_GET(dbcb, head, sizeof head);
    int32_t position = 0;
    const int state = ODB_RTN(dbcb, &position);
    if (state != 0) break;  // 1 the end; -1 cannot happen on an open drawing
    VekPppRecord record;
    Ppp_ZeroRecord(&record);
    if (mode == 1) {
      const int pen = Ppp_ElementPen(dbcb, head);
      auto it = by_pen.find(pen);
      if (it == by_pen.end()) {
        PshPen_ByPen(psh_path, pen, &record);
        it = by_pen.emplace(pen, record).first;
      }
      record = it->second;
    } else if (mode == 2) {
      // The element's layer number is the int16 at offset 2.
      const int16_t layer = i16At(head, 2);
      auto it = by_layer.find(layer);
      if (it == by_layer.end()) {
        char report[280] = "";
        int16_t status = 1;
        OREP_LAYER(dbcb, layer, nullptr, nullptr, nullptr, report, &status);
        // The layer name is taken only when OREP_LAYER leaves status at 0. Otherwise the zero
        // record is kept, so an undefined layer gives black with width 0.
        if (status == 0) {
          char name[280];
          int number = 0;
          Str_SplitCommaNo(report, name, sizeof name, &number);
          PshPen_ByLayer(psh_path, name, &record);
        }
        // Failed lookups are cached as well, so each layer is queried once.
        it = by_layer.emplace(layer, record).first;
      }
      record = it->second;
    }
    // One record per element in walking order, whatever the element's position.
    records.push_back(record);
    ODB_SKP(dbcb);
  }
  // writeRecords' codes fold to 1 on success and 0 on any failure.
  return writeRecords(ppp_path, records) == 0 ? 1 : 0;
}

int VekDb32_Pdb2Ppp(const char* drawing_path, const char* ppp_path, long machine_id) {
  if (!ppp_path || !*ppp_path) return 11;
  int select = 0, nearest = 0;
  VekClrEntry source[kVekClrEntries] = {}, replacement[kVekClrEntries] = {};
  // Only the outputs are used. In modes other than 4 the tables stay zero.
  VekClr_Read(machine_id, &select, source, replacement, &nearest);
  OdbOpenDrawing drawing(drawing_path ? drawing_path : "");
  if (!drawing.isOpen()) {
    DbgPrt_Printf("VekDb32_Pdb2Ppp !fopen Pdb[%s]\n", drawing_path ? drawing_path : "");
    DeleteFile(ppp_path);  // an older file would not match this drawing
    return 1;
  }
  DBCB* dbcb = drawing.dbcb();
  std::vector<VekPppRecord> records;
  std::vector<uint8_t> element(65536);
  ODB_HEAD(dbcb);
  for (;;) {
    int32_t position = 0;
    if (ODB_RTN(dbcb, &position) != 0) break;
    int32_t length = 0;
    ODB_REST_RECORD(dbcb, &length);
    std::memset(element.data(), 0, 40);  // short records read as zeros where they end
    ODB_READ(dbcb, element.data());
    ODB_SKP(dbcb);
    const int kind = i16At(element.data(), 0);
    uint8_t r = 0, g = 0, b = 0;
    // Elements without a pen, such as kind 13, keep black at 0.10 mm, which fill stores as 10.
    double width_mm = 0.10;
    if (kind == 5 || kind == 16) {
      // A filled area names its paint pen through its face attribute.
      int16_t pen = -1, fill_style = 0;
      // The face attribute number is the int16 at offset 8. A failed attribute read sets pen to
      // -1, so the paint pen lookup is skipped and the defaults stay.
      if (OGET_ATT_FACE(dbcb, i16At(element.data(), 8), &pen, &fill_style) != 0) pen = -1;
      if (pen >= 0 && !ODB_Get_PaintPenInfo_CL(dbcb, pen, &r, &g, &b, &width_mm, nullptr, nullptr)) {
        DbgPrt_Printf("VekDb32_Pdb2Ppp !Get_PaintPenInfo_CL pid=%ld pkind=%d penno=%d\n", static_cast<long>(position),
                      kind, pen);
        DeleteFile(ppp_path);
        return 2;
      }
    } else if ((kind >= 1 && kind <= 4) || (kind >= 6 && kind <= 12) || (kind >= 17 && kind <= 19)) {
      // Every other drawn element names its pen through its attribute.
      const int16_t pen = static_cast<int16_t>(Ppp_ElementPen(dbcb, element.data()));
      // Pen 0 skips the lookup and keeps the defaults.
      if (pen > 0 && !ODB_Get_PenInfo_CL(dbcb, pen, &r, &g, &b, &width_mm, nullptr, nullptr)) {
        DbgPrt_Printf("VekDb32_Pdb2Ppp !Get_PenInfo_CL pid=%ld pkind=%d penno=%d\n", static_cast<long>(position), kind,
                      pen);
        DeleteFile(ppp_path);
        return 3;
      }
    }
    // Conversion applies to every element, defaults included; under select 2, for example, a white
    // pen becomes black.
    VekClr_ConvertRgb(select, source, replacement, nearest, &r, &g, &b);
    if (position < 1) continue;
    // Records are placed at position - 1, and growing the vector fills any gap with zero "not
    // known" records. Positions 3 then 1 give a vector of three records with the middle one zero.
    if (records.size() < static_cast<size_t>(position)) records.resize(static_cast<size_t>(position));
    fill(&records[static_cast<size_t>(position) - 1], r, g, b, width_mm);
  }
  // Codes 0, 11 and 13 are passed straight back to the caller.
  const int code = writeRecords(ppp_path, records);
  if (code == 11) DbgPrt_Printf("VekDb32_Pdb2Ppp !fopen ppp[%s]\n", ppp_path);
  if (code == 13) DbgPrt_Printf("VekDb32_Pdb2Ppp !fwrite pid=%ld\n", static_cast<long>(records.size()));
  return code;
}

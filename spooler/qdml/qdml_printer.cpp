/*
 * Looks up and drives printers through the spooler API: the converter printer named in PRNDRV.INI,
 * a local printer chosen by part of its name, the keep-printed-jobs attribute, pause, resume and
 * purge commands, and the smallest paper that holds a page. LocalPrinterNames and OpenedPrinter
 * are the shared helpers. The first lists level-4 local printers with a sizing call followed by a
 * filling call. The second closes its handle on every return. Functions with a name buffer empty
 * it first and fill it through Put, capped at kNameSize bytes.
 */
#include "spooler/qdml/qdml_printer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "maker/settings/settings.h"
#include "platform/kernel/ini.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/text.h"
#include "platform/print/winspool.h"

namespace {

// Size of every name buffer this file fills, terminator included, matching the 256 bytes the
// header promises callers.
constexpr size_t kNameSize = 256;
// Default handed to GetPrivateProfileString, so an absent key can be told from a present one.
constexpr const char* kNoEntry = "ThereIsNoSubPrnDrv";

void Put(char* out, const std::string& text) { std::snprintf(out, kNameSize, "%s", text.c_str()); }

// EnumPrintersA is called twice: with no buffer it only reports the needed size, then it fills
// level-4 records. Names keep the spooler's order, and a failed second call gives an empty list.
std::vector<std::string> LocalPrinterNames() {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  std::vector<std::string> names;
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (info[i].pPrinterName) names.emplace_back(info[i].pPrinterName);
  return names;
}

// Case-blind search that steps over double-byte characters whole.
bool Holds(const std::string& name, const char* part) {
  const size_t n = std::strlen(part);
  for (size_t at = 0; at + n <= name.size();) {
    if (Kernel_EqualNoCase(std::string_view(name).substr(at, n), part)) return true;
    // Stepping two bytes past a lead byte keeps a comparison from starting inside a double-byte
    // character.
    at += Kernel_IsLeadByte(static_cast<unsigned char>(name[at])) ? 2 : 1;
  }
  return false;
}

class OpenedPrinter {
 public:
  explicit OpenedPrinter(const char* name) {
    std::string copy = name ? name : "";
    // OpenPrinterA takes a writable name, hence the copy. An empty or null name leaves handle_
    // zero, which callers test through get().
    if (!copy.empty()) OpenPrinterA(copy.data(), &handle_, nullptr);
  }
  ~OpenedPrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = 0;
};

}  // namespace

int QdmlPrn_ConverterPrinter(const char* key, char* out) {
  if (out) out[0] = 0;
  char folder[MAX_PATH];
  if (!out || !key || !VekIni_GetSheetDir(folder)) return 0;
  const std::string ini = std::string(folder) + "\\PRNDRV.INI";
  char value[kNameSize] = {};
  GetPrivateProfileString("CONVERTER_PRNDRV", key, kNoEntry, value, sizeof value - 1, ini.c_str());
  // Both an empty value and the sentinel default count as no entry.
  if (!value[0] || std::strcmp(value, kNoEntry) == 0) return 0;
  Put(out, value);
  return 1;
}

int QdmlPrn_DriverPrinter(const char* part, char* out) {
  if (out) out[0] = 0;
  if (!out) return 0;
  const std::vector<std::string> names = LocalPrinterNames();
  if (part && *part)
    for (const std::string& name : names)
      if (Holds(name, part)) {
        Put(out, name);
        return 1;
      }
  // No match, or no part given, falls back to the first listed printer.
  if (names.empty()) return 0;
  Put(out, names.front());
  return 1;
}

int QdmlPrn_KeepPrintedJobs(const char* printer) {
  OpenedPrinter opened(printer);
  if (!opened.get()) return -1;
  DWORD needed = 0;
  // Sizing call: with no buffer it only sets needed, and a zero there means the information cannot
  // be had.
  GetPrinterA(opened.get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed + 1);
  if (!needed || !GetPrinterA(opened.get(), 2, buffer.data(), needed, &needed)) return -1;
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
  // Only this attribute bit changes; the rest of the level-2 record is written back as read.
  info->Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  return SetPrinterA(opened.get(), 2, buffer.data(), 0) ? 0 : -2;
}

int QdmlPrn_Control(const char* printer, int command) {
  OpenedPrinter opened(printer);
  // Level 0 with a null buffer passes command to the spooler as a printer control.
  return opened.get() && SetPrinterA(opened.get(), 0, nullptr, static_cast<DWORD>(command)) ? 1 : 0;
}

int QdmlPrn_PaperHolding(const char* printer, int width, int height, int* out_width, int* out_height) {
  if (!printer || !*printer) return 0;
  const int count = DeviceCapabilitiesA(printer, nullptr, DC_PAPERSIZE, nullptr, nullptr);
  if (count <= 0) return 0;
  std::vector<POINT> sizes(static_cast<size_t>(count));
  if (DeviceCapabilitiesA(printer, nullptr, DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes.data()), nullptr) != count)
    return 0;
  // The wanted size shrinks by 10 units of 0.1 mm. For example, a 2100 x 2970 request looks for
  // paper at least 2090 x 2960.
  const long want_w = width - 10, want_h = height - 10;
  long best_area = -1, largest_area = -1;
  POINT best{}, largest{};
  for (const POINT& p : sizes) {
    const long area = static_cast<long>(p.x) * p.y;
    if (area > largest_area) largest_area = area, largest = p;
    // Each paper is tried as listed and then turned. Area is the same both ways and only a
    // strictly smaller area replaces a fit, so an unturned fit beats a turned one of the same
    // paper.
    for (const POINT& turned : {p, POINT{p.y, p.x}})
      if (turned.x >= want_w && turned.y >= want_h && (best_area < 0 || area < best_area))
        best_area = area, best = turned;
  }
  // With no paper big enough, the largest by area is reported in its listed orientation.
  const POINT chosen = best_area >= 0 ? best : largest;
  if (out_width) *out_width = chosen.x;
  if (out_height) *out_height = chosen.y;
  return 1;
}

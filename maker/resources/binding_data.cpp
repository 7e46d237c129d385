// The stock printer binding data (type 5000): 5001 for the NT family, 5002
// for the others. It binds the suite's own file printers, so a site without
// a binding file or the binding library still finds them by a part of their
// name.
#include <cstdint>
#include <string>
#include <vector>

#include "maker/resources/resource_tables.h"
#include "platform/user/resources.h"

namespace {

constexpr uint32_t kRecListMagic = 0x11111115u;
constexpr int kInfoParts = 21;  // PRINTER_INFO_2: 13 variable parts, 8 values

void Put(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}

// A record-list image of the items: header, size table, data.
std::string Image(const std::vector<std::string>& items) {
  std::string table, data;
  for (const std::string& item : items) {
    Put(&table, static_cast<uint32_t>(item.size()));
    data += item;
  }
  std::string image;
  Put(&image, kRecListMagic);
  Put(&image, 0);
  Put(&image, 24);
  Put(&image, static_cast<uint32_t>(table.size()));
  Put(&image, static_cast<uint32_t>(24 + table.size()));
  Put(&image, static_cast<uint32_t>(data.size()));
  return image + table + data;
}

// One bound printer: its name, port and driver; every other text empty and
// every value 0.
std::string Bound(const std::string& name, const std::string& port, const std::string& driver) {
  std::vector<std::string> parts(kInfoParts);
  for (int i = 0; i < 13; ++i) parts[i] = std::string(1, '\0');
  parts[1] = name + '\0';
  parts[3] = port + '\0';
  parts[4] = driver + '\0';
  for (int i = 13; i < kInfoParts; ++i) parts[i] = std::string(4, '\0');
  return Image(parts);
}

}  // namespace

namespace vekres {

std::vector<BYTE> StockBindingData() {
  const std::string image = Image({Bound("VEK PDF", "FILE:", "vekprint"), Bound("VEK PDF MAKER", "FILE:", "VEK Distiller"),
                                   Bound("VEK-EMF", "FILE:", "vekprint")});
  return std::vector<BYTE>(image.begin(), image.end());
}

void RegisterBindingData(HMODULE module) {
  for (int id : {kBindingDataNt, kBindingData9x})
    Ui_RegisterResource(module, MAKEINTRESOURCE(kBindingDataType), MAKEINTRESOURCE(id), StockBindingData());
}

}  // namespace vekres

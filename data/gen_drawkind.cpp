// DRAWKIND.INI: the drawing kinds of the drawing image library, with the
// header kind text each is known by and the pens its drawings use. Id 9,
// the general drawing, is where callers fall back for an unknown kind.
#include <string>
#include <utility>
#include <vector>

#include "data/datagen.h"
#include "drawlib/whole_file.h"

namespace {

struct Kind {
  int id;
  const char* name;  // at most 8 bytes
  const char* kind;  // the header text, at most 16 bytes
  std::vector<std::pair<int, const char*>> pens;
};

}  // namespace

bool DataGen_DrawKinds(const std::string& vek_dir, std::string* error) {
  const Kind kinds[] = {
      {1, "平面図", "HEIMEN", {{1, "外形線"}, {2, "中心線"}, {3, "寸法線"}, {4, "文字"}}},
      {2, "縦断図", "JUDAN", {{1, "計画線"}, {2, "地盤線"}, {3, "寸法線"}, {4, "文字"}}},
      {3, "横断図", "ODAN", {{1, "計画線"}, {2, "地盤線"}, {4, "文字"}}},
      {4, "測量図", "SOKURYO", {{1, "境界線"}, {5, "測点"}, {4, "文字"}}},
      {9, "一般図", "GENERAL", {{1, "太線"}, {2, "中線"}, {3, "細線"}}},
  };
  std::string ini = "[DRAWKIND]\r\nIDS=";
  for (const Kind& k : kinds) ini += std::to_string(k.id) + (k.id == kinds[4].id ? "\r\n" : ",");
  for (const Kind& k : kinds) {
    ini += "[" + std::to_string(k.id) + "]\r\nNAME=" + k.name + "\r\nKIND=" + k.kind + "\r\nPENS=" +
           std::to_string(k.pens.size()) + "\r\n";
    for (size_t i = 0; i < k.pens.size(); ++i)
      ini += "PEN" + std::to_string(i + 1) + "=" + std::to_string(k.pens[i].first) + "," + k.pens[i].second + "\r\n";
  }
  if (!WholeFile_Write(vek_dir + "/DRAWKIND.INI", ini)) {
    *error = "cannot write DRAWKIND.INI";
    return false;
  }
  return true;
}

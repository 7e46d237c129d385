// vekres: the resource library's contents for people and tests.
//   vekres list
//   vekres snapshot ID out.png [--screen WxH]
//   vekres image ID out.png
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "maker/resources/resources.h"
#include "maker/resources/snapshot.h"
#include "platform/kernel/text.h"
#include "platform/kernel/paths.h"
#include "platform/user/window.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vekres list\n"
               "       vekres snapshot ID out.png [--screen WxH]\n"
               "       vekres image ID out.png\n");
  return 2;
}

bool ParseId(const char* text, int* id) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v <= 0 || v > 65535) return false;
  *id = static_cast<int>(v);
  return true;
}

const char* KindName(VekResKind kind) {
  switch (kind) {
    case VekResKind::Dialog: return "dialog";
    case VekResKind::Menu: return "menu";
    case VekResKind::Icon: return "icon";
    case VekResKind::Cursor: return "cursor";
    case VekResKind::Bitmap: return "bitmap";
  }
  return "?";
}

int List() {
  for (const VekResEntry& e : VekRes_Catalogue()) std::printf("%-7s %5d  %s\n", KindName(e.kind), e.id, e.what);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "list" && argc == 2) return List();
  if ((command != "snapshot" && command != "image") || argc < 4) return Usage();
  int id = 0;
  if (!ParseId(argv[2], &id)) {
    std::fprintf(stderr, "vekres: bad id %s\n", argv[2]);
    return 2;
  }
  for (int i = 4; i < argc; ++i) {
    int w = 0, h = 0;
    char tail = 0;
    if (command == "snapshot" && std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc &&
        std::sscanf(argv[i + 1], "%dx%d%c", &w, &h, &tail) == 2 && w >= 320 && h >= 200 && w <= 16384 &&
        h <= 16384) {
      Ui_SetScreen(w, h);
      ++i;
      continue;
    }
    return Usage();
  }
  const auto out = Kernel_MapPath(argv[3], PathMust::MayCreate);
  if (!out) {
    std::fprintf(stderr, "vekres: bad output path %s\n", argv[3]);
    return 1;
  }
  std::string error;
  const bool ok = command == "snapshot" ? VekRes_SnapshotDialog(id, *out, &error) : VekRes_WriteImage(id, *out, &error);
  if (!ok) {
    std::fprintf(stderr, "vekres: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

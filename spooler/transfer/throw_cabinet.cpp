/*
 * Decides whether a path lies inside one of two cabinet folders, of kinds 1 and 6, read from the
 * settings. A folder the settings cannot give is left empty and skipped. A match is a
 * case-insensitive prefix that ends at a backslash.
 */
#include "spooler/transfer/throw_cabinet.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "maker/settings/settings.h"

void VekThrow_CabinetFolders(VekThrowCabinets* out) {
  for (int k = 0; k < 2; ++k)
    if (!VekIni_GetTolvanCabinetDir(out->kinds[k], out->folders[k])) out->folders[k][0] = 0;
}

int VekThrow_CabinetKind(const char* path) {
  if (!path || std::strstr(path, "..")) return 0;
  VekThrowCabinets cabinets;
  VekThrow_CabinetFolders(&cabinets);
  return VekThrow_CabinetKindIn(cabinets, path);
}

int VekThrow_CabinetKindIn(const VekThrowCabinets& cabinets, const char* path) {
  if (!path || std::strstr(path, "..")) return 0;
  for (int k = 0; k < 2; ++k) {
    const int kind = cabinets.kinds[k];
    const char* folder = cabinets.folders[k];
    if (!folder[0]) continue;
    size_t length = std::strlen(folder);
    // The path must be longer than the folder plus its backslash, so the folder itself, or the
    // folder with a trailing backslash, is never inside.
    if (std::strlen(path) <= length + 1 || path[length] != '\\') continue;
    bool inside = true;
    for (size_t i = 0; i < length && inside; ++i)
      inside = std::toupper(static_cast<unsigned char>(path[i])) == std::toupper(static_cast<unsigned char>(folder[i]));
    if (inside) return kind;
  }
  return 0;
}

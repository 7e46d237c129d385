/*
 * Returns the kind, 1 or 6, whose cabinet folder prefixes the path, compared case-insensitively.
 * The prefix must be followed by a backslash and at least one more character.
 */
#include "spooler/jobs/throw_cabinet.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "maker/settings/settings.h"

int VekThrow_CabinetKind(const char* path) {
  if (!path || std::strstr(path, "..")) return 0;
  // Kind 1 is tried first; a kind with no folder set is skipped.
  for (int kind : {1, 6}) {
    char folder[MAX_PATH];
    if (!VekIni_GetTolvanCabinetDir(kind, folder) || !folder[0]) continue;
    size_t length = std::strlen(folder);
    if (std::strlen(path) <= length + 1 || path[length] != '\\') continue;
    bool inside = true;
    for (size_t i = 0; i < length && inside; ++i)
      inside = std::toupper(static_cast<unsigned char>(path[i])) == std::toupper(static_cast<unsigned char>(folder[i]));
    if (inside) return kind;
  }
  return 0;
}

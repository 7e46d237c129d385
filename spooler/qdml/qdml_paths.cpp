// Names in the machine's document metafile folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "spooler/dos_delete.h"
#include "spooler/qdml/qdml_conversion.h"

namespace {

// Copies the machine's metafile folder into a kQdmlPathSize buffer, the limit every path here is
// held to. Returns false when the settings give no folder.
bool Folder(int machine_id, char* out) {
  char folder[MAX_PATH];
  if (!VekIni_GetTmpQdmlMetaDir(machine_id, folder)) return false;
  std::snprintf(out, kQdmlPathSize, "%s", folder);
  return true;
}

int Build(int machine_id, const char* name, char* out) {
  if (!out) return 0;
  out[0] = 0;
  char folder[kQdmlPathSize];
  if (!Folder(machine_id, folder)) return 0;
  // Returns 1 only when folder, backslash and name fit in kQdmlPathSize; a longer result counts as
  // failure.
  return std::snprintf(out, kQdmlPathSize, "%s\\%s", folder, name) < static_cast<int>(kQdmlPathSize) ? 1 : 0;
}

bool PathExists(const char* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int QdmlConv_InfPath(int machine_id, int page, char* out) {
  char name[32];
  // Page 1 gives 001.INF.
  std::snprintf(name, sizeof name, "%03d.INF", page);
  return Build(machine_id, name, out);
}

int QdmlConv_EmfPath(int machine_id, int page, int sub_page, char* out) {
  char name[32];
  // Page 1, sub-page 1 gives 00100001.EMF.
  std::snprintf(name, sizeof name, "%03d%05d.EMF", page, sub_page);
  return Build(machine_id, name, out);
}

int QdmlConv_PageImagePath(int machine_id, int page, int sub_page, char* out) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "%03d%05d", page, sub_page);
  char pattern[kQdmlPathSize];
  // Searches any extension on the stem, such as 00100001.*, and takes the first match's name. With
  // no match it returns the .BMP name, whether or not that file exists.
  if (!Build(machine_id, (std::string(stem) + ".*").c_str(), pattern)) {
    if (out) out[0] = 0;
    return 0;
  }
  crt_finddata_t found{};
  const intptr_t search = crt_findfirst(pattern, &found);
  if (search != -1) {
    crt_findclose(search);
    return Build(machine_id, found.name, out);
  }
  return Build(machine_id, (std::string(stem) + ".BMP").c_str(), out);
}

int QdmlConv_PagePath(const QdmlConversion* conversion, int page, int sub_page, char* out) {
  if (!conversion || !out) return 0;
  // A metafile page is preferred over an image page of the same numbers.
  if (QdmlConv_EmfPath(conversion->machine_id, page, sub_page, out) && PathExists(out)) return 1;
  if (QdmlConv_PageImagePath(conversion->machine_id, page, sub_page, out) && PathExists(out)) return 1;
  out[0] = 0;
  return 0;
}

int QdmlConv_ClearMetaDir(int machine_id) {
  char folder[kQdmlPathSize];
  if (!Folder(machine_id, folder)) return 0;
  // The folder is emptied by deleting it and creating it again.
  VekDos_DeleteDir(folder, 0);
  CreateDirectory(folder, nullptr);
  return 1;
}

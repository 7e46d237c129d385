#include <cstdio>

#include "data/datagen.h"
#include "drawlib/whole_file.h"

bool DataGen_Materials(const std::string& vek_dir, std::string* error) {
  // The RIP machine 8651's ten materials; the raster stages hand their
  // profiles to the colour conversion by the material number.
  std::string text;
  for (int n = 1; n <= 10; ++n) {
    char section[80];
    std::snprintf(section, sizeof section, "[MATERIAL%02d]\r\nPrintterProfile=8651-%02d.ICC\r\n", n, n);
    text += section;
  }
  if (!WholeFile_Write(vek_dir + "/Material.ini", text)) {
    *error = "cannot write " + vek_dir + "/Material.ini";
    return false;
  }
  return true;
}

// The golden scripts, built through the writer: what tests/testdata holds
// byte for byte, and what the checker must accept.
#pragma once

#include <string>

#include "driver/pmp/pmp_writer.h"

namespace pmptest {

// A one-sheet job on a printer: every section kind, a filled outline with a
// hole, an image, pens, line types, arcs, texts of both forms and the stamp.
void WriteOneSheet(VekPmpScript* s);
// Three sheets: an extra-length marker, a back side after PAGE_CHANGE, a new
// page job after OUTPUT, a RIP joint patch in a draft section, empty
// sections.
void WriteThreeSheets(VekPmpScript* s);

// A scratch folder removed with everything in it.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  std::string path;
  std::string File(const char* name) const { return path + "/" + name; }
};

std::string ReadAll(const std::string& native_path);
// The script that a writer function makes, as bytes.
std::string Written(void (*write)(VekPmpScript*));

}  // namespace pmptest

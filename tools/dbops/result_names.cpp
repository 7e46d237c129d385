/*
 * Makes each result or sheet name once per extension and keeps it in made_, so every later call
 * for that extension returns the same path.
 */
#include "tools/dbops/result_names.h"

#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/win_types.h"
#include "toolframe/dos_files.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/temp_names.h"

int CutResultNames::Name(const char* ext, char* out) {
  if (!out) return 0;
  out[0] = 0;
  auto known = made_.find(ext);
  if (known == made_.end()) {
    char path[MAX_PATH] = "";
    // Only upper-case A or B counts here; a path on drive b keeps its name beside the drawing.
    const bool floppy = drawing_[0] == 'A' || drawing_[0] == 'B';
    if (floppy || VekDos_ChangeExt(drawing_.c_str(), ext, path, sizeof path) != 0 ||
        !TmpFile_BesideUsable(drawing_.c_str(), path)) {
      // When even a temporary name fails, nothing is stored, so a later call tries again.
      if (!TmpFile_UniqueName(0, path)) {
        DbgPrt_Printf("CutResultNames: no name for %s of %s\n", ext, drawing_.c_str());
        return 0;
      }
    }
    known = made_.emplace(ext, path).first;
  }
  // The copy includes the terminator; out must hold MAX_PATH bytes.
  std::memcpy(out, known->second.c_str(), known->second.size() + 1);
  return 1;
}

int CutResultNames::SheetName(const char* ext, const VekPrintCondition* sheet, char* out) {
  if (!Name(ext, out)) return 0;
  // A null sheet gives 0, though out already holds the name.
  return sheet && VekPrn_MakePrintSheet(out, sheet) ? 1 : 0;
}

// Pointing an FTF file's reference at a companion file received beside it.
#include <cstdio>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/win_types.h"
#include "spooler/ftf/ftf_file.h"
#include "toolframe/dos_files.h"

namespace {

// Maps the file ids handled here to their FTF command; any other id gives 0, which refuses the
// change.
int CodeOfFileId(int file_id) {
  switch (file_id) {
    case 11: return FTF_BMPF;
    case 14: return FTF_OVERF;
    case 15: return FTF_ESCF;
    default: return 0;
  }
}

}  // namespace

int FtfBaseChange(const char* ftf_path, int file_id, int command_index, int name_number, char* out_name) {
  if (out_name) out_name[0] = 0;
  int code = CodeOfFileId(file_id);
  if (!ftf_path || !out_name || code == 0 || command_index < 0 || name_number < 0) return 0;
  char ext[16];
  // The extension comes from the id and the number in hex: id 11 with number 26 gives ".B1A",
  // while id 14 or 15 with 26 gives ".E1A".
  std::snprintf(ext, sizeof ext, "%s%X", file_id == 11 ? ".B" : ".E", static_cast<unsigned>(name_number));
  // The name comes first: a file whose command cannot be found is still
  // stored under it.
  if (VekDos_ChangeExt(ftf_path, ext, out_name, MAX_PATH) != 0) return 0;

  if (!EnumCOM_Start(ftf_path, code)) {
    DbgPrt_Printf("FtfBaseChange EnumCOM_Start FtfName[%s] Com=%ld\n", ftf_path, static_cast<long>(code));
    return 0;
  }
  FtfParam values;
  bool found = false;
  // Reads commands of that code until command_index + 1 have been read; found stays true only when
  // the last read succeeded, and values then holds command number command_index, counting from 0.
  for (int i = 0; i <= command_index && (found = EnumCOM_Next(&values) != 0); ++i) {
  }
  EnumCOM_End();
  // The new name must fit in the command's text; a longer name fails with out_name still set.
  if (!found || std::strlen(out_name) > static_cast<size_t>(kFtfArgMax)) return 0;
  std::memcpy(values.text, out_name, std::strlen(out_name) + 1);

  if (!COMChange_Start(ftf_path, code)) {
    DbgPrt_Printf("FtfBaseChange COMChange(%s,%ld)\n", ftf_path, static_cast<long>(code));
    return 0;
  }
  // The commands before command_index are written with null; only the chosen one is given the new
  // values.
  for (int i = 0; i < command_index; ++i) COMChange_Write(nullptr);
  int written = COMChange_Write(&values);
  // COMChange_End runs first, whatever the write gave; 1 only when both succeeded.
  return COMChange_End() && written ? 1 : 0;
}

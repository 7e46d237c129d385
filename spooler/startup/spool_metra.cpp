// The command-line submission: "vekspool <mid> <file>" hands the file to
// VEKMETRA, which sends it to the machine's spooler as one sheet.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/images/image_type.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/pipes.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/program_usage.h"
#include "spooler/transfer/throw_block.h"
#include "spooler/launch/tool_launch.h"
#include "spooler/launch/vek_spool.h"
#include "toolframe/temp_names.h"

namespace {

// The file's extension (from its last dot in the file name), or "". The
// name starts after the last separator that is one, not a trail byte 0x5C;
// no trail byte is a dot.
const char* Extension(const char* path) {
  const char* dot = std::strrchr(path + Path_NameStart(path), '.');
  return dot ? dot : "";
}

}  // namespace

int VekSpool_MetraKind(const char* path, const char** word) {
  const char* ext = Extension(path);
  if (ext[0] == '.' && ext[1] == '0') {
    *word = "DRAFT";
    return 1;
  }
  if (strcasecmp(ext, ".K3S") == 0) {
    *word = "K3S";
    return 2;
  }
  if (strcasecmp(ext, ".TXT") == 0) {
    *word = "TEXT";
    return 4;
  }
  int image_class = Img_QueryClass(path);
  if (image_class == 201) {
    *word = "BMP";
    return 10;
  }
  if (image_class == 202) {
    *word = "TIFF";
    return 10;
  }
  if (strcasecmp(ext, ".FTF") == 0) {
    *word = "FTF";
    return 9;
  }
  *word = "";
  return 0;
}

int VekMetra_Exec(const char* path) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  const char* word = "";
  int kind = VekSpool_MetraKind(path, &word);
  if (kind == 0 || !VekDevDef_AcceptsSheetKind(&ctx.def, kind)) {
    DbgPrt_Printf("VekMetra_Exec 拡張子Out! [%s]\n", path);
    return 0;
  }
  char param[MAX_PATH] = "";
  FILE* file = TmpFile_UniqueName(static_cast<int>(ctx.mid), param) ? crt_fopen(param, "w") : nullptr;
  if (!file) {
    DbgPrt_Printf("VekMetra_Exec fopen[%s]\n", param);
    return 0;
  }
  std::fprintf(file, "MID %ld\n%s %s\nCONTINUE 1\n", ctx.mid, word, path);
  std::fclose(file);
  const int sent = VekTool_RunMetra(param);
  crt_remove(param);
  return sent;
}

int VekSpool_SubmitFile(const char* path) {
  constexpr const char* kProgram = "vekspool";
  VekSpoolContext& ctx = VekSpool_Ctx();
  const DWORD attributes = GetFileAttributes(path);
  const DWORD missing = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  const char* word = "";
  const int kind = VekSpool_MetraKind(path, &word);
  if (kind == 0 || !VekDevDef_AcceptsSheetKind(&ctx.def, kind)) {
    VekMetra_Exec(path);  // the refusal goes to the trace as it always has
    if (missing) return Kernel_PrintPathError(kProgram, "send", path, missing);
    if (kind == 0)
      return Kernel_PrintError(kProgram, "cannot send " + Kernel_UserPath(path) +
                                             ": not a drawing (.0nn), calculation sheet (.K3S), text (.TXT), "
                                             "BMP, TIFF or FTF file");
    return Kernel_PrintError(kProgram, "cannot send " + Kernel_UserPath(path) + ": machine " +
                                           std::to_string(ctx.mid) + " does not print " + word + " sheets");
  }
  if (missing) return Kernel_PrintPathError(kProgram, "send", path, missing);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    return Kernel_PrintError(kProgram, "cannot send " + Kernel_UserPath(path) + ": it is a folder");
  // VEKMETRA starts a spooler when none serves the machine; that spooler
  // outlives this run, and whoever sent the file should know it runs.
  const std::string pipe = std::string(kVekThrowPipePrefix) + std::to_string(ctx.mid);
  const bool served_before = WaitNamedPipe(pipe.c_str(), 100) != 0;
  if (!VekMetra_Exec(path))
    return Kernel_PrintError(kProgram, "VEKMETRA did not send " + Kernel_UserPath(path) + " to machine " +
                                           std::to_string(ctx.mid));
  if (!served_before && WaitNamedPipe(pipe.c_str(), 100))
    std::printf("vekspool: started the spooler of machine %ld, which keeps running\n", ctx.mid);
  return 0;
}

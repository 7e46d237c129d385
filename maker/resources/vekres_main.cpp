// vekres: the resource library's contents for people and tests.
//   vekres list
//   vekres snapshot ID out.png [--screen WxH]
//   vekres image ID out.png
//   vekres demo [--snapshot FILE]
//   vekres msgbox TEXT TYPE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "maker/resources/resources.h"
#include "maker/resources/snapshot.h"
#include "maker/resources/vekres_demo.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/kernel/paths.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"

namespace {

// Program name and usage text used by every help, usage-error and bad-argument call in main.
const KernelProgram kVekres{"vekres",
                            "usage: vekres list                                 the resources by kind and id\n"
                            "       vekres snapshot ID out.png [--screen WxH]   a dialog as a PNG (screen at least "
                            "320x200)\n"
                            "       vekres image ID out.png                     an icon, cursor or bitmap as a PNG\n"
                            "       vekres demo [--snapshot FILE]               a dialog to use on the display "
                            "(SIGUSR1: snapshot)\n"
                            "       vekres msgbox TEXT TYPE                     a message box (OK, OKCANCEL, YESNO, "
                            "...); prints the answer\n"};

// Accepts only a whole decimal number from 1 to 65535: "x12" fails because nothing is parsed,
// "12a" fails on the trailing text, and "0" or "65536" fail the range check.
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
  // Reached only for values outside the listed kinds.
  return "?";
}

int List() {
  // One line per catalogue entry, with the kind left-aligned in 7 columns and the id right-aligned
  // in 5.
  for (const VekResEntry& e : VekRes_Catalogue()) std::printf("%-7s %5d  %s\n", KindName(e.kind), e.id, e.what);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Help is checked before any command parsing, so --help anywhere in the arguments shows usage
  // and does nothing else.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekres);
  if (argc < 2) return Kernel_UsageError(kVekres, "no command given");
  const std::string command = argv[1];
  // list takes no arguments; the first extra one is named in the error.
  if (command == "list") return argc == 2 ? List() : Kernel_BadArgument(kVekres, argv[2]);
  if (command == "demo") {
    std::string snapshot;
    // Only --snapshot FILE pairs may follow demo; when --snapshot appears twice, the last path
    // wins.
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--snapshot") != 0) return Kernel_BadArgument(kVekres, argv[i]);
      if (i + 1 >= argc) return Kernel_UsageError(kVekres, "--snapshot needs FILE");
      // The snapshot path is checked before X or the dialog is touched.
      const auto out = Kernel_OutputPath("vekres", argv[++i]);
      if (!out) return 3;
      snapshot = *out;
    }
    // The X presenter is installed only for the commands that show windows; list, snapshot and
    // image never install it.
    UiX11_Install();
    return VekRes_Demo(snapshot);
  }
  if (command == "msgbox") {
    // Exactly TEXT and TYPE: too few gives a usage error, and with too many the fifth argument is
    // named.
    if (argc != 4) return argc < 4 ? Kernel_UsageError(kVekres, "msgbox needs TEXT and TYPE") : Kernel_BadArgument(kVekres, argv[4]);
    UiX11_Install();
    const int rc = VekRes_MessageBox(argv[2], argv[3]);
    // The -1 for an unknown type becomes a usage error; any other result is returned as the exit
    // code.
    return rc < 0 ? Kernel_UsageError(kVekres, "unknown box type '" + Kernel_MessageText(argv[3]) + "'") : rc;
  }
  if (command != "snapshot" && command != "image")
    return Kernel_UsageError(kVekres, "unknown command '" + Kernel_MessageText(argv[1]) + "'");
  // For example, "image 2001" stops here with "image needs ID and out.png".
  if (argc < 4) return Kernel_UsageError(kVekres, command + " needs ID and out.png");
  int id = 0;
  if (!ParseId(argv[2], &id))
    return Kernel_UsageError(kVekres, "bad id '" + Kernel_MessageText(argv[2]) + "': a number from 1 to 65535");
  // Options begin after ID and out.png; only snapshot accepts --screen, so image with --screen
  // reports an unknown argument.
  for (int i = 4; i < argc; ++i) {
    if (command != "snapshot" || std::strcmp(argv[i], "--screen") != 0) return Kernel_BadArgument(kVekres, argv[i]);
    int w = 0, h = 0;
    char tail = 0;
    if (i + 1 >= argc) return Kernel_UsageError(kVekres, "--screen needs a size WxH");
    // Exactly two numbers must match: "800x600" passes, "800x600x" matches the trailing %c too and
    // fails, and "huge" matches nothing.
    if (std::sscanf(argv[i + 1], "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || h < 200 || w > 16384 || h > 16384)
      return Kernel_UsageError(kVekres, "bad screen size '" + Kernel_MessageText(argv[i + 1]) +
                                            "': WxH from 320x200 to 16384x16384");
    // Each --screen is applied at once, so when it is repeated the last size is the one used.
    Ui_SetScreen(w, h);
    ++i;
  }
  // The output path is checked only after all arguments are valid, so a usage error never touches
  // the file; a refused path exits 1.
  const auto out = Kernel_OutputPath("vekres", argv[3]);
  if (!out) return 1;
  std::string error;
  const bool ok = command == "snapshot" ? VekRes_SnapshotDialog(id, *out, &error) : VekRes_WriteImage(id, *out, &error);
  if (!ok) {
    // The library names the native path; the user's own spelling is shown instead.
    if (error.rfind("cannot write", 0) == 0) return Kernel_PrintWriteError("vekres", argv[3], 0);
    return Kernel_PrintError("vekres", Kernel_MessageText(error));
  }
  return 0;
}

// vekdb: creates, dumps, checks and samples drawings.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// Name and usage text, shared by the help, usage-error and bad-argument printers so every message
// carries the same usage.
const KernelProgram kVekdb{
    "vekdb",
    "usage: vekdb new [--force] PATH   an empty drawing with the new-drawing defaults;\n"
    "                                  an existing file is replaced only with --force\n"
    "       vekdb dump PATH            header, tables and elements as text\n"
    "       vekdb check PATH           checks structure and consistency; prints \"ok\" and\n"
    "                                  what was checked, exit 1 with the first fault\n"
    "       vekdb sample DIR           KINDS.DRW, IMAGES.DRW (with BACK, PASTE1, PASTE2.BMP)\n"
    "                                  and STEP.DRW in DIR, created when missing\n"
    "       vekdb --help\n"};

// A failed load or save: the system's words when the system refused, else
// the reason the bytes are no drawing.
int FailOn(const char* action, const std::string& path, const std::string& why) {
  // Read first, before any other call can change it. A missing folder leaves
  // `ERROR_PATH_NOT_FOUND`, which the path printer words as "the folder does not exist". A file
  // that is no drawing leaves 0, so the loader's reason is printed instead. The tests expect exit
  // 1 either way.
  DWORD code = GetLastError();
  if (code != ERROR_SUCCESS) return Kernel_PrintPathError(kVekdb.name, action, path.c_str(), code);
  return Kernel_PrintError(kVekdb.name, std::string("cannot ") + action + " " + Kernel_UserPath(path.c_str()) + ": " +
                                            Kernel_MessageText(why));
}

// UTF-8 straight to the descriptor: the text is already in its final form.
bool WriteOut(const std::string& text) {
  const char* p = text.data();
  size_t n = text.size();
  // Loops because `write` may take only part of the text; 0 or an error ends the loop with false,
  // and the callers then exit 1.
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// `--force` may come anywhere. Any other argument starting with '-' is refused, the first plain
// argument is the path, and a second one is refused; for "new --quick A.DRW" '--quick' is named.
int New(const std::vector<std::string>& args) {
  bool force = false;
  std::string path;
  for (const std::string& a : args) {
    if (a == "--force") force = true;
    else if (!a.empty() && a[0] == '-') return Kernel_BadArgument(kVekdb, a.c_str());
    else if (path.empty()) path = a;
    else return Kernel_BadArgument(kVekdb, a.c_str());
  }
  if (path.empty()) return Kernel_UsageError(kVekdb, "new needs a PATH");
  // Any existing entry at the path blocks the write unless forced.
  if (!force && GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES)
    return Kernel_PrintError(kVekdb.name, Kernel_UserPath(path.c_str()) +
                                              " already exists; give --force to replace it");
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  std::string error;
  if (!DrawDb_Save(path, d, &error)) return FailOn("write", path, error);
  return 0;
}

int Check(const std::string& path) {
  DrawDbDrawing d;
  std::string error;
  // Load faults come first; a consistency fault is printed without a system code.
  if (!DrawDb_Load(path, &d, &error)) return FailOn("read", path, error);
  error = DrawDb_CheckConsistency(d);
  if (!error.empty())
    return Kernel_PrintError(kVekdb.name, Kernel_UserPath(path.c_str()) + ": " + Kernel_MessageText(error));
  int32_t deleted = 0;
  // Deleted elements are stored as empty records and counted here for the summary.
  for (const auto& r : d.records) deleted += r.empty() ? 1 : 0;
  std::string line = "ok: " + Kernel_UserPath(path.c_str()) + ": level " +
                     std::to_string(DrawDb_HeaderI16(d, drawdb_hdr::kLevel)) + ", " +
                     std::to_string(DrawDb_ElementCount(d)) + " elements (" + std::to_string(deleted) +
                     " deleted), " + std::to_string(d.attrs.size()) + " attributes, " +
                     std::to_string(d.layers.size()) + " layers; checked: file size and blocks, sections and " +
                     "index, record layouts of every kind, group and boundary references, attribute numbers, " +
                     "owners of holes, extended values and dash patterns\n";
  // The exit code is 1 when the summary cannot be written.
  return WriteOut(line) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Help is checked before the command, so `--help` works in any position the kernel helper
  // accepts.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekdb);
  if (argc < 2) return Kernel_UsageError(kVekdb, "no command given");
  const std::string cmd = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  // `new` is dispatched before the one-argument checks because it also takes `--force`.
  if (cmd == "new") return New(args);
  if (cmd != "dump" && cmd != "check" && cmd != "sample") return Kernel_BadArgument(kVekdb, argv[1]);
  // "check" alone gives "check needs a PATH"; `sample` asks for a DIR.
  if (args.empty()) return Kernel_UsageError(kVekdb, cmd + (cmd == "sample" ? " needs a DIR" : " needs a PATH"));
  // Only the first extra argument is named, so "check A.DRW B.DRW" names 'B.DRW'.
  if (args.size() > 1) return Kernel_BadArgument(kVekdb, args[1].c_str());
  const std::string& path = args[0];
  if (cmd == "check") return Check(path);
  std::string error;
  if (cmd == "dump") {
    DrawDbDrawing d;
    if (!DrawDb_Load(path, &d, &error)) return FailOn("read", path, error);
    return WriteOut(DrawDb_DumpText(d)) ? 0 : 1;
  }
  // `sample` is the only command left here.
  if (!DrawDb_WriteSamples(path, &error)) return FailOn("write the samples into", path, error);
  return 0;
}

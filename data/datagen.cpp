/*
 * Builds the data tree: it checks that the four Hershey font files exist, creates the output
 * folder and its subfolders, then runs the generator parts in a fixed order. The parts are chained
 * with &&, so the first failure stops the run with its message in *error and the later parts never
 * run.
 */
#include "data/datagen.h"

#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/files.h"
#include "platform/kernel/crt.h"

namespace {

// An existing path is accepted as it stands; otherwise one folder level is created.
bool MakeFolder(const std::string& path) {
  crt_stat_t st{};
  if (crt_stat(path.c_str(), &st) == 0) return true;
  return CreateDirectory(path.c_str(), nullptr) != 0;
}

}  // namespace

bool DataGen_Run(const std::string& hershey_dir, const std::string& copyright, const std::string& out_dir,
                 std::string* error, std::string* log) {
  crt_stat_t st{};
  // Only existence is checked; Kernel_WhyNotRead supplies the reason for a missing file.
  for (const char* name : {"/rowmans.jhf", "/japanese.jhf", "/markers.jhf", "/scripts.jhf"})
    if (crt_stat((hershey_dir + name).c_str(), &st) != 0) {
      *error = "the Hershey fonts are missing: cannot read " + hershey_dir + name + ": " +
               Kernel_WhyNotRead((hershey_dir + name).c_str()) + "; install the Debian package hershey-fonts-data (scripts/packages.txt)";
      return false;
    }
  if (!MakeFolder(out_dir)) {
    *error = "cannot create " + out_dir + ": " + Kernel_ErrorText(GetLastError());
    return false;
  }
  // Parents precede children, /cabinet before /cabinet/2, since each call creates one level.
  for (const char* sub : {"/vek", "/fonts", "/symbols", "/sheets", "/patterns", "/cabinet", "/cabinet/2",
                          "/distiller", "/distiller/Settings"})
    if (!MakeFolder(out_dir + sub)) {
      *error = "cannot create " + out_dir + sub + ": " + Kernel_ErrorText(GetLastError());
      return false;
    }
  return DataGen_Fonts(hershey_dir, out_dir + "/fonts", error, log) &&
         DataGen_Symbols(hershey_dir, out_dir + "/symbols", error) &&
         DataGen_PaintAndPatterns(out_dir + "/fonts", out_dir + "/sheets", out_dir + "/patterns", error) &&
         DataGen_Texts(copyright, out_dir, error) && DataGen_Machines(out_dir + "/vek", out_dir + "/sheets", error) &&
         DataGen_DrawKinds(out_dir + "/vek", error) &&
         DataGen_UserFont(hershey_dir, out_dir + "/fonts", out_dir + "/sheets", error) &&
         DataGen_Printers(out_dir, error) && DataGen_PenPallets(out_dir + "/cabinet/2", error) &&
         DataGen_RipPallets(out_dir, error) && DataGen_Materials(out_dir + "/vek", error);
}

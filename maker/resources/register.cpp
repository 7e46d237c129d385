/*
 * Registers the built-in resource module once per process and lists what it carries. The first
 * call adds the module under its name and runs the four registration steps in a fixed order. Later
 * calls return the same handle, and re-add the module if it has since been removed from the
 * kernel's table. The catalogue is built once and feeds listings and image writing.
 */
#include <mutex>

#include "maker/resources/resource_tables.h"
#include "maker/resources/resources.h"
#include "platform/kernel/modules.h"

HMODULE VekRes_Register() {
  static std::once_flag once;
  static HMODULE module = 0;
  // call_once keeps concurrent first calls from registering twice. If adding the module fails,
  // module stays 0 and the lambda returns normally, so later calls do not retry and keep returning
  // 0.
  std::call_once(once, [] {
    module = Kernel_AddBuiltinModule(kVekResModuleName);
    if (module == 0) return;
    vekres::RegisterDialogTemplates(module);
    vekres::RegisterMenus(module);
    vekres::RegisterPictures(module);
    vekres::RegisterBindingData(module);
  });
  // A test may have removed the module since: put it back under its old
  // handle, with what was registered for it.
  if (module != 0 && !Kernel_IsKnownModule(module)) Kernel_AddBuiltinModule(kVekResModuleName);
  return module;
}

const std::vector<VekResEntry>& VekRes_Catalogue() {
  // Built on first use by an immediately invoked lambda; a function-local static is initialised
  // once even with concurrent callers.
  static const std::vector<VekResEntry> entries = [] {
    std::vector<VekResEntry> v = {
        {VekResKind::Dialog, 1539, "print setup (copies, scaling, page range)"},
        {VekResKind::Dialog, 4100, "printer selection"},
        {VekResKind::Dialog, 4201, "send-status window"},
        {VekResKind::Dialog, 4300, "RIP image adjustment"},
        {VekResKind::Dialog, 4500, "driver status"},
        {VekResKind::Menu, 4201, "send-status window menu bar"},
    };
    for (int id = 2001; id <= 2018; ++id) v.push_back({VekResKind::Icon, id, "icon, 32 and 16 pixels"});
    for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009})
      v.push_back({VekResKind::Cursor, id, "cross-hair cursor"});
    v.push_back({VekResKind::Cursor, 1099, "arrow cursor"});
    v.push_back({VekResKind::Bitmap, 3151, "queue waiting, 48 x 48"});
    v.push_back({VekResKind::Bitmap, 3152, "queue held, 48 x 48"});
    // The sizes in these descriptions follow ButtonPicture: the 3111, 3131 and 3141 pairs are
    // drawn at 32 pixels and the rest at 24.
    for (int id : {3111, 3112, 3131, 3132, 3141, 3142})
      v.push_back({VekResKind::Bitmap, id, "result button picture, 32 x 32"});
    for (int id : {3161, 3162, 3181, 3182, 3191, 3192})
      v.push_back({VekResKind::Bitmap, id, "result button picture, 24 x 24"});
    return v;
  }();
  return entries;
}

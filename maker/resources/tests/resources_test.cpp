// The resource library: module presence, the templates' control ids, the
// menu shape the send-status window relies on, and the pictures' sizes.
#include <gtest/gtest.h>

#include <set>

#include "maker/resources/resources.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/dialog_template.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"

namespace {

// Collects the control ids of a registered dialog template by parsing its bytes. A missing or
// unparsable template is reported as a failure and yields an empty set, so the caller's checks
// fail once per control instead of crashing. Every template must also carry DS_SETFONT.
std::set<int> ItemIds(HMODULE module, int id) {
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(RT_DIALOG));
  EXPECT_NE(found, 0u) << "template " << id;
  std::set<int> ids;
  if (!found) return ids;
  const void* block = LockResource(LoadResource(module, found));
  auto view = user::ParseDialogTemplate(block, SizeofResource(module, found));
  EXPECT_TRUE(view.has_value());
  if (!view) return ids;
  EXPECT_TRUE(view->style & DS_SETFONT);
  for (const auto& item : view->items) ids.insert(item.id);
  return ids;
}

}  // namespace

// LoadLibrary finds the registered handle by its full name and also by a lower-case name without
// extension. The two loads are balanced by two FreeLibrary calls before the module is removed.
// After removal the name no longer loads until VekRes_Register puts the module back under the same
// handle, and the 4300 lookup shows that its resources came back with it.
TEST(VekRes, ModuleLoadsByNameAndCanBeTakenAway) {
  const HMODULE module = VekRes_Register();
  ASSERT_NE(module, 0u);
  EXPECT_EQ(LoadLibraryA("Q2IRES.DLL"), module);
  EXPECT_EQ(LoadLibraryA("q2ires"), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  ASSERT_TRUE(Kernel_RemoveBuiltinModule("Q2IRES.DLL"));
  EXPECT_EQ(LoadLibraryA("Q2IRES.DLL"), 0u);
  EXPECT_EQ(VekRes_Register(), module);  // back, with its resources
  EXPECT_EQ(LoadLibraryA("Q2IRES.DLL"), module);
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(4300), MAKEINTRESOURCEA(RT_DIALOG)), 0u);
  FreeLibrary(module);
}

// Only presence is checked, so extra controls such as IDC_STATIC labels are allowed. 4201 lists no
// controls, yet its template must still be found and parse.
TEST(VekRes, TemplatesHoldTheControlsTheirCallersUse) {
  const HMODULE module = VekRes_Register();
  struct Case {
    int id;
    std::vector<int> controls;
  };
  const Case cases[] = {
      {4100, {4101, 4102, IDOK, IDCANCEL}},
      {4300, {4301, 4302, 4303, 4304, 4305, 4306, 4307, 4308, 4309, 4310, 4311, 4312, 4313, 4314, 4315, 4316,
              IDOK, IDCANCEL}},
      {4500, {4501, 4504, 4511, 4512}},
      {1539, {1136, 1137, 1056, 1057, 1025, 1553, 1554, 1555, 1556, 1557, 1558, 1559, IDOK, IDCANCEL}},
      {4201, {}},
  };
  for (const Case& c : cases) {
    const std::set<int> ids = ItemIds(module, c.id);
    for (int want : c.controls) EXPECT_TRUE(ids.count(want)) << "template " << c.id << " control " << want;
  }
}

TEST(VekRes, SendStatusMenuHasPauseFirstAndTwoReplaceableItems) {
  const HMODULE module = VekRes_Register();
  const HMENU bar = LoadMenuA(module, MAKEINTRESOURCEA(4201));
  ASSERT_NE(bar, 0u);
  // At least three submenus are required because the window reads the first for its pause command
  // and replaces the first two items of the third.
  ASSERT_GE(GetMenuItemCount(bar), 3);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 4205u);
  const HMENU third = GetSubMenu(bar, 2);
  ASSERT_NE(third, 0u);
  EXPECT_GE(GetMenuItemCount(third), 2);
  DestroyMenu(bar);
}

TEST(VekRes, PicturesHaveTheirSizes) {
  const HMODULE module = VekRes_Register();
  // Each icon is asked for at 32 and 16 pixels. Icon draws on a 32-unit grid scaled to the
  // requested size, so the returned width must equal the size asked for.
  for (int id = 2001; id <= 2018; ++id) {
    for (int size : {32, 16}) {
      const HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
      ASSERT_NE(icon, 0u) << id;
      UiPixelImage image;
      POINT hot{};
      ASSERT_TRUE(Ui_IconImage(icon, &image, &hot));
      EXPECT_EQ(image.width, size);
      DestroyIcon(icon);
    }
  }
  // Cursors are only checked for loading, using a sample from the cross-hair range and the arrow.
  for (int id : {1001, 1005, 1009, 1099}) EXPECT_NE(LoadCursorA(module, MAKEINTRESOURCEA(id)), 0u) << id;
  struct Bitmap {
    int id, size;
  };
  // The expected sizes follow the drawing code: the hold pictures are 48, the large button set is
  // 32 and the other buttons are 24. Only the width is compared, and each of these canvases is
  // square.
  for (const Bitmap b : {Bitmap{3151, 48}, {3152, 48}, {3111, 32}, {3112, 32}, {3131, 32}, {3132, 32},
                         {3141, 32}, {3142, 32}, {3161, 24}, {3162, 24}, {3181, 24}, {3182, 24}, {3191, 24},
                         {3192, 24}}) {
    const HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(b.id));
    ASSERT_NE(bitmap, 0u) << b.id;
    BITMAP info{};
    ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, b.size) << b.id;
    DeleteObject(bitmap);
  }
}

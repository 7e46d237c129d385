// Class icons from the resource library, loaded once and freed on request.
#include <gtest/gtest.h>

#include "platform/kernel/modules.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"
#include "tools/controls/res_dll.h"

namespace {

UiPixelImage Square(int size) {
  UiPixelImage image;
  image.width = image.height = size;
  image.pixels.assign(static_cast<size_t>(size) * size, 0xFF2060A0u);
  return image;
}

using ResDllTest = UiTest;

TEST_F(ResDllTest, SetsTheClassIconAndFreesTheLibrary) {
  HMODULE library = Kernel_AddBuiltinModule(kResDllName);
  ASSERT_NE(library, 0u);
  ASSERT_TRUE(Ui_RegisterIcon(library, MAKEINTRESOURCEA(kResDllToolIcon), Square));
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ResDllTestClass";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND w = CreateWindowExA(0, "ResDllTestClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(w, 0u);

  EXPECT_EQ(ResDll_SetToolIcon(w), 1);
  EXPECT_NE(GetClassLongPtrA(w, GCLP_HICON), 0u);
  EXPECT_EQ(ResDll_SetClassIcon(w, 2999), 0);  // no such icon
  EXPECT_EQ(Kernel_ModuleLoadCount(library), 1);  // loaded once, kept
  ResDll_Release();
  EXPECT_EQ(Kernel_ModuleLoadCount(library), 0);
  ResDll_Free();  // nothing left to free

  // Without the library nothing is set.
  ASSERT_TRUE(Kernel_RemoveBuiltinModule(kResDllName));
  EXPECT_EQ(ResDll_SetToolIcon(w), 0);
  DestroyWindow(w);
  UnregisterClassA("ResDllTestClass", 0);
  Ui_ClearResources(library);
}

}  // namespace

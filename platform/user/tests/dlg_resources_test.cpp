/*
 * Checks how resources registered on a built-in module are found, loaded and sized: dialog
 * templates, raw byte blobs, menu and accelerator tables, strings, icons, cursors and bitmaps,
 * plus stock icons and cursors and BMP files read from disk. The DlgResources fixture registers a
 * fresh module before each test and clears its resources afterwards, so each TEST_F starts with an
 * empty table. Lookups follow the path FindResourceA, then LoadResource, then LockResource, with
 * SizeofResource compared to what was registered. Failed lookups are checked by the error code
 * each one leaves for GetLastError.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/errors.h"
#include "platform/user/dialog_template.h"
#include "platform/user/dlg_icon_art.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"
#include "platform/user/tests/user_test_env.h"

namespace {

// Fills a square from size/4 to 3*size/4 and leaves the rest as the canvas starts. For size 32 the
// square spans 8 to 24, so pixel (16,16) has the color and pixel (0,0) stays 0, as
// IconsCursorsAndBitmaps expects.
UiPixelImage Square(int size, uint32_t color) {
  user::PixelCanvas c(size, size);
  c.FillRect(size / 4, size / 4, size * 3 / 4, size * 3 / 4, color);
  return c.Take();
}

class DlgResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // A zero handle means the module could not be added; the ASSERT then stops SetUp and the test
    // body does not run.
    module_ = Kernel_AddBuiltinModule("DLGRESTEST.DLL");
    ASSERT_NE(module_, 0u);
  }
  // Drops everything the test registered, so later tests on the same module name find nothing left
  // over.
  void TearDown() override { Ui_ClearResources(module_); }
  HMODULE module_ = 0;
};

TEST_F(DlgResources, FindLoadAndSize) {
  std::vector<BYTE> tpl = user::DialogTemplateBuilder().Rect(0, 0, 50, 20).Title("T").Build();
  // The template goes in under ordinal 4100, and a second, three-byte resource goes in under a
  // string.
  ASSERT_TRUE(Ui_RegisterDialogTemplate(module_, MAKEINTRESOURCEA(4100), tpl));
  ASSERT_TRUE(Ui_RegisterResource(module_, MAKEINTRESOURCEA(5000), "Binding", {1, 2, 3}));

  HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(4100), MAKEINTRESOURCEA(RT_DIALOG));
  ASSERT_NE(r, 0u);
  // The "#4100" string spelling names the same ordinal, so it must give back the very same handle.
  EXPECT_EQ(FindResourceA(module_, "#4100", MAKEINTRESOURCEA(RT_DIALOG)), r);
  const void* block = LockResource(LoadResource(module_, r));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(SizeofResource(module_, r), tpl.size());
  EXPECT_EQ(user::DialogTemplateResourceId(block), 4100u);  // stamped for the dialog hook
  EXPECT_EQ(user::ParseDialogTemplate(block)->title, "T");

  // The string is spelled in lower case and the ordinal in "#" form, yet the three-byte blob is
  // still found, so string names here compare without regard to case.
  HRSRC raw = FindResourceA(module_, "binding", "#5000");
  ASSERT_NE(raw, 0u);
  EXPECT_EQ(SizeofResource(module_, raw), 3u);
  // The third byte reads back as 3, so the locked block holds the registered bytes in order.
  EXPECT_EQ(static_cast<const BYTE*>(LockResource(LoadResource(module_, raw)))[2], 3);

  // Cleared first so the check that follows sees a code set by the failing lookup and not one left
  // over.
  SetLastError(0);
  EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCEA(4999), MAKEINTRESOURCEA(RT_DIALOG)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // Nothing of RT_RCDATA was ever registered, so the type itself is unknown and the code differs
  // from the missing-name case above.
  EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(RT_RCDATA)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // A handle that names no module fails before any type or name is looked at.
  EXPECT_EQ(FindResourceA(0x5555u, MAKEINTRESOURCEA(4100), MAKEINTRESOURCEA(RT_DIALOG)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // A malformed template is refused at registration.
  std::vector<BYTE> bad = tpl;
  // Flipping every bit of the first byte breaks the field that MalformedBlocksAreRefused calls the
  // signature, so registration refuses it and 4101 is not added.
  bad[0] ^= 0xFF;
  EXPECT_FALSE(Ui_RegisterDialogTemplate(module_, MAKEINTRESOURCEA(4101), bad));
}

TEST_F(DlgResources, MenuAndAcceleratorTablesAreCopied) {
  // Held in a std::string so it can be overwritten after registration, showing the registry kept
  // its own copy of the text and not this pointer.
  std::string file = "ファイル(&F)";
  // MF_END closes a level: the popup holds 開く, the separator and 閉じる, and ヘルプ ends the top level.
  user::MenuTableItem table[] = {
      {MF_POPUP, 0, file.c_str()},
      {0, 4205, "開く"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_END, 4206, "閉じる"},
      {MF_END, 4210, "ヘルプ"},
  };
  ASSERT_TRUE(Ui_RegisterMenuTemplate(module_, MAKEINTRESOURCEA(4201), table));
  file.assign("changed");
  HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(4201), MAKEINTRESOURCEA(RT_MENU));
  ASSERT_NE(r, 0u);
  auto* copy = static_cast<const user::MenuTableItem*>(LockResource(LoadResource(module_, r)));
  // The stored size equals the whole five-record array.
  EXPECT_EQ(SizeofResource(module_, r), sizeof table);
  EXPECT_STREQ(copy[0].text, "ファイル(&F)");
  EXPECT_EQ(copy[4].id, 4210u);
  // The separator's null text stays null in the copy.
  EXPECT_EQ(copy[2].text, nullptr);

  ACCEL keys[] = {{FVIRTKEY, 13, 11001}, {FVIRTKEY | FCONTROL, 'S', 11002}};
  ASSERT_TRUE(Ui_RegisterAccelerators(module_, "Keys", keys, 2));
  // Registered as "Keys" and found as "KEYS", so accelerator names also ignore case.
  HRSRC a = FindResourceA(module_, "KEYS", MAKEINTRESOURCEA(RT_ACCELERATOR));
  auto* acc = static_cast<const ACCEL*>(LockResource(LoadResource(module_, a)));
  EXPECT_EQ(acc[0].fVirt, FVIRTKEY);
  // The stored table marks its last entry with 0x80 in fVirt, while the first entry has no mark;
  // CopyAcceleratorTableA in menu_items_test hands the entries back without it.
  EXPECT_EQ(acc[1].fVirt, FVIRTKEY | FCONTROL | 0x80);
}

TEST_F(DlgResources, StringsCutOnCharacters) {
  // The loaded text counts 6 bytes: a and b at one byte each and two bytes per kanji.
  ASSERT_TRUE(Ui_RegisterString(module_, 7, "ab漢字"));
  char out[16];
  EXPECT_EQ(LoadStringA(module_, 7, out, sizeof out), 6);
  EXPECT_STREQ(out, "ab漢字");
  // A 6-byte buffer holds 5 bytes plus the terminator. "ab漢" takes 4 and 字 would need bytes 5 and
  // 6, so it is dropped whole.
  EXPECT_EQ(LoadStringA(module_, 7, out, 6), 4);  // "字" does not fit whole
  EXPECT_STREQ(out, "ab漢");
  // With 3 usable bytes, 漢 would straddle the limit, so only "ab" is copied.
  EXPECT_EQ(LoadStringA(module_, 7, out, 4), 2);
  EXPECT_STREQ(out, "ab");
  // An unregistered id returns 0 and still writes an empty string.
  EXPECT_EQ(LoadStringA(module_, 8, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(DlgResources, IconsCursorsAndBitmaps) {
  // Icons and cursors are registered as generators taking a pixel size; the cursor also carries
  // hotspot (4,6).
  ASSERT_TRUE(Ui_RegisterIcon(module_, MAKEINTRESOURCEA(2001), [](int size) { return Square(size, 0xFFFF0000u); }));
  ASSERT_TRUE(Ui_RegisterCursor(module_, MAKEINTRESOURCEA(1001), [](int size) { return Square(size, 0xFF000000u); }, 4, 6));
  ASSERT_TRUE(Ui_RegisterBitmap(module_, MAKEINTRESOURCEA(3151), [] { return Square(8, 0xFF00FF00u); }));

  // A plain load asks the generator for 32 pixels, as the width check below shows.
  HICON icon = LoadIconA(module_, MAKEINTRESOURCEA(2001));
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCEA(2001)), icon);  // shared
  EXPECT_TRUE(DestroyIcon(icon));
  UiPixelImage image;
  ASSERT_TRUE(Ui_IconImage(icon, &image, nullptr));  // a shared icon outlives DestroyIcon
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.pixels[16 * 32 + 16], 0xFFFF0000u);
  EXPECT_EQ(image.pixels[0], 0u);
  // A registered icon is also found under RT_GROUP_ICON.
  EXPECT_NE(FindResourceA(module_, MAKEINTRESOURCEA(2001), MAKEINTRESOURCEA(RT_GROUP_ICON)), 0u);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCEA(2002)), 0u);

  // A 16 by 16 request calls the generator again at size 16.
  HICON small = static_cast<HICON>(LoadImageA(module_, MAKEINTRESOURCEA(2001), IMAGE_ICON, 16, 16, 0));
  ASSERT_TRUE(Ui_IconImage(small, &image, nullptr));
  EXPECT_EQ(image.width, 16);
  // Through bitmaps and back.
  ICONINFO info{};
  // The round trip goes through a color bitmap and a mask. The bitmaps are deleted right after
  // CreateIconIndirect, so the rebuilt icon must not depend on them.
  ASSERT_TRUE(GetIconInfo(small, &info));
  HICON again = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  UiPixelImage back;
  ASSERT_TRUE(Ui_IconImage(again, &back, nullptr));
  EXPECT_EQ(back.width, 16);
  // The color is compared without alpha; the corner's zero alpha shows that the mask carried the
  // transparency back.
  EXPECT_EQ(back.pixels[8 * 16 + 8] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(back.pixels[0] >> 24, 0u);
  // CopyIcon makes a new handle. Each of the three handles is destroyed once, and a second destroy
  // of the copy fails.
  HICON copy = CopyIcon(again);
  EXPECT_NE(copy, again);
  for (HICON h : {small, again, copy}) EXPECT_TRUE(DestroyIcon(h));
  EXPECT_FALSE(DestroyIcon(copy));

  HCURSOR cursor = LoadCursorA(module_, MAKEINTRESOURCEA(1001));
  POINT hot{};
  ASSERT_TRUE(Ui_IconImage(cursor, nullptr, &hot));
  EXPECT_EQ(hot.x, 4);
  EXPECT_EQ(hot.y, 6);

  // The bitmap is 8 by 8, so the square spans 2 to 6 and pixel (4,4) is the green of the ARGB
  // value 0xFF00FF00.
  HBITMAP bitmap = LoadBitmapA(module_, MAKEINTRESOURCEA(3151));
  ASSERT_NE(bitmap, 0u);
  BITMAP bm{};
  GetObjectA(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

// Module 0 selects the stock set; each listed id must load.
TEST(DlgResourcesStock, PredefinedIconsAndCursorsAndDrawing) {
  for (uintptr_t id : {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION}) {
    SCOPED_TRACE(id);
    EXPECT_NE(LoadIconA(0, MAKEINTRESOURCEA(id)), 0u);
  }
  for (uintptr_t id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_SIZEALL, IDC_NO}) {
    SCOPED_TRACE(id);
    EXPECT_NE(LoadCursorA(0, MAKEINTRESOURCEA(id)), 0u);
  }
  // Ordinal 1 is not a stock icon, so nothing loads.
  EXPECT_EQ(LoadIconA(0, MAKEINTRESOURCEA(1)), 0u);

  // The error icon drawn on white: red in the middle, white in the corner.
  HICON icon = LoadIconA(0, MAKEINTRESOURCEA(IDI_ERROR));
  void* bits = nullptr;
  HBITMAP target = usertest::TopDownDib(0, 40, 40, &bits);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, target);
  // White first, so transparent parts of the icon show as white.
  PatBlt(dc, 0, 0, 40, 40, WHITENESS);
  // Drawn at (4,4) with zero width and height. The corner of the icon's cell stays white, and a
  // point inside it, at (20,10), must come out mostly red.
  ASSERT_TRUE(Ui_DrawIcon(dc, 4, 4, icon, 0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 255, 255));
  COLORREF mid = GetPixel(dc, 4 + 16, 4 + 6);
  EXPECT_GT(GetRValue(mid), 150);
  EXPECT_LT(GetGValue(mid), 80);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
}

TEST(DlgResourcesFile, LoadImageReadsBmpFiles) {
  // mkdtemp replaces the Xs in place, which is why dir is a writable array.
  char dir[] = "/tmp/dlgbmpXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/pic.bmp";
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 5;
  // A positive height makes a bottom-up DIB. The pixel check after loading shows the file keeps
  // rows in the right order.
  bi.bmiHeader.biHeight = 3;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP source = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, source);
  PatBlt(dc, 0, 0, 5, 3, BLACKNESS);
  // Only pixel (1,0) differs from black, so a shifted or flipped image would fail the check below.
  SetPixel(dc, 1, 0, RGB(10, 20, 30));
  SelectObject(dc, old);
  ASSERT_TRUE(gdi::WriteBmp(source, path));
  DeleteObject(source);

  // LR_LOADFROMFILE with module 0 treats the name as a file path.
  HBITMAP loaded = static_cast<HBITMAP>(LoadImageA(0, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(loaded, 0u);
  BITMAP bm{};
  GetObjectA(loaded, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  old = SelectObject(dc, loaded);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(10, 20, 30));
  SelectObject(dc, old);
  DeleteObject(loaded);
  DeleteDC(dc);

  // A truncated file is refused, not read past its end.
  std::string cut = std::string(dir) + "/cut.bmp";
  FILE* in = fopen(path.c_str(), "rb");
  FILE* out = fopen(cut.c_str(), "wb");
  char buf[60];
  // Only the first 60 bytes are copied. If the file uses the usual 14-byte file header and 40-byte
  // info header, that leaves 6 of the 48 bytes of padded pixel rows (3 rows of 16 bytes).
  size_t n = fread(buf, 1, sizeof buf, in);
  fwrite(buf, 1, n, out);
  fclose(in);
  fclose(out);
  SetLastError(0);
  EXPECT_EQ(LoadImageA(0, cut.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  // A missing file also gives 0.
  EXPECT_EQ(LoadImageA(0, (std::string(dir) + "/none.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0u);
  unlink(cut.c_str());
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace

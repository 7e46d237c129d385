// Resources: what a module carries, registered by code, and the Win32 calls
// that find them.
//
// A module (the program, kKernelProgramModule, or a built-in module from
// platform/kernel/modules.h) has dialog templates, menu tables, accelerator
// tables, icons, cursors, bitmaps, strings and raw data blocks, registered
// by name (an id through MAKEINTRESOURCE, or a text compared without case).
// Icons, cursors and bitmaps are drawn by code: a painter returns 32-bit
// pixels. Registering a name again replaces the resource.
//
// What LockResource gives per type:
//   RT_DIALOG        the flat template block (dialog_template.h)
//   RT_MENU          a user::MenuTableItem array (menu.h; texts owned here)
//   RT_ACCELERATOR   an ACCEL array whose last entry has 0x80 in fVirt
//   RT_BITMAP        a packed DIB: BITMAPINFOHEADER + 32-bit bottom-up rows
//   RT_GROUP_ICON, RT_ICON, RT_GROUP_CURSOR, RT_CURSOR
//                    a packed DIB of the 32-pixel image (for presence checks)
//   RT_STRING        the string's CP932 bytes with the zero
//   anything else    the bytes registered with Ui_RegisterResource
// The blocks live as long as the process, so a pointer taken from them never
// dangles; FreeResource does nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/modules.h"
#include "platform/user/menu.h"
#include "platform/user/user_types.h"

using HRSRC = uint32_t;

// 32-bit pixels, top-down rows, 0xAARRGGBB (alpha 0: transparent).
struct UiPixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
// Draws an icon or cursor at a square size (32, 16, or what LoadImage asks).
using UiIconPainter = std::function<UiPixelImage(int size)>;
// Draws a bitmap at its own size.
using UiBitmapPainter = std::function<UiPixelImage()>;

// ---- Registration (module: kKernelProgramModule or a built-in module) ----
bool Ui_RegisterDialogTemplate(HMODULE module, LPCSTR name, std::vector<BYTE> block);
// Copies the table (one level ends with MF_END; a popup's level follows it).
bool Ui_RegisterMenuTemplate(HMODULE module, LPCSTR name, const user::MenuTableItem* table);
// Copies count entries; the last gets 0x80 in fVirt.
bool Ui_RegisterAccelerators(HMODULE module, LPCSTR name, const ACCEL* entries, int count);
bool Ui_RegisterIcon(HMODULE module, LPCSTR name, UiIconPainter painter);
bool Ui_RegisterCursor(HMODULE module, LPCSTR name, UiIconPainter painter, int hotX, int hotY);
bool Ui_RegisterBitmap(HMODULE module, LPCSTR name, UiBitmapPainter painter);
bool Ui_RegisterString(HMODULE module, UINT id, LPCSTR text);
bool Ui_RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, std::vector<BYTE> bytes);
// Drops everything registered for a module (tests).
void Ui_ClearResources(HMODULE module);

// ---- Win32 ----
// module 0 means the program. Missing: 0 with ERROR_RESOURCE_NAME_NOT_FOUND
// (1814), ERROR_RESOURCE_TYPE_NOT_FOUND (1813), or ERROR_MOD_NOT_FOUND.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);

// Icons and cursors are per-process handles. Module 0 gives the predefined
// IDI_/IDC_ images; LoadIcon/LoadCursor handles are shared (DestroyIcon
// leaves them alone), CopyIcon/CreateIconIndirect/LoadImage without
// LR_SHARED make handles of their own.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
HICON CopyIcon(HICON icon);
// Makes new bitmaps (the caller deletes them): a 32-bit colour bitmap and a
// 1-bit mask (1 where transparent).
BOOL GetIconInfo(HICON icon, ICONINFO* out);
HICON CreateIconIndirect(const ICONINFO* info);
// Bitmaps: a new 32-bit DIB section of the module's bitmap.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

// LoadImage: IMAGE_BITMAP, IMAGE_ICON, IMAGE_CURSOR (user_types.h); cx, cy
// 0 mean the image's own size (icons: 32 with LR_DEFAULTSIZE too).
// LR_LOADFROMFILE reads a BMP file (IMAGE_BITMAP) by its Windows path.
enum : UINT {
  LR_DEFAULTCOLOR = 0x0000,
  LR_MONOCHROME = 0x0001,
  LR_LOADFROMFILE = 0x0010,
  LR_LOADTRANSPARENT = 0x0020,
  LR_DEFAULTSIZE = 0x0040,
  LR_LOADMAP3DCOLORS = 0x1000,
  LR_CREATEDIBSECTION = 0x2000,
  LR_SHARED = 0x8000,
};
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

// Copies the string into out (size bytes with the zero), never splitting a
// character; the bytes copied, 0 when there is no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR out, int size);

// ---- For the layer (DrawIcon, static and button pictures, cursors) ----
// Draws the icon stretched to cx x cy (0: its own size) with its alpha.
bool Ui_DrawIcon(HDC hdc, int x, int y, HICON icon, int cx, int cy);
// The icon's pixels and hot spot; false for a bad handle.
bool Ui_IconImage(HICON icon, UiPixelImage* out, POINT* hotSpot);
// Handle of an icon made from pixels (not shared).
HICON Ui_CreateIconFromImage(const UiPixelImage& image, bool isIcon, POINT hotSpot);

// Errors of the resource calls.
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
// ERROR_RESOURCE_TYPE_NOT_FOUND (1813): platform/kernel/win_types.h.
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

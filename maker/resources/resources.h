// The resource library "Q2IRES.DLL": the maker's dialog templates, menus,
// icons, cursors and pictures that the suite loads by module name.
//
// We ship no such library. Its resources are C++ tables and code-drawn
// pictures linked into every program that needs them; VekRes_Register()
// adds the module to the kernel's table of built-in modules and registers
// what it carries, so LoadLibrary("Q2IRES.DLL"), FindResource, LoadIcon,
// LoadBitmap and the dialog calls find them as the suite expects. Programs
// call it at start-up (a static initialiser could be dropped by the linker
// with the rest of an unreferenced object file).
#pragma once

#include <vector>

#include "platform/kernel/win_types.h"

inline constexpr const char* kVekResModuleName = "Q2IRES.DLL";

// Registers the module and its resources (once per process; later calls
// only return the handle). The module's handle.
HMODULE VekRes_Register();

// What the module carries, for listings and tests.
enum class VekResKind { Dialog, Menu, Icon, Cursor, Bitmap };
struct VekResEntry {
  VekResKind kind;
  int id;
  const char* what;  // a short description (UTF-8, for the terminal)
};
const std::vector<VekResEntry>& VekRes_Catalogue();

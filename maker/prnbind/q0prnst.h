// Q0PRNST.DLL, the maker's printer binding library: it hands out the binding
// data of the printers the site's printer set-up bound to the suite (a
// record-list image of PRINTER_INFO_2 records). We ship no loadable library;
// VekPrnSt_Register() puts the module into the kernel's module table, and
// callers reach "RefPrnBindData" through LoadLibrary and GetProcAddress by
// name, as they would the maker's.
//
// The data it hands out is the file Q0PRNST.BIN in the suite's folder
// (VekIni_GetVekDir), read when the entry is called; a missing, empty or
// unreadable file gives none.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"

inline constexpr const char* kPrnStModuleName = "Q0PRNST.DLL";
inline constexpr const char* kPrnStDataFile = "Q0PRNST.BIN";

// Adds the module and exports its entry (again after a test removed the
// module). The module's handle, 0 when the table refused it.
HMODULE VekPrnSt_Register();

// --- the entry, by the name it is exported under --------------------------
// The binding data: a pointer to the bytes, their count in *size. The block
// stays the library's and is good until the next call in the process;
// callers copy it. Null with *size 0 when there is none.
const void* RefPrnBindData(uint32_t* size);

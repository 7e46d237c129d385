// Reading the print conditions stored in a drawing: through the maker's
// sheet-information library Q2sPInfo.dll for the drawings it declares its
// own, through the drawing-database reader for all others. The library is
// loaded by name for each use and unloaded after it; nothing stays loaded
// between reads.
#pragma once

#include <cstdint>

#include "maker/drawdb/dbcb.h"
#include "platform/kernel/win_types.h"

inline constexpr const char* kVekPInfoLibrary = "Q2sPInfo.dll";

// The library's entries as the spooler calls them.
using VekPInfoQueryProc = int (*)(const char* path);
using VekPInfoOpenProc = int (*)(DBCB* dbcb, const char* path);
using VekPInfoDbcbProc = int (*)(DBCB* dbcb);
using VekPInfoReadProc = int (*)(DBCB* dbcb, int16_t n, int zero, void* buffer, int32_t size);

// One read, on the caller's stack. `use_library` is set by the caller
// (VekPInfo_QueryUseThis) before the open.
struct VekPInfoReader {
  int32_t use_library = 0;
  DBCB dbcb{};
  HMODULE library = 0;
  VekPInfoOpenProc open = nullptr;
  VekPInfoDbcbProc close = nullptr;
  VekPInfoDbcbProc check = nullptr;
  VekPInfoReadProc read = nullptr;
};

// Non-zero when the library reads this drawing's conditions; 0 when the
// library or its entry "Q2sPInfo_QueryUsethisProc" is missing.
int VekPInfo_QueryUseThis(const char* path);
// 0 opened; otherwise the open's result, or 1 when the library or one of
// its four entries is missing (the library is then not kept loaded).
int VekPInfo_DbOpen(VekPInfoReader* reader, const char* path);
// Non-zero when conditions are stored.
int VekPInfo_PrtJknChkRep(VekPInfoReader* reader);
// Condition n (1..4) into `buffer` (`size` bytes, 2048 for a whole one):
// 0, or non-zero when it could not be read.
int VekPInfo_PrtJknInfRep(VekPInfoReader* reader, int n, int zero, void* buffer, int32_t size);
// Closes the open and unloads the library.
void VekPInfo_DbClose(VekPInfoReader* reader);

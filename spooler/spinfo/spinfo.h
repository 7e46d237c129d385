// Q2sPInfo.dll, the maker's sheet-information library: it reads and writes
// the print conditions stored in drawings it declares its own. We ship no
// loadable library; VekSpInfo_Register() puts the module into the kernel's
// module table at start-up (as VekRes_Register() does for the resources), and
// callers reach the entries through LoadLibrary and GetProcAddress by name.
//
// Every open goes through the drawing-database manager (DB_OPEN_LONG,
// DB_CLOSE), and the stored conditions travel as requests 971..974 in
// 256-byte parts, so a drawing opened here is also one the manager may
// write back.
//
// Our drawing reader already reads every drawing of ours with its stored
// conditions, so QueryUsethisProc claims no drawing: callers take the reader
// route. A test hook makes it claim, to reach the library route.
#pragma once

#include <cstdint>
#include <functional>

#include "maker/drawdb/dbcb.h"
#include "platform/kernel/win_types.h"

inline constexpr const char* kSpInfoModuleName = "Q2sPInfo.dll";

// Adds the module and exports its eight entries; again after a test removed
// the module or an entry, so every call leaves the whole library in place.
// The module's handle, 0 when the table refused it.
HMODULE VekSpInfo_Register();

// --- the entries, by the names they are exported under ---------------------
// Non-zero: this library reads the drawing's print conditions.
int Q2sPInfo_QueryUsethisProc(const char* path);
// 0 when opened. A missing file is refused (1) here rather than opened,
// because the manager client would create an empty drawing for it.
int Q2sPInfo_DB_OPEN_forRead(DBCB* dbcb, const char* path);
// An open for writing the stored conditions; the manager client's result.
int Q2sPInfo_DB_OPEN_LONG(DBCB* dbcb, const char* path, int32_t mode);
int Q2sPInfo_DB_CLOSE(DBCB* dbcb);
// Non-zero when the drawing holds stored conditions (0 also when the
// manager could not be asked).
int Q2sPInfo_PRTJKN_CHKREP(DBCB* dbcb);
// Condition n (1..4) into `buffer`, at most `size` bytes of its 2048: 0, or
// -1 with the buffer zeroed when n or the arguments are wrong or a part did
// not arrive.
int Q2sPInfo_PRTJKN_INFREP(DBCB* dbcb, int16_t n, int zero, void* buffer, int32_t size);
// Begins writing the set: every stored condition is dropped. 0, or -1.
int Q2sPInfo_PRTJKN_CHKDEF(DBCB* dbcb);
// Writes condition n (1..4) from `buffer` (at most 2048 bytes). 0, or -1.
int Q2sPInfo_PRTJKN_INFDEF(DBCB* dbcb, int16_t n, int zero, const void* buffer, int32_t size);

// Tests: a predicate that decides which drawings the library claims; an
// empty one restores the default (none).
void VekSpInfo_SetClaimForTests(std::function<bool(const char* path)> claim);

/*
 * Routes the reads of a drawing's stored print conditions either to four entries looked up by name
 * in a library loaded for the purpose, or to the drawing-database reader calls, depending on
 * reader->use_library. The caller must set use_library before VekPInfo_DbOpen, then call
 * VekPInfo_PrtJknChkRep and VekPInfo_PrtJknInfRep, and finish with VekPInfo_DbClose. On the
 * library route the open loads the module and the close unloads it. VekPInfo_QueryUseThis loads
 * and frees the library on every call of its own.
 */
#include "spooler/pinfo/pinfo_reader.h"

#include "maker/drawdb/reader.h"
#include "platform/kernel/modules.h"

namespace {

// Casts the GetProcAddress result to the wanted pointer type. The result is null when the library
// does not export the name.
template <typename F>
F Entry(HMODULE library, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(library, name));
}

// Clears all four entries together with the handle. After this, check answers 0 and read answers
// -1 rather than calling into an unloaded module.
void Unload(VekPInfoReader* reader) {
  if (reader->library != 0) FreeLibrary(reader->library);
  reader->library = 0;
  reader->open = nullptr;
  reader->close = nullptr;
  reader->check = nullptr;
  reader->read = nullptr;
}

}  // namespace

int VekPInfo_QueryUseThis(const char* path) {
  const HMODULE library = LoadLibrary(kVekPInfoLibrary);
  if (library == 0) return 0;
  int result = 0;
  if (auto query = Entry<VekPInfoQueryProc>(library, "Q2sPInfo_QueryUsethisProc")) result = query(path);
  FreeLibrary(library);
  return result;
}

int VekPInfo_DbOpen(VekPInfoReader* reader, const char* path) {
  if (!reader) return 1;
  // Reset before either route so that nothing of an earlier open stays in the control block.
  reader->dbcb = DBCB{};
  if (!reader->use_library) {
    ODBX_DLL_INIT(&reader->dbcb);
    const int result = ODB_OPEN_forREAD(&reader->dbcb, path);
    // A failed open on the reader route is already undone here, so the caller must skip
    // VekPInfo_DbClose, as VekPInfo_FindForMachine does.
    if (result != 0) ODBX_DLL_FIN(&reader->dbcb);
    return result;
  }
  reader->library = LoadLibrary(kVekPInfoLibrary);
  if (reader->library == 0) return 1;
  reader->open = Entry<VekPInfoOpenProc>(reader->library, "Q2sPInfo_DB_OPEN_forRead");
  reader->close = Entry<VekPInfoDbcbProc>(reader->library, "Q2sPInfo_DB_CLOSE");
  reader->check = Entry<VekPInfoDbcbProc>(reader->library, "Q2sPInfo_PRTJKN_CHKREP");
  reader->read = Entry<VekPInfoReadProc>(reader->library, "Q2sPInfo_PRTJKN_INFREP");
  if (!reader->open || !reader->close || !reader->check || !reader->read) {
    Unload(reader);
    return 1;
  }
  // The open runs only once all four entries have resolved. Its failure unloads the library, so no
  // close follows.
  const int result = reader->open(&reader->dbcb, path);
  if (result != 0) Unload(reader);
  return result;
}

int VekPInfo_PrtJknChkRep(VekPInfoReader* reader) {
  if (!reader) return 0;
  if (reader->use_library) return reader->check ? reader->check(&reader->dbcb) : 0;
  return OPRTJKN_CHKREP(&reader->dbcb);
}

int VekPInfo_PrtJknInfRep(VekPInfoReader* reader, int n, int zero, void* buffer, int32_t size) {
  if (!reader) return -1;
  if (reader->use_library) {
    // n is narrowed to int16_t on both routes, so only small slot numbers such as 1..4 pass
    // through unchanged.
    return reader->read ? reader->read(&reader->dbcb, static_cast<int16_t>(n), zero, buffer, size) : -1;
  }
  return OPRTJKN_INFREP(&reader->dbcb, static_cast<int16_t>(n), zero, buffer, size);
}

void VekPInfo_DbClose(VekPInfoReader* reader) {
  if (!reader) return;
  if (reader->use_library) {
    if (reader->close) reader->close(&reader->dbcb);
    Unload(reader);
    return;
  }
  ODB_CLOSE(&reader->dbcb);
  ODBX_DLL_FIN(&reader->dbcb);
}

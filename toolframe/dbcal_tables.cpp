// Sessions, the tables the header copy moves (extended layers, pens, paint
// pens, TrueType names, head information) and highlighting.
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_internal.h"
#include "toolframe/nmp/nmp.h"

namespace {

// Read by MDB_HiliteElement at each call, so MDB_HiliteOn must come before the elements it should
// mark.
bool g_hilite = false;

// Returns the int32 at 290 of the reply, or -1 on a transport failure.
int32_t Count(DBCB* dbcb, int16_t code) {
  dbcal::Request request(dbcb, code);
  if (request.plain(dbcb)) return -1;
  return request.get<int32_t>(290);
}

// One entry read into the caller's request: 0, or -1.
int GetEntry(DBCB* dbcb, int32_t index, dbcal::Request& request) {
  request.put<int32_t>(290, index);
  return request.plain(dbcb);
}

// out must hold count entries. Reading stops at the first nonzero status at 315, which is returned
// with the earlier entries already filled. The layout is pen at 294, rgb at 296..298 and 16 value
// bytes from 299.
int GetPens(DBCB* dbcb, int16_t code, int32_t count, DbPenInfo* out) {
  for (int32_t i = 1; i <= count; ++i) {
    dbcal::Request request(dbcb, code);
    if (GetEntry(dbcb, i, request)) return -1;
    int32_t result = request.get<int32_t>(315);
    if (result != 0) return result;
    DbPenInfo& e = out[i - 1];
    e.pen = request.get<int16_t>(294);
    request.getBytes(296, e.rgb, 3);
    request.getBytes(299, e.values, 16);
  }
  return 0;
}

// The request holds pen at 290, rgb at 292..294 and 16 value bytes from 295; the status comes back
// at 311.
int PutPen(DBCB* dbcb, int16_t code, int16_t pen, const uint8_t rgb[3], const int32_t values[4]) {
  dbcal::Request request(dbcb, code);
  request.put<int16_t>(290, pen);
  request.putBytes(292, rgb, 3);
  request.putBytes(295, values, 16);
  if (request.plain(dbcb)) return -1;
  return request.get<int32_t>(311);
}

}  // namespace

// Opens a pipe of its own to the DBCB's pipe name, or the default pipe when none is set, and
// exchanges code 978 on it. The pipe is kept open and session_flag set, so later transactions
// reuse it instead of opening one per request. On a transport failure the pipe is closed and the
// caller's DBCB is left unchanged.
int DB_SESSION_BEGIN(DBCB* dbcb) {
  dbcal::Request request(dbcb, 978);
  const std::string pipe_name = dbcal::PipeOf(*dbcb);
  if (Open_Client_IPC(&request.block.dbcb, pipe_name.c_str(), kDbcalRequestSize) != 0) {
    DbgPrt_Printf("dbcal.lib  Error! Open_Client_IPC() rc[%d]\n", 230);
    return -1;
  }
  // Kept aside because the reply overwrites the block's DBCB, and restored at 385.
  HANDLE pipe = request.block.dbcb.pipe_handle;
  if (Client_Send(&request.block.dbcb, &request.block, kDbcalRequestSize) != 0 ||
      Client_Receive(&request.block.dbcb, &request.block, kDbcalRequestSize) != 0) {
    DbgPrt_Printf("dbcal.lib  Error! DB_SESSION_BEGIN() transport\n");
    Nmp_Close(pipe);
    return -1;
  }
  *dbcb = request.block.dbcb;
  dbcb->pipe_handle = pipe;
  std::memset(dbcb->pipe_name, 0, sizeof dbcb->pipe_name);
  std::strncpy(dbcb->pipe_name, pipe_name.c_str(), sizeof dbcb->pipe_name - 1);
  dbcb->session_flag = 1;
  return 0;
}

int DB_SESSION_END(DBCB* dbcb) {
  // Without a session nothing is sent and 0 is returned.
  if (!dbcb->session_flag) return 0;
  dbcal::Request request(dbcb, 979);
  HANDLE pipe = dbcb->pipe_handle;
  // The pipe is closed whether or not the exchange worked. The DBCB is updated from the reply only
  // on success, but the handle and flag are cleared either way.
  bool ok = Client_Send(&request.block.dbcb, &request.block, kDbcalRequestSize) == 0 &&
            Client_Receive(&request.block.dbcb, &request.block, kDbcalRequestSize) == 0;
  Nmp_Close(pipe);
  if (ok) *dbcb = request.block.dbcb;
  dbcb->pipe_handle = 0;
  dbcb->session_flag = 0;
  return ok ? 0 : -1;
}

int32_t DB_COUNT_EXLAYER(DBCB* dbcb) { return Count(dbcb, 1311); }
int32_t DB_COUNT_PENINFO(DBCB* dbcb) { return Count(dbcb, 1314); }
int32_t DB_COUNT_TTFONT(DBCB* dbcb) { return Count(dbcb, 1317); }
int32_t DB_COUNT_PAINTPEN(DBCB* dbcb) { return Count(dbcb, 1320); }

// Same stop-at-first-status rule as GetPens, with the status at 564. The name is read from 296,
// bytes from 553, and the two values from 556 and 560.
int DB_GET_EXLAYERS(DBCB* dbcb, int32_t count, DbExLayer* out) {
  for (int32_t i = 1; i <= count; ++i) {
    dbcal::Request request(dbcb, 1323);
    if (GetEntry(dbcb, i, request)) return -1;
    int32_t result = request.get<int32_t>(564);
    if (result != 0) return result;
    DbExLayer& e = out[i - 1];
    e.layer = request.get<int16_t>(294);
    request.getCString(296, e.name, sizeof e.name - 1);
    request.getBytes(553, e.bytes, 3);
    e.value1 = request.get<int32_t>(556);
    e.value2 = request.get<int32_t>(560);
  }
  return 0;
}

int DB_GET_PENINFOS(DBCB* dbcb, int32_t count, DbPenInfo* out) { return GetPens(dbcb, 1324, count, out); }
int DB_GET_PAINTPENS(DBCB* dbcb, int32_t count, DbPenInfo* out) { return GetPens(dbcb, 1325, count, out); }

int DB_GET_TTFONTS(DBCB* dbcb, int32_t count, DbTtFont* out) {
  for (int32_t i = 1; i <= count; ++i) {
    dbcal::Request request(dbcb, 1326);
    if (GetEntry(dbcb, i, request)) return -1;
    // The face runs from 296 to 375; the stop word follows it.
    int32_t result = request.get<int32_t>(376);
    if (result != 0) return result;
    DbTtFont& e = out[i - 1];
    e.font = request.get<int16_t>(294);
    request.getCString(296, e.face, sizeof e.face - 1);
  }
  return 0;
}

int DB_DEF_LAYER_Plus(DBCB* dbcb, int16_t layer, const char* name, const uint8_t bytes[3],
                      int32_t value1, int32_t value2) {
  dbcal::Request request(dbcb, 1410);
  request.put<int16_t>(290, layer);
  // A name putCString rejects returns -1 before any request is sent; the status comes back at 560.
  if (!request.putCString(292, name, 257)) return -1;
  request.putBytes(549, bytes, 3);
  request.put<int32_t>(552, value1);
  request.put<int32_t>(556, value2);
  if (request.plain(dbcb)) return -1;
  return request.get<int32_t>(560);
}

int DB_Put_PenInfo_CL(DBCB* dbcb, int16_t pen, const uint8_t rgb[3], const int32_t values[4]) {
  return PutPen(dbcb, 1433, pen, rgb, values);
}
int DB_Put_PaintPenInfo_CL(DBCB* dbcb, int16_t pen, const uint8_t rgb[3], const int32_t values[4]) {
  return PutPen(dbcb, 1435, pen, rgb, values);
}

int DB_Put_TrueTypeFontName(DBCB* dbcb, int16_t font, const char* face) {
  dbcal::Request request(dbcb, 1302);
  request.put<int16_t>(290, font);
  // A face putCString rejects returns -1 before any request is sent; the status is read at 372.
  if (!request.putCString(292, face, 80)) return -1;
  if (request.plain(dbcb)) return -1;
  return request.get<int32_t>(372);
}

// Every entry is tried even after a failure. The result is the status of the last failing entry,
// or 0: if entries 2 and 5 fail with 7 and 9, it returns 9.
int DB_PUT_EXLAYERS(DBCB* dbcb, int32_t count, const DbExLayer* entries) {
  int last = 0;
  for (int32_t i = 0; i < count; ++i) {
    const DbExLayer& e = entries[i];
    char name[sizeof e.name];
    std::memcpy(name, e.name, sizeof name);
    // The name is copied with its last byte zeroed, so an unterminated name is cut at sizeof name
    // - 1 characters.
    name[sizeof name - 1] = 0;
    int rc = DB_DEF_LAYER_Plus(dbcb, e.layer, name, e.bytes, e.value1, e.value2);
    if (rc != 0) {
      DbgPrt_Printf("Error! dbcal.lib DB_DEF_LAYER_Plus() rc[%d] lyno[%d]\n", rc, e.layer);
      last = rc;
    }
  }
  return last;
}

// Same rule as DB_PUT_EXLAYERS: every entry is tried and the last failing status is returned.
int DB_PUT_PENINFOS(DBCB* dbcb, int32_t count, const DbPenInfo* entries) {
  int last = 0;
  for (int32_t i = 0; i < count; ++i) {
    int rc = DB_Put_PenInfo_CL(dbcb, entries[i].pen, entries[i].rgb, entries[i].values);
    if (rc != 0) {
      DbgPrt_Printf("Error! dbcal.lib DB_Put_PenInfo_CL() rc[%d] pen[%d]\n", rc, entries[i].pen);
      last = rc;
    }
  }
  return last;
}

// Every entry is tried; the result is the last failing status, or 0.
int DB_PUT_PAINTPENS(DBCB* dbcb, int32_t count, const DbPenInfo* entries) {
  int last = 0;
  for (int32_t i = 0; i < count; ++i) {
    int rc = DB_Put_PaintPenInfo_CL(dbcb, entries[i].pen, entries[i].rgb, entries[i].values);
    if (rc != 0) {
      DbgPrt_Printf("Error! dbcal.lib DB_Put_PaintPenInfo_CL() rc[%d] pen[%d]\n", rc, entries[i].pen);
      last = rc;
    }
  }
  return last;
}

int DB_PUT_TTFONTS(DBCB* dbcb, int32_t count, const DbTtFont* entries) {
  int last = 0;
  for (int32_t i = 0; i < count; ++i) {
    char face[sizeof entries[i].face];
    std::memcpy(face, entries[i].face, sizeof face);
    // The face is cut at sizeof face - 1 characters in the same way as layer names.
    face[sizeof face - 1] = 0;
    int rc = DB_Put_TrueTypeFontName(dbcb, entries[i].font, face);
    if (rc != 0) {
      DbgPrt_Printf("Error! dbcal.lib DB_Put_TrueTypeFontName() rc[%d] font[%d]\n", rc, entries[i].font);
      last = rc;
    }
  }
  return last;
}

// Null outputs are skipped, and on failure the outputs are set to 0. The status comes from 298.
int DB_GET_HEADINFO(DBCB* dbcb, int32_t* value1, int32_t* value2) {
  dbcal::Request request(dbcb, 1427);
  bool ok = request.plain(dbcb) == 0;
  if (value1) *value1 = ok ? request.get<int32_t>(290) : 0;
  if (value2) *value2 = ok ? request.get<int32_t>(294) : 0;
  return ok ? request.get<int32_t>(298) : -1;
}

int DB_PUT_HEADINFO(DBCB* dbcb, int32_t value) {
  dbcal::Request request(dbcb, 1428);
  // Only the value at 294 is sent; the status comes back at 302.
  request.put<int32_t>(294, value);
  if (request.plain(dbcb)) return -1;
  return request.get<int32_t>(302);
}

void MDB_HiliteOn() { g_hilite = true; }
void MDB_HiliteOff() { g_hilite = false; }
// Both variants do exactly what MDB_HiliteOff does.
void MDB_HiliteOff2() { g_hilite = false; }
void MDB_HiliteOff3() { g_hilite = false; }

// Acts only for a monitor drawing whose display ops provide set_prm_clr. The colour is -1 while
// highlighting is on and 0 otherwise.
void MDB_HiliteElement(const DBCB* dbcb, int32_t element) {
  if (!dbcb || !dbcb->monitor_flag) return;
  const DbDisplayOps* ops = DbDisplay_Ops();
  if (ops && ops->set_prm_clr) ops->set_prm_clr(element, g_hilite ? -1 : 0);
}

/*
 * Loads one drawing into the process's single MemDb and tears it down again. Init opens the symbol
 * tables and fonts once, calls Load, then reads the drawing's .PPP override file. Load can run the
 * id-list sort on a second thread while this thread opens the drawing, makes the list and reserves
 * room in it; it then joins the sort, records the head-info and STEP flags and runs the load pass.
 * Unload deletes the id-list file and frees the list, Close also closes the tables, and the
 * accessors read what the last load left.
 */
#include "driver/common/mem_db.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/render/drawers.h"
#include "drawlib/str_font.h"
#include "drawlib/temp_files.h"
#include "driver/common/mem_db_state.h"
#include "maker/drawdb/reader.h"
#include "maker/idlist/idl_sort.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "toolframe/dos_files.h"

int DraftRast_MemDBLoad(const char* drawing, const MemDbLoad& load) {
  MemDb& db = MemDb_State();
  // Any earlier drawing goes first, so a failed or null load leaves nothing loaded and no id-list
  // file behind.
  DraftRast_MemDBUnload();
  if (!drawing) return kMemDbNotLoaded;
  // The id-list sort walks the drawing on a thread of its own while this
  // thread opens it for the load: the open's check, the records mapped in
  // and the reader's index by kind are ready when the sort is done.
  int sort_rc = 0;
  std::thread sorter;
  if (load.terms) {
    char idl[MAX_PATH] = "";
    // The file is named before the thread starts; the lambda takes its own copy of the path, so
    // the thread never reads db while this thread writes it.
    if (!TmpFile_Create(load.machine_id, "IDL", idl)) {
      DbgPrt_Printf("DraftRast_MemDBLoad TmpFile_Create IDL [%d]\n", load.machine_id);
      return kMemDbNotLoaded;
    }
    db.idl_path = idl;
    // sort_rc is the only state the two threads share, and it is read only after the join below
    // (or after the inline call).
    auto sort = [&sort_rc, drawing, path = db.idl_path, terms = load.terms] {
      sort_rc = Idl_RasterPenSort(drawing, path.c_str(), terms);
    };
    try {
      sorter = std::thread(sort);
    } catch (const std::system_error&) {
      // Constructing a std::thread throws std::system_error when no thread can be started; the
      // sort then runs here, before the open.
      sort();  // no thread to be had: one after the other
    }
  }
  DBCB dbcb{};
  ODBX_DLL_INIT(&dbcb);
  // ODB_OPEN_LONG gives 0 on success; a failed open still waits for the sort below before cleaning
  // up.
  const bool opened = ODB_OPEN_LONG(&dbcb, drawing) == 0;
  if (opened) {
    ODB_HEAD(&dbcb);
    int32_t position = 0;
    OPIC_LAYVIEW(&dbcb, 0, 0, 0, 0, 0, 20, &position, nullptr, nullptr, nullptr);
    // And the list with room for every element and record, its memory
    // touched: the page faults of a large load are taken while the sort
    // runs instead of after it.
    DraftRast_MemDBAlloc(drawing);
    db.list->Reset(load.mirror);
    // A negative count from the reader is clamped to 0 first; converted straight to size_t it
    // would wrap into a huge reservation.
    db.list->Reserve(size_t(std::max(ODB_ElementCount(&dbcb), 0)), size_t(std::max<int64_t>(ODB_RecordBytes(&dbcb), 0)));
  }
  // The join must come before any return, because destroying a joinable std::thread calls
  // std::terminate.
  if (sorter.joinable()) sorter.join();
  // Either failure closes what was opened and unloads again, which removes the id-list file and
  // drops the list.
  if (sort_rc != 0 || !opened) {
    if (sort_rc != 0) DbgPrt_Printf("DraftRast_MemDBLoad Idl_RasterPenSort %d [%s]\n", sort_rc, drawing);
    if (opened) ODB_CLOSE(&dbcb);
    ODBX_DLL_FIN(&dbcb);
    DraftRast_MemDBUnload();
    return kMemDbNotLoaded;
  }
  db.head_info = db.step = 0;
  db.has_fills = false;
  int32_t flag = 0;
  // Any non-zero flag is stored as 1.
  ODB_Get_PDBHeadInfo(&dbcb, 0, &flag);
  db.head_info = flag ? 1 : 0;
  char level[9] = {};
  OGET_EXTEND_LEVEL(&dbcb, 0, level);
  // The level buffer is zeroed and 9 bytes long, so a level of up to 8 characters compares as a
  // terminated string, case-insensitively.
  db.step = strcasecmp(level, "STEP") == 0;
  // The pass walks the id list when idl_path is set, else drawing order; loaded is set even when
  // the step callback stopped it early.
  DraftRast_LoadPass(&dbcb, load);
  db.loaded = true;
  ODB_CLOSE(&dbcb);
  ODBX_DLL_FIN(&dbcb);
  return kMemDbOk;
}

// Each step copes with an empty state, so a second call is harmless and returns 1; elements are
// freed before the list itself is destroyed.
int DraftRast_MemDBUnload() {
  MemDb& db = MemDb_State();
  const bool was = db.loaded;
  if (!db.idl_path.empty()) crt_remove(db.idl_path.c_str());
  db.idl_path.clear();
  db.lists.Clear();
  if (db.list) db.list->FreeElements();
  db.list.reset();
  db.loaded = false;
  db.has_fills = false;
  return was ? 0 : 1;
}

// Returns 0 when no .PPP file exists, and 5 when one exists but the sheet lacks the flag or the
// file cannot be opened; the drawing stays loaded in both cases.
int DraftRast_MemDBInit(const char* drawing, const VekPrintCondition* sheet, const MemDbLoad& load) {
  MemDb& db = MemDb_State();
  // The tables and fonts stay open across drawings until Close.
  if (!db.tables_open) {
    char fonts[MAX_PATH] = "", symbols[MAX_PATH] = "";
    VekIni_GetFontDir(fonts);
    VekIni_GetSymbolDir(symbols);
    StrFont_LoadAll(fonts);
    Symb_Open(&db.symbols, (std::string(symbols) + "\\SYMBSEAT").c_str());
    Symb_Open(&db.line_symbols, (std::string(symbols) + "\\LSYMSEAT").c_str());
    Render_SetSymbolTables(&db.symbols, &db.line_symbols);
    db.tables_open = true;
  }
  if (DraftRast_MemDBLoad(drawing, load) != kMemDbOk) {
    DbgPrt_Printf("DraftRast_MemDBInit  VekMonOpen [%s]\n", drawing ? drawing : "");
    return kMemDbNotLoaded;
  }
  // Cleared first so the entries of an earlier drawing never apply to this one.
  db.overrides.clear();
  char ppp[1024] = "";
  crt_stat_t st{};
  // A name that cannot be formed, or no such file, means no overrides and still success.
  if (VekDos_ChangeExt(drawing, ".PPP", ppp, sizeof ppp) != 0 || crt_stat(ppp, &st) != 0) return kMemDbOk;
  if (!sheet || !(sheet->file_flags & kVekFileFlagPenProperties)) {
    DbgPrt_Printf("DraftRast_MemDBInit  拡張VEKﾍﾟﾝﾌｧｲﾙ指定 != PSH NON [%s]\n", ppp);
    return kMemDbNoOverride;
  }
  FILE* f = crt_fopen(ppp, "rb");
  if (!f) {
    DbgPrt_Printf("DraftRast_MemDBInit  fopen [%s]\n", ppp);
    return kMemDbNoOverride;
  }
  // Whole entries only: a trailing part of one is no entry.
  std::vector<uint8_t> bytes;
  // The file is read in 8 KiB chunks until fread returns 0.
  uint8_t chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  // Rounds down to a multiple of 8, for example 21 bytes to 16, which is two entries.
  bytes.resize(bytes.size() / 8 * 8);
  db.overrides = std::move(bytes);
  return kMemDbOk;
}

void DraftRast_MemDBClose() {
  MemDb& db = MemDb_State();
  db.overrides.clear();
  DraftRast_MemDBUnload();
  if (db.tables_open) {
    Render_SetSymbolTables(nullptr, nullptr);
    Symb_Close(&db.symbols);
    Symb_Close(&db.line_symbols);
    StrFont_Close();
    db.tables_open = false;
  }
}

DisplayList* DraftRast_MemDBList() { return MemDb_State().list.get(); }
int DraftRast_MemDBLoaded() { return MemDb_State().loaded ? 1 : 0; }
int DraftRast_MemDBHeadInfo() { return MemDb_State().head_info; }
int DraftRast_MemDBStep() { return MemDb_State().step; }
int DraftRast_MemDBHasFills() { return MemDb_State().has_fills ? 1 : 0; }
// Null out-pointers are skipped; the values are the last pass's, and Unload does not clear them.
void DraftRast_MemDBFrame(double* min_x, double* min_y, double* max_x, double* max_y) {
  const double* f = MemDb_State().frame;
  if (min_x) *min_x = f[0];
  if (min_y) *min_y = f[1];
  if (max_x) *max_x = f[2];
  if (max_y) *max_y = f[3];
}
const std::vector<uint8_t>& DraftRast_MemDBOverrides() { return MemDb_State().overrides; }
// 0 when no list exists.
int DraftRast_MemDBAttrCapacity() { return MemDb_State().list ? MemDb_State().list->AttrCapacity() : 0; }


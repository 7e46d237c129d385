// Inside the manager: working states of drawings, opens and holds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/dbsv_server.h"

// One drawing as all its opens share it.
struct DbsvFile {
  std::string key;        // native path
  std::string path;       // path text for the kernel calls
  DrawDbDrawing draw;
  bool on_disk = false;   // loaded from a file (else new)
  uint64_t device = 0, inode = 0;
  std::array<uint8_t, kDrawDbBlock> disk_header{};  // header block as loaded or last written
  bool header_changed = false;  // by the manager's own requests since load
  bool dirty = false;
  int opens = 0;
};

struct DbsvSearch {
  bool active = false;  // a search ran on this open
  std::vector<int32_t> hits;
  size_t next = 0;  // first hit not handed out yet
};

// Fill outline items being read or written (requests 1446-1450).
struct DbsvFill {
  int32_t read_element = 0, read_outline = 0;
  size_t read_next = 0;
  int32_t write_element = 0, write_outline = 0;  // write_element 0: nothing begun
  DrawDbHole building;
};

struct DbsvOpen {
  uint32_t id = 0;
  uint64_t token = 0;
  std::shared_ptr<DbsvFile> file;
  int32_t tag = 0;
  int32_t pid = 0;
  bool monitor = false;
  bool changed = false;
  // Element cursor.
  int32_t pos = 1;          // current element number; count + 1: past the end
  bool after_head = false;  // DB_HEAD read: reads give the variable part
  size_t read_at = 0;       // next byte of the readable data
  bool read_end = false;
  // A group read after DB_HEAD: its data in the header-path form (name,
  // forty bytes, four zero bytes, members), which the record lacks.
  bool group_view = false;
  std::vector<uint8_t> view;
  // Element being written. A refused piece refuses the whole element: the
  // pieces after it are not kept either, and DB_NEXT / DB_REWRITE answer
  // the refusal instead of storing what is left.
  bool writing = false;
  bool write_refused = false;
  bool have_head = false;
  std::array<uint8_t, 138> head{};
  std::vector<uint8_t> wdata;
  DbsvSearch search;
  DbsvFill fill;
};

struct DbsvServer {
  DbsvOptions options;
  std::map<std::string, std::shared_ptr<DbsvFile>> files;
  std::map<uint32_t, DbsvOpen> opens;
  std::map<int32_t, uint32_t> holds;  // client tag -> open id
  uint32_t next_id = 1;
  std::mt19937_64 rng;
  // Client connections being served now (the program's connection threads).
  int connections = 0;
  // An end was agreed to: the drawings are written and the program leaves
  // once the answer is out.
  bool leaving = false;
  int leave_failed = 0;
};

// An open changed its drawing: the drawing is written at that open's close
// (or when the last open closes).
inline void Dbsv_MarkChanged(DbsvOpen& o) {
  o.changed = true;
  o.file->dirty = true;
}

// Commits a drawing's working state: 0 written (or nothing to write), else
// non-zero (replaced or removed since load, or the write failed).
int Dbsv_CommitFile(DbsvFile& f);
// Takes over a header block rewritten in place in the file since it was
// loaded, unless the manager's own requests changed the header.
void Dbsv_TakeOverHeader(DbsvFile& f);

// Request groups; each returns false when it does not know the code.
bool Dbsv_ElementRequest(DbsvServer& s, DbsvOpen& o, DbsvBlock& b, std::vector<DbsvBlock>* packets);
bool Dbsv_TableRequest(DbsvServer& s, DbsvOpen& o, DbsvBlock& b);
bool Dbsv_SearchRequest(DbsvServer& s, DbsvOpen& o, DbsvBlock& b, std::vector<uint8_t>* lead);
bool Dbsv_GeometryRequest(DbsvServer& s, DbsvOpen& o, DbsvBlock& b);
bool Dbsv_CoordRequest(DbsvServer& s, DbsvOpen& o, DbsvBlock& b);

// Survey conversion through stored coordinate system `system`; false (point
// unchanged) when it is undefined or cannot be inverted.
bool Dbsv_DraftToReal(const DrawDbDrawing& d, int16_t system, double* x, double* y);
bool Dbsv_RealToDraft(const DrawDbDrawing& d, int16_t system, double* x, double* y);

// Where a refused request's failure value goes (-1 hits, non-zero results).
void Dbsv_RefuseInto(DbsvBlock& b, int16_t code);

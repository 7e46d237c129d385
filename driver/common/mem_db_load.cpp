// The load pass of the memory drawing database.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawlib/render/arrow.h"
#include "drawlib/render/element_load.h"
#include "drawlib/render/fill_groups.h"
#include "drawlib/render/record_fields.h"
#include "driver/common/mem_db_state.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/reader.h"
#include "maker/idlist/idlist_file.h"
#include "platform/kernel/crt.h"

namespace {

constexpr int kRecordBuffer = 65535;
constexpr int kMaxAttributes = 32767;

int AbsKind(int kind) { return kind < 0 ? -kind : kind; }

// The drawing's attribute numbers run 1..next - 1 (the directory's counter):
// the pool holds them all, so no attribute of a large drawing is lost.
int AttributeCount(const char* drawing) {
  FILE* f = crt_fopen(drawing, "rb");
  if (!f) return 0;
  DrawDbDirectory dir{};
  bool ok = std::fseek(f, kDrawDbBlock, SEEK_SET) == 0 && std::fread(&dir, sizeof dir, 1, f) == 1;
  std::fclose(f);
  if (!ok || std::memcmp(dir.magic, "VEKDRW01", 8) != 0) return 0;
  return std::clamp<int>(dir.next_attr - 1, 0, kMaxAttributes);
}

void Append(MemDb& db, int32_t position, const uint8_t* bytes, int length) {
  if (db.list->SetPrm(position, bytes, length) && RecordFields(bytes, length).I16(0) == 16) db.has_fills = true;
}

bool DefaultTake(int kind, int, const uint8_t*, int, void*) {
  int k = AbsKind(kind);
  return (k >= 1 && k <= 13) || (k >= 16 && k <= 20);
}

// What a load carries from one element to the next.
struct LoadWork {
  LoadWork(MemDb& db, DBCB* dbcb) : db(db), store(dbcb, db.list.get(), &db.lists) {}
  MemDb& db;
  RenderElementLoad store;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kRecordBuffer);
  // Fills bounded by groups, in list order, noted as they are loaded (a
  // sweep of the whole list for them afterwards read every record again).
  std::vector<int32_t> group_fills;
};

// Reads element `position` and appends it when the filter takes it.
void LoadOne(DBCB* dbcb, int32_t position, const MemDbLoad& load, LoadWork& work) {
  MemDb& db = work.db;
  if (db.list->Find(position)) return;
  // The record is read where the reader has it: copied into a buffer first
  // and then into the list, the copies were a tenth of a large load.
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  if (!ODB_RecordAt(dbcb, position, &bytes, &length) || length < 2) return;
  length = std::min<int32_t>(length, kRecordBuffer);
  RecordFields rec(bytes, length);
  const int kind = rec.I16(0), layer = rec.I16(2);
  bool take = load.take ? load.take(kind, layer, bytes, length, load.user) != 0
                        : DefaultTake(kind, layer, bytes, length, load.user);
  if (!take) return;
  Append(db, position, bytes, length);
  if (kind == 16 && length >= 60 && rec.I16(10) == -4) work.group_fills.push_back(position);
  work.store.Store(AbsKind(kind), position, rec);
}

bool Stopped(const MemDbLoad& load) { return load.step && load.step(load.user) != 0; }

// The memory database's list as the fill groups' load sees it: members
// keep their dash patterns and holes beside them.
class MemDbFillGroupList : public FillGroupList {
 public:
  explicit MemDbFillGroupList(MemDb& db) : db_(db) {}
  const DlNode* Find(int32_t number) const override { return db_.list->Find(number); }
  void Add(DBCB* dbcb, int32_t number, int kind, const uint8_t* bytes, int length) override {
    Append(db_, number, bytes, length);
    RenderElementLoad::StoreValues(dbcb, kind, number, &db_.lists);
  }

 private:
  MemDb& db_;
};

// The groups bounding each group-bounded fill and their outline members
// that the list lacks.
void LoadFillGroups(MemDb& db, DBCB* dbcb, const std::vector<int32_t>& fills, std::vector<uint8_t>* buffer) {
  MemDbFillGroupList list(db);
  for (int32_t fill_number : fills) {
    const DlNode* fill = list.Find(fill_number);
    if (!fill) continue;
    // A copy: the list grows while its groups are read.
    std::vector<uint8_t> bytes(fill->data(), fill->data() + fill->length());
    Render_LoadFillGroups(dbcb, RecordFields(bytes.data(), int(bytes.size())), list, buffer);
  }
}

}  // namespace

void DraftRast_MemDBAlloc(const char* drawing) {
  const int count = std::max(AttributeCount(drawing), 1);
  const DlCapacity& d = kDlDriverCapacity;
  // One slot more than the attributes: the pool's last slot stays blank.
  DlCapacity capacity{(count + 1) * d.attribute_node_bytes + 1, d.attribute_node_bytes, d.max_block, d.max_staged};
  MemDb_State().list = std::make_unique<DisplayList>(capacity);
}


void DraftRast_LoadPass(DBCB* dbcb, const MemDbLoad& load) {
  MemDb& db = MemDb_State();
  OGET_PFRAME(dbcb, &db.frame[0], &db.frame[1], &db.frame[2], &db.frame[3]);
  Arrow_LoadAngles(dbcb);
  LoadWork work(db, dbcb);
  bool stopped = false;
  if (!db.idl_path.empty()) {
    IdList* ids = idlist_read_start(db.idl_path.c_str());
    for (int group = 1; ids && group <= kIdlGroups && !stopped; ++group) {
      idlist_read_count(ids, group);
      int32_t position = 0;
      while (idlist_read(ids, &position)) {
        if ((stopped = Stopped(load))) break;
        LoadOne(dbcb, position, load, work);
      }
    }
    idlist_read_end(ids);
    // The images, which the id list leaves out.
    for (int32_t at = 0, position = 0; !stopped && OPIC_LAYVIEW(dbcb, at, 0, 0, 0, 0, 20, &position, nullptr,
                                                                  nullptr, nullptr) > 0;
         at = position)
      LoadOne(dbcb, position, load, work);
  } else {
    const int32_t count = ODB_ElementCount(dbcb);
    for (int32_t position = 1; position <= count; ++position) {
      if ((stopped = Stopped(load))) break;
      LoadOne(dbcb, position, load, work);
    }
  }
  if (stopped) return;  // the pass's own stop check ends what is left
  // Every group, whatever its layer, once, in drawing order (the reader's
  // index by kind finds them without reading every record again); then the
  // members of group-bounded fills.
  std::vector<uint8_t>& buffer = work.buffer;
  for (int32_t at = 0, position = 0;
       OPIC_LAYVIEW(dbcb, at, 0, 0, 0, 0, 13, &position, nullptr, nullptr, nullptr) > 0; at = position) {
    if (db.list->Find(position) || ODB_SEEK(dbcb, position) != 0 || ODB_RTN(dbcb, nullptr) != 0) continue;
    const int length = Render_ReadRecord(dbcb, &buffer);
    if (length >= 60) Append(db, position, buffer.data(), length);
  }
  LoadFillGroups(db, dbcb, work.group_fills, &buffer);
}

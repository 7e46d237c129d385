// The load pass of the memory drawing database.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawlib/paint.h"
#include "drawlib/render/arrow.h"
#include "drawlib/render/att_cache.h"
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


DlPen PenOf(DBCB* dbcb, int16_t pen, bool paint) {
  DlPen out;
  uint8_t r = 0, g = 0, b = 0;
  double width = -1;
  int found = paint ? ODB_Get_PaintPenInfo_CL(dbcb, pen, &r, &g, &b, &width, nullptr, nullptr)
                    : ODB_Get_PenInfo_CL(dbcb, pen, &r, &g, &b, &width, nullptr, nullptr);
  if (found) {
    out.colour = r | (g << 8) | (b << 16);
    out.width = width;
  }
  return out;
}

void StoreLists(MemDb& db, DBCB* dbcb, int kind, int32_t position) {
  if (kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 16 || kind == 17 || kind == 18) {
    RenderDash dash;
    if (ODB_GET_ATT_LINE_Plus(dbcb, position, &dash.count, dash.values)) {
      dash.count = std::clamp<int16_t>(dash.count, 0, 10);
      db.dashes[position] = dash;
    }
  }
  if (kind == 7 || kind == 8 || kind == 19) {
    RenderSymbExt ext;
    if (ODB_GET_ATT_SYMB_Plus(dbcb, position, &ext.width_ratio, &ext.italic, &ext.unused1, &ext.unused2))
      db.ext[position] = ext;
  }
  if (kind == 5 || kind == 6 || kind == 16) {
    const int count = ODB_Get_hole_chk(dbcb, position);
    if (count <= 0) return;
    MemDbHoles holes;
    for (int hole = 1; hole <= count && hole <= 32767; ++hole) {
      std::vector<std::array<uint8_t, 50>> segments;
      std::array<uint8_t, 50> seg{};
      for (int rc = ODB_Get_hole_prm(dbcb, position, int16_t(hole), seg.data()); rc == 0;
           rc = ODB_Get_hole_prmNext(dbcb, position, int16_t(hole), seg.data()))
        segments.push_back(seg);
      holes.push_back(std::move(segments));
    }
    db.holes[position] = std::move(holes);
  }
}

// What the list last stored in each attribute slot: the class of the request
// that stored it, or a face or arrowhead (they share the slots' numbers);
// and, per number, the classes the drawing has no attribute of. The
// drawing's attributes do not change during a load, so an element whose
// attributes the list already holds as its class stores them (or that names
// attributes the drawing lacks) needs none of the lookups again: most
// elements of a drawing share a few attributes. Main tags are the classes 1,
// 2, 4 and 5 (a line with a face or arrowhead stores as class 2); faces and
// arrowheads take two more below 8.
constexpr uint8_t kStoredFace = 6;
constexpr uint8_t kStoredArrow = 7;
struct StoredAttrs {
  std::vector<uint8_t> tag = std::vector<uint8_t>(65536, 0);
  std::vector<uint8_t> absent = std::vector<uint8_t>(65536, 0);  // bit 1 << tag
  static uint8_t Bit(uint8_t tag) { return static_cast<uint8_t>(1u << tag); }
  // Whether number needs no store for tag.
  bool Known(int16_t number, uint8_t tag) const {
    const uint16_t at = static_cast<uint16_t>(number);
    return this->tag[at] == tag || (absent[at] & Bit(tag)) != 0;
  }
  void Note(int16_t number, uint8_t tag, bool found, bool stored) {
    const uint16_t at = static_cast<uint16_t>(number);
    if (!found) absent[at] |= Bit(tag);
    else this->tag[at] = stored ? tag : 0;
  }
};

// The attributes of a loaded element by its kind's classes.
void StoreAttributes(DisplayList* list, DBCB* dbcb, int kind, const RecordFields& rec, StoredAttrs& stored) {
  AttRequest req;
  req.number = rec.I16(6);
  const bool face = kind == 5 || kind == 6 || kind == 16;
  const bool arrow = kind == 10 || kind == 11 || kind == 12;
  if (kind == 1) req.cls = kAttClassPoint;
  else if (kind == 7 || kind == 8 || kind == 19) req.cls = kAttClassSymbol;
  else if (kind == 9) req.cls = kAttClassMark;
  else if (face) req.cls = kAttClassLineFace;
  else if (arrow) req.cls = kAttClassLineArrow;
  else if (kind == 2 || kind == 3 || kind == 4 || kind == 17 || kind == 18) req.cls = kAttClassLine;
  else return;
  if (face || arrow) req.number2 = rec.I16(8);
  // Lines of every class (with a face or arrowhead too) store the same line.
  const uint8_t main_tag = static_cast<uint8_t>(face || arrow ? kAttClassLine : req.cls);
  const uint8_t second_tag = face ? kStoredFace : kStoredArrow;
  if (stored.Known(req.number, main_tag) && (!(face || arrow) || stored.Known(req.number2, second_tag))) return;
  AttCache_Get(dbcb, &req);
  const AttValues& v = req.values;
  if (v.found) {
    const DlAttr* put = nullptr;
    switch (req.cls) {
      case kAttClassPoint: put = list->PutAtrPoint(req.number, v.a, PenOf(dbcb, v.a, false)); break;
      case kAttClassSymbol: {
        char name[32] = {};
        ODB_DB_Get_TrueTypeFontName(dbcb, v.b, name);
        name[31] = '\0';
        put = list->PutAtrText(req.number, v.a, v.b, v.d[0], PenOf(dbcb, v.a, false), name, 0);
        break;
      }
      case kAttClassMark: put = list->PutAtrMark(req.number, v.a, v.b, v.d[0], PenOf(dbcb, v.a, false)); break;
      default: put = list->PutAtrLine(req.number, v.a, v.b, v.d, PenOf(dbcb, v.a, false)); break;
    }
    stored.Note(req.number, main_tag, true, put != nullptr);
  } else {
    stored.Note(req.number, main_tag, false, false);
  }
  const AttValues& w = req.values2;
  const DlAttr* second = nullptr;
  if (face && w.found) {
    // The drawing's own paint colour only with the drawing palette on.
    DlPen paint;
    if (Paint_UseDrawingPalette()) paint = PenOf(dbcb, w.a, true);
    second = list->PutAtrFace(req.number2, w.a, w.b, paint);
  }
  if (arrow && w.found) second = list->PutAtrArrow(req.number2, w.a, w.b, w.d[0]);
  if (face || arrow) stored.Note(req.number2, second_tag, w.found != 0, second != nullptr);
}

void Append(MemDb& db, int32_t position, const uint8_t* bytes, int length) {
  db.list->SetPrm(position, bytes, length);
}

bool DefaultTake(int kind, int, const uint8_t*, int, void*) {
  int k = AbsKind(kind);
  return (k >= 1 && k <= 13) || (k >= 16 && k <= 20);
}

// What a load carries from one element to the next.
struct LoadWork {
  MemDb& db = MemDb_State();
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kRecordBuffer);
  StoredAttrs stored;
  // Fills bounded by groups, in list order, noted as they are loaded (a
  // sweep of the whole list for them afterwards read every record again).
  std::vector<int32_t> group_fills;
};

// Reads element `position` and appends it when the filter takes it.
void LoadOne(DBCB* dbcb, int32_t position, const MemDbLoad& load, LoadWork& work) {
  MemDb& db = work.db;
  if (db.list->Find(position)) return;
  if (ODB_SEEK(dbcb, position) != 0 || ODB_RTN(dbcb, nullptr) != 0) return;
  int length = Render_ReadRecord(dbcb, &work.buffer);
  if (!length) return;
  RecordFields rec(work.buffer.data(), length);
  const int kind = rec.I16(0), layer = rec.I16(2);
  bool take = load.take ? load.take(kind, layer, work.buffer.data(), length, load.user) != 0
                        : DefaultTake(kind, layer, work.buffer.data(), length, load.user);
  if (!take) return;
  Append(db, position, work.buffer.data(), length);
  if (kind == 16 && length >= 60 && rec.I16(10) == -4) work.group_fills.push_back(position);
  StoreAttributes(db.list.get(), dbcb, AbsKind(kind), rec, work.stored);
  StoreLists(db, dbcb, AbsKind(kind), position);
}

bool Stopped(const MemDbLoad& load) { return load.step && load.step(load.user) != 0; }

// The memory database's list as the fill groups' load sees it: members
// keep their dash patterns and holes beside them.
class MemDbFillGroupList : public FillGroupList {
 public:
  const DlNode* Find(int32_t number) const override { return MemDb_State().list->Find(number); }
  void Add(DBCB* dbcb, int32_t number, int kind, const uint8_t* bytes, int length) override {
    Append(MemDb_State(), number, bytes, length);
    StoreLists(MemDb_State(), dbcb, kind, number);
  }
};

// The groups bounding each group-bounded fill and their outline members
// that the list lacks.
void LoadFillGroups(DBCB* dbcb, const std::vector<int32_t>& fills, std::vector<uint8_t>* buffer) {
  MemDbFillGroupList list;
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
  LoadWork work;
  std::vector<uint8_t>& buffer = work.buffer;
  AttCache_Init();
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
  AttCache_Free();
  if (stopped) return;  // the pass's own stop check ends what is left
  // Every group, whatever its layer, once, in drawing order (the reader's
  // index by kind finds them without reading every record again); then the
  // members of group-bounded fills.
  for (int32_t at = 0, position = 0;
       OPIC_LAYVIEW(dbcb, at, 0, 0, 0, 0, 13, &position, nullptr, nullptr, nullptr) > 0; at = position) {
    if (db.list->Find(position) || ODB_SEEK(dbcb, position) != 0 || ODB_RTN(dbcb, nullptr) != 0) continue;
    const int length = Render_ReadRecord(dbcb, &buffer);
    if (length >= 60) Append(db, position, buffer.data(), length);
  }
  LoadFillGroups(dbcb, work.group_fills, &buffer);
}


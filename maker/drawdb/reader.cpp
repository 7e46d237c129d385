// The reader: one mapped, checked file image per open, found from the DBCB
// through a slot table (no pointer is ever stored in the DBCB, which
// travels over pipes). Record walking touches only the mapping.
#include "maker/drawdb/reader.h"


#include <algorithm>
#include <array>
#include <memory>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/image.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_objects.h"

namespace {

// ODB_OPEN_forREAD rejects paths longer than this many characters; ODB_OPEN_LONG passes SIZE_MAX
// instead.
constexpr size_t kMaxPathShort = 259;

// Per-open state, owned through g_slots from Open until ODB_CLOSE deletes it. The view is the
// read-only mapping that img, index and records all point into, and the destructor unmaps it.
// header and items are copies, so head reads need no alignment. by_kind is built lazily under
// kind_mutex. The hole fields carry the position between ODB_Get_hole_prm and ODB_Get_hole_prmNext
// for this open.
struct ReaderState {
  uint32_t token = 0;
  const uint8_t* view = nullptr;
  DrawDbImage img;
  std::array<uint8_t, kDrawDbBlock> header{};
  DrawDbHeadItems items{};
  int32_t count = 0;                 // N
  DrawDbWalkBlock* walk = nullptr;   // at the open's slot: the current element
  const uint8_t* index = nullptr;
  const uint8_t* records = nullptr;
  std::vector<int32_t> attr_slot;    // attribute number -> item index, -1
  std::mutex kind_mutex;
  bool kinds_built = false;
  std::atomic<bool> records_prefetched{false};
  std::map<int16_t, std::vector<int32_t>> by_kind;
  // UINT32_MAX means no hole segment has been found yet, so _prmNext fails until a _prm succeeds.
  uint32_t hole_cursor = UINT32_MAX; // next hole item for _prmNext
  int32_t hole_element = 0;
  int16_t hole_number = 0;

  ~ReaderState() {
    if (view) UnmapViewOfFile(view);
  }

  // n is a 1-based element number in 1..count, and entry n sits at index position n - 1.
  DrawDbIndexEntry Entry(int32_t n) const {
    DrawDbIndexEntry e;
    std::memcpy(&e, index + static_cast<size_t>(n - 1) * sizeof e, sizeof e);
    return e;
  }
};

// Slot i holds the open whose slot number is i + 1, and a null pointer marks a free slot. Stores
// happen under g_open_mutex, while Find reads without the lock through an acquire load that pairs
// with Open's release store.
std::atomic<ReaderState*> g_slots[kDrawDbReaderSlots];
std::mutex g_open_mutex;
// The token each slot was last opened with (under g_open_mutex): the next
// open of the slot takes another, so a stale DBCB never names the new open.
uint32_t g_last_token[kDrawDbReaderSlots];

// Under g_open_mutex (the generator is shared).
uint32_t NewToken(uint32_t previous) {
  // Seeded once. Zero is never drawn because Find treats a token of 0 as no open, and the slot's
  // previous token is never drawn again.
  static std::mt19937 rng{std::random_device{}()};
  uint32_t t;
  do t = rng(); while (t == 0 || t == previous);
  return t;
}

// reader_area holds the 1-based slot in its first four bytes and the token in the next four. A
// state is returned only when the slot's current open carries the same token. A DBCB left over
// from a closed open therefore gets null, even after its slot is reused.
ReaderState* Find(DBCB* dbcb) {
  if (!dbcb) return nullptr;
  int32_t slot;
  uint32_t token;
  std::memcpy(&slot, dbcb->reader_area, 4);
  std::memcpy(&token, dbcb->reader_area + 4, 4);
  if (slot < 1 || slot > static_cast<int32_t>(kDrawDbReaderSlots) || token == 0) return nullptr;
  ReaderState* s = g_slots[slot - 1].load(std::memory_order_acquire);
  return s && s->token == token ? s : nullptr;
}

// Hands the walk's current position and the element count to DrawDbWalk_Publish.
void Publish(DBCB* dbcb, ReaderState* s) { DrawDbWalk_Publish(dbcb, s->walk->current, s->count); }

// Builds the whole state before taking g_open_mutex, so the lock covers only the slot search. Any
// failure before the slot is claimed destroys the unique_ptr, which unmaps the view, and returns
// -1 with reader_area zeroed. It also returns -1 when every slot is taken.
int Open(DBCB* dbcb, const char* path, size_t max_len) {
  if (!dbcb || !path) return -1;
  ODB_CLOSE(dbcb);  // a DBCB reused without a close frees its old open
  std::memset(dbcb->reader_area, 0, sizeof dbcb->reader_area);
  // max_len is 259 for ODB_OPEN_forREAD and SIZE_MAX for ODB_OPEN_LONG.
  if (std::strlen(path) > max_len) return -1;
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size{};
  // The same size bounds that DrawDb_ValidateImage enforces are checked here, before anything is
  // mapped.
  if (!GetFileSizeEx(file, &size) || size.QuadPart < static_cast<long long>(kDrawDbMinSize) ||
      size.QuadPart > 0xFFFFF800ll) {
    CloseHandle(file);
    return -1;
  }
  HANDLE mapping = CreateFileMapping(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  // Closing the file and mapping handles early does no harm, because a mapped view keeps its
  // mapping alive until UnmapViewOfFile.
  CloseHandle(file);
  if (!mapping) return -1;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);
  if (!view) return -1;
  auto s = std::make_unique<ReaderState>();
  s->view = static_cast<const uint8_t*>(view);
  // The error string is null, so no message is built. The early return unmaps the view through the
  // state's destructor.
  if (!DrawDb_ValidateImage(s->view, static_cast<size_t>(size.QuadPart), &s->img, nullptr)) return -1;
  std::memcpy(s->header.data(), s->view, kDrawDbBlock);
  if (s->img.Count(kSecHeadItems) == 1) s->items = s->img.Item<DrawDbHeadItems>(kSecHeadItems, 0);
  DrawDb_MirrorPaperRect(&s->header, &s->items);  // a rectangle B written into the block alone
  s->count = static_cast<int32_t>(s->img.dir.element_count);
  s->index = s->img.SectionData(kSecIndex);
  s->records = s->img.SectionData(kSecRecords);
  // Entries run 1..next_attr-1 and entry 0 stays -1. Each number is below next_attr, which the
  // validator has checked.
  s->attr_slot.assign(s->img.dir.next_attr, -1);  // numbers are below next_attr (checked)
  for (uint32_t i = 0; i < s->img.Count(kSecAttrs); ++i)
    s->attr_slot[s->img.Item<DrawDbAttr>(kSecAttrs, i).number] = static_cast<int32_t>(i);

  std::lock_guard<std::mutex> lock(g_open_mutex);
  for (uint32_t i = 0; i < kDrawDbReaderSlots; ++i) {
    // A relaxed load is enough here, because every store to g_slots happens under the mutex held
    // here.
    if (g_slots[i].load(std::memory_order_relaxed)) continue;
    s->token = g_last_token[i] = NewToken(g_last_token[i]);
    int32_t slot = static_cast<int32_t>(i) + 1;
    std::memcpy(dbcb->reader_area, &slot, 4);
    std::memcpy(dbcb->reader_area + 4, &s->token, 4);
    // Each slot owns the walk block with the same index. Its fields are filled in before the key
    // that names this open.
    DrawDbWalkBlock* walk = &g_drawdb_walks[i];
    walk->current = 1;
    walk->count = s->count;
    walk->index = s->index;
    walk->records = s->records;
    std::memcpy(&walk->key, dbcb->reader_area, 8);  // last: the block is whole before it names the open
    s->walk = walk;
    Publish(dbcb, s.get());
    // The release store makes the fully built state visible to Find's acquire load. The slot is
    // only published after the DBCB and the walk block are ready.
    g_slots[i].store(s.release(), std::memory_order_release);
    return 0;
  }
  return -1;
}

// Gives null for numbers below 1, for numbers at or above next_attr, for unused numbers and for an
// attribute of another class. Otherwise it copies the attribute into `out`.
const DrawDbAttr* AttrOf(ReaderState* s, int16_t number, uint8_t cls, DrawDbAttr* out) {
  if (number < 1 || static_cast<size_t>(number) >= s->attr_slot.size() || s->attr_slot[number] < 0) return nullptr;
  *out = s->img.Item<DrawDbAttr>(kSecAttrs, static_cast<uint32_t>(s->attr_slot[number]));
  return out->cls == cls ? out : nullptr;
}

template <class T>
void SetOut(T* p, T v) {
  if (p) *p = v;
}

// Every output is zeroed first, so a miss or a missing open leaves zeros behind. The scan is
// linear and the first item with the pen number wins. It returns 1 when found, else 0.
int PenInfo(DBCB* dbcb, uint32_t sec, int16_t pen, uint8_t* r, uint8_t* g, uint8_t* b, double* width, int32_t* value,
            int32_t* width_number) {
  SetOut<uint8_t>(r, 0), SetOut<uint8_t>(g, 0), SetOut<uint8_t>(b, 0), SetOut(width, 0.0);
  SetOut<int32_t>(value, 0), SetOut<int32_t>(width_number, 0);
  ReaderState* s = Find(dbcb);
  if (!s) return 0;
  for (uint32_t i = 0; i < s->img.Count(sec); ++i) {
    auto p = s->img.Item<DrawDbPen>(sec, i);
    if (p.pen != pen) continue;
    SetOut(r, p.rgb[0]), SetOut(g, p.rgb[1]), SetOut(b, p.rgb[2]), SetOut(width, p.width);
    SetOut(value, p.value), SetOut(width_number, p.width_number);
    return 1;
  }
  return 0;
}

}  // namespace

DrawDbWalkBlock g_drawdb_walks[kDrawDbReaderSlots];

int ODBX_DLL_INIT(DBCB*) { return 0; }
int ODBX_DLL_FIN(DBCB*) { return 0; }

int ODB_OPEN_forREAD(DBCB* dbcb, const char* path) { return Open(dbcb, path, kMaxPathShort); }
int ODB_OPEN_LONG(DBCB* dbcb, const char* path) { return Open(dbcb, path, SIZE_MAX); }

// Find has already checked the slot and token. Under the mutex the slot is freed and the walk
// block cleared. The delete, which unmaps the file, comes after the lock is released. It returns
// -1 when the DBCB names no live open, which Open ignores when it calls it.
int ODB_CLOSE(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  if (!s) return -1;
  int32_t slot;
  std::memcpy(&slot, dbcb->reader_area, 4);
  {
    std::lock_guard<std::mutex> lock(g_open_mutex);
    g_slots[slot - 1].store(nullptr, std::memory_order_release);
    // Every DBCB that names this open (copies too, on any thread) now misses
    // the block, before the mapping goes.
    *s->walk = DrawDbWalkBlock{};
  }
  delete s;
  std::memset(dbcb->reader_area, 0, sizeof dbcb->reader_area);
  return 0;
}

// The exchange lets only the first ODB_HEAD of an open prefetch, even when several threads call it
// at once.
int ODB_HEAD(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  if (!s) return -1;
  s->walk->current = 1;
  // A walk from the head reads every record: map them in at once rather
  // than by a page fault every few pages (about a tenth of a whole walk).
  if (!s->records_prefetched.exchange(true, std::memory_order_relaxed))
    Kernel_PrefetchView(s->records, s->img.sec[kSecRecords].length);
  Publish(dbcb, s);
  return 0;
}

int ODB_EOF(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  if (!s) return -1;
  // count + 1 is the position past the last element. ODB_SEEK accepts any position from 1 to that
  // value.
  s->walk->current = s->count + 1;
  Publish(dbcb, s);
  return 0;
}

int ODB_SEEK(DBCB* dbcb, int32_t position) {
  ReaderState* s = Find(dbcb);
  if (!s || position < 1 || position > s->count + 1) return -1;
  s->walk->current = position;
  Publish(dbcb, s);
  return 0;
}

// Delegates to ODB_GET, passing the largest record length 65535 as the limit.
int ODB_READ(DBCB* dbcb, void* buffer) { return ODB_GET(dbcb, buffer, static_cast<int32_t>(kDrawDbMaxRecord)); }

int32_t ODB_ElementCount(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  return s ? s->count : -1;
}

int32_t ODB_LinePlusCount(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  return s ? static_cast<int32_t>(s->img.Count(kSecDashes)) : -1;
}

int32_t ODB_SymbPlusCount(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  return s ? static_cast<int32_t>(s->img.Count(kSecExtValues)) : -1;
}

int64_t ODB_RecordBytes(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  return s ? static_cast<int64_t>(s->img.sec[kSecRecords].length) : -1;
}

namespace {
// The frame is rectangle A read from the header copy at offset 114. The paper is rectangle B taken
// from the head items. With no open, all four outputs are 0 and the result is -1.
int Rect(DBCB* dbcb, bool frame, double* x1, double* y1, double* x2, double* y2) {
  double v[4] = {0, 0, 0, 0};
  ReaderState* s = Find(dbcb);
  if (s) {
    if (frame) std::memcpy(v, s->header.data() + drawdb_hdr::kRectA, 32);
    else std::memcpy(v, s->items.rect_b, 32);
  }
  SetOut(x1, v[0]), SetOut(y1, v[1]), SetOut(x2, v[2]), SetOut(y2, v[3]);
  return s ? 0 : -1;
}
}  // namespace

int OGET_PFRAME(DBCB* dbcb, double* a, double* b, double* c, double* d) { return Rect(dbcb, true, a, b, c, d); }
int OGET_PSIZE(DBCB* dbcb, double* a, double* b, double* c, double* d) { return Rect(dbcb, false, a, b, c, d); }

// The length byte is capped at 7, so out[7] always stays zero. A length byte of 4 followed by
// "STEP" gives "STEP".
int OGET_EXTEND_LEVEL(DBCB* dbcb, int, char out[8]) {
  if (!out) return -1;
  std::memset(out, 0, 8);
  ReaderState* s = Find(dbcb);
  if (!s) return -1;
  const size_t len = std::min<size_t>(s->header[drawdb_hdr::kExtendLevel], 7);
  std::memcpy(out, s->header.data() + drawdb_hdr::kExtendLevel + 1, len);
  return 0;
}

// The flag comes from the second head_info word.
int ODB_Get_PDBHeadInfo(DBCB* dbcb, int, int32_t* flag) {
  ReaderState* s = Find(dbcb);
  SetOut<int32_t>(flag, s ? s->items.head_info[1] : 0);
  return s ? 0 : -1;
}

// Reads 0..8 bytes. Positions 1580..1739 are served from the STEP table section instead of the
// header copy, as 160 bytes holding the 20 doubles. Position 1588 with length 8 reads the second
// double. If the table is absent, the zeroed output comes back with success. A read starting at
// 1736 with length 8 would end at 1743 and fails. Every other start reads the header copy as long
// as it ends within 2048 bytes.
int OGET_MODE_INF(DBCB* dbcb, int32_t position, void* out, int32_t length) {
  if (!out || length < 0 || length > 8) return -1;
  std::memset(out, 0, static_cast<size_t>(length));
  ReaderState* s = Find(dbcb);
  if (!s || position < 0) return -1;
  if (position >= drawdb_hdr::kStepTableFirst && position <= drawdb_hdr::kStepTableLast) {
    if (position + length - 1 > drawdb_hdr::kStepTableLast) return -1;
    if (s->img.Count(kSecStepTable) == 20)
      std::memcpy(out, s->img.SectionData(kSecStepTable) + (position - drawdb_hdr::kStepTableFirst),
                  static_cast<size_t>(length));
    return 0;
  }
  if (position + length > static_cast<int32_t>(kDrawDbBlock)) return -1;
  std::memcpy(out, s->header.data() + position, static_cast<size_t>(length));
  return 0;
}

int OGET_ATT_PNT(DBCB* dbcb, int16_t number, int16_t* pen) {
  SetOut<int16_t>(pen, 0);
  ReaderState* s = Find(dbcb);
  DrawDbAttr a;
  if (!s || !AttrOf(s, number, kAttrPoint, &a)) return -1;
  SetOut(pen, a.v1);
  return 0;
}

int OGET_ATT_FACE(DBCB* dbcb, int16_t number, int16_t* v1, int16_t* v2) {
  SetOut<int16_t>(v1, 0), SetOut<int16_t>(v2, 0);
  ReaderState* s = Find(dbcb);
  DrawDbAttr a;
  if (!s || !AttrOf(s, number, kAttrFace, &a)) return -1;
  SetOut(v1, a.v1), SetOut(v2, a.v2);
  return 0;
}

namespace {
int AttrWithDouble(DBCB* dbcb, uint8_t cls, int16_t number, int16_t* v1, int16_t* v2, double* size) {
  SetOut<int16_t>(v1, 0), SetOut<int16_t>(v2, 0), SetOut(size, 0.0);
  ReaderState* s = Find(dbcb);
  DrawDbAttr a;
  if (!s || !AttrOf(s, number, cls, &a)) return -1;
  double d;
  std::memcpy(&d, a.data, 8);
  SetOut(v1, a.v1), SetOut(v2, a.v2), SetOut(size, d);
  return 0;
}
}  // namespace

int OGET_ATT_SYMB(DBCB* dbcb, int16_t n, int16_t* pen, int16_t* font, double* h) { return AttrWithDouble(dbcb, kAttrText, n, pen, font, h); }
int OGET_ATT_MARK(DBCB* dbcb, int16_t n, int16_t* pen, int16_t* kind, double* size) { return AttrWithDouble(dbcb, kAttrMark, n, pen, kind, size); }
int OGET_ATT_ARROW(DBCB* dbcb, int16_t n, int16_t* kind, int16_t* end, double* size) { return AttrWithDouble(dbcb, kAttrArrow, n, kind, end, size); }

int OGET_ATT_LINE(DBCB* dbcb, int16_t number, int16_t* pen, int16_t* line_kind, double pitches[3]) {
  SetOut<int16_t>(pen, 0), SetOut<int16_t>(line_kind, 0);
  if (pitches) std::memset(pitches, 0, 24);
  ReaderState* s = Find(dbcb);
  DrawDbAttr a;
  if (!s || !AttrOf(s, number, kAttrLine, &a)) return -1;
  SetOut(pen, a.v1), SetOut(line_kind, a.v2);
  if (pitches) std::memcpy(pitches, a.data, 24);
  return 0;
}

// The binary search is valid because the validator keeps dash items strictly ascending by element.
// It returns 1 with count 0..10 and all ten floats, or 0 when the element has no dash pattern.
int ODB_GET_ATT_LINE_Plus(DBCB* dbcb, int32_t position, int16_t* count, float values[10]) {
  SetOut<int16_t>(count, 0);
  if (values) std::memset(values, 0, 40);
  ReaderState* s = Find(dbcb);
  if (!s) return 0;
  uint32_t i = DrawDb_LowerBoundByElement(s->img, kSecDashes, position);
  if (i >= s->img.Count(kSecDashes)) return 0;
  auto d = s->img.Item<DrawDbDash>(kSecDashes, i);
  if (d.element != position) return 0;
  SetOut(count, d.count);
  if (values) std::memcpy(values, d.values, 40);
  return 1;
}

int ODB_GET_ATT_SYMB_Plus(DBCB* dbcb, int32_t position, double* a, int32_t* n, double* b, double* c) {
  SetOut(a, 0.0), SetOut<int32_t>(n, 0), SetOut(b, 0.0), SetOut(c, 0.0);
  ReaderState* s = Find(dbcb);
  if (!s) return 0;
  uint32_t i = DrawDb_LowerBoundByElement(s->img, kSecExtValues, position);
  if (i >= s->img.Count(kSecExtValues)) return 0;
  auto e = s->img.Item<DrawDbExtValue>(kSecExtValues, i);
  if (e.element != position) return 0;
  SetOut(a, e.a), SetOut(n, e.n), SetOut(b, e.b), SetOut(c, e.c);
  return 1;
}

int ODB_Get_PenInfo_CL(DBCB* dbcb, int16_t pen, uint8_t* r, uint8_t* g, uint8_t* b, double* width, int32_t* value,
                       int32_t* width_number) {
  return PenInfo(dbcb, kSecPens, pen, r, g, b, width, value, width_number);
}
int ODB_Get_PaintPenInfo_CL(DBCB* dbcb, int16_t pen, uint8_t* r, uint8_t* g, uint8_t* b, double* width,
                            int32_t* value, int32_t* width_number) {
  return PenInfo(dbcb, kSecPaintPens, pen, r, g, b, width, value, width_number);
}

// Copies 31 bytes, so face[31] stays zero. Returns -1 when the font has no face stored.
int ODB_DB_Get_TrueTypeFontName(DBCB* dbcb, int16_t font, char face[32]) {
  if (!face) return -1;
  std::memset(face, 0, 32);
  ReaderState* s = Find(dbcb);
  if (!s) return -1;
  for (uint32_t i = 0; i < s->img.Count(kSecFaces); ++i) {
    auto f = s->img.Item<DrawDbFace>(kSecFaces, i);
    if (f.font != font) continue;
    std::memcpy(face, f.face, 31);
    return 0;
  }
  return -1;
}

// The lower bound of position + 1 is the first item past this element, so the item before it is
// the element's last segment. Because items are sorted by hole, that segment carries the highest
// hole number. With items (4,1,1),(4,1,2),(4,2,1),(5,1,1), position 4 finds index 3 and returns 2
// from item 2. An element with no holes finds a smaller element's item there, or no item at all,
// and gets 0.
int ODB_Get_hole_chk(DBCB* dbcb, int32_t position) {
  ReaderState* s = Find(dbcb);
  if (!s) return 0;
  uint32_t i = DrawDb_LowerBoundByElement(s->img, kSecHoles, position + 1);
  if (i == 0) return 0;
  auto h = s->img.Item<DrawDbHoleSeg>(kSecHoles, i - 1);
  return h.element == position ? h.hole : 0;
}

namespace {
// Succeeds only while item i still belongs to the same element and hole. The next hole or element
// ends the run with -1. A success stores i + 1 as the cursor for _prmNext.
int HoleSegmentAt(ReaderState* s, uint32_t i, int32_t position, int16_t hole, void* out) {
  if (i >= s->img.Count(kSecHoles)) return -1;
  auto h = s->img.Item<DrawDbHoleSeg>(kSecHoles, i);
  if (h.element != position || h.hole != hole) return -1;
  std::memcpy(out, h.seg, 50);
  s->hole_cursor = i + 1;
  s->hole_element = position;
  s->hole_number = hole;
  return 0;
}
}  // namespace

// Returns the first segment of the hole, or -1 when the element has no such hole.
int ODB_Get_hole_prm(DBCB* dbcb, int32_t position, int16_t hole, void* segment50) {
  ReaderState* s = Find(dbcb);
  if (!s || !segment50 || hole < 1) return -1;
  uint32_t i = DrawDb_LowerBoundByElement(s->img, kSecHoles, position);
  // Segments of one element are stored hole by hole: skip to the hole.
  while (i < s->img.Count(kSecHoles)) {
    auto h = s->img.Item<DrawDbHoleSeg>(kSecHoles, i);
    if (h.element != position || h.hole >= hole) break;
    ++i;
  }
  return HoleSegmentAt(s, i, position, hole, segment50);
}

// Continues only after a successful _prm or _prmNext on the same element and hole. The cursor
// belongs to the open, so every DBCB naming the open shares it. _prm(4,2) gives segment 1, then
// each _prmNext gives the next segment, until -1 when the hole's run ends.
int ODB_Get_hole_prmNext(DBCB* dbcb, int32_t position, int16_t hole, void* segment50) {
  ReaderState* s = Find(dbcb);
  if (!s || !segment50) return -1;
  if (s->hole_element != position || s->hole_number != hole || s->hole_cursor == UINT32_MAX) return -1;
  return HoleSegmentAt(s, s->hole_cursor, position, hole, segment50);
}

// When the background flag byte is 0, the result is -1 with all outputs zeroed. The path copy
// takes 256 bytes, so name[256] stays zero.
int ODB_GET_IMAGE_File_Inf2(DBCB* dbcb, char name[257], int32_t* x, int32_t* y, uint8_t four[4]) {
  if (name) std::memset(name, 0, 257);
  SetOut<int32_t>(x, 0), SetOut<int32_t>(y, 0);
  if (four) std::memset(four, 0, 4);
  ReaderState* s = Find(dbcb);
  if (!s || s->header[drawdb_hdr::kBackgroundFlag] == 0) return -1;
  if (name) std::memcpy(name, s->header.data() + drawdb_hdr::kBackgroundPath, 256);
  int32_t v;
  std::memcpy(&v, s->header.data() + drawdb_hdr::kBackgroundX, 4);
  SetOut(x, v);
  std::memcpy(&v, s->header.data() + drawdb_hdr::kBackgroundY, 4);
  SetOut(y, v);
  if (four) std::memcpy(four, s->header.data() + drawdb_hdr::kBackgroundBytes, 4);
  return 0;
}

int16_t ODB_GET_IMAGE_File_PasteCount(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  if (!s) return 0;
  int16_t v;
  std::memcpy(&v, s->header.data() + drawdb_hdr::kPasteCount, 2);
  return v;
}

// On first use, lists the live elements of each kind, taking the kind from the leading i16 of each
// record. Elements are added in ascending order, so upper_bound finds the first element after
// `start`. If kind 3 holds {2,9,14}, start 9 gives 14, start 0 gives 2, and start 14 gives -1. The
// map is not changed after kinds_built is set.
int32_t OPIC_LAYVIEW(DBCB* dbcb, int32_t start, int, int, int, int, int16_t kind, int32_t* position, int32_t* out2,
                     int32_t* out3, int32_t* out4) {
  SetOut<int32_t>(position, -1), SetOut<int32_t>(out2, 0), SetOut<int32_t>(out3, 0), SetOut<int32_t>(out4, 0);
  ReaderState* s = Find(dbcb);
  if (!s) return -1;
  {
    std::lock_guard<std::mutex> lock(s->kind_mutex);
    if (!s->kinds_built) {
      for (int32_t n = 1; n <= s->count; ++n) {
        DrawDbIndexEntry e = s->Entry(n);
        if (e.length < 2) continue;
        int16_t k;
        std::memcpy(&k, s->records + e.offset, 2);
        s->by_kind[k].push_back(n);
      }
      s->kinds_built = true;
    }
  }
  auto it = s->by_kind.find(kind);
  if (it == s->by_kind.end()) return -1;
  auto next = std::upper_bound(it->second.begin(), it->second.end(), start);
  if (next == it->second.end()) return -1;
  SetOut(position, *next);
  return *next;
}

// Returns 0 whether or not the layer was found. status stays 1 for a missing or undefined layer
// and becomes 0 only for a defined one. The text uses the long name when one is set and non-empty,
// else the short name, and is written as "name,number" within 280 bytes, for example "WALL,3".
int OREP_LAYER(DBCB* dbcb, int16_t layer, int32_t* v1, int32_t* v2, int32_t* v3, char* text, int16_t* status) {
  SetOut<int32_t>(v1, 0), SetOut<int32_t>(v2, 0), SetOut<int32_t>(v3, 0), SetOut<int16_t>(status, 1);
  if (text) text[0] = 0;
  ReaderState* s = Find(dbcb);
  if (!s) return -1;
  for (uint32_t i = 0; i < s->img.Count(kSecLayers); ++i) {
    auto l = s->img.Item<DrawDbLayer>(kSecLayers, i);
    if (l.number != layer) continue;
    if (l.state != kLayerDefined) return 0;
    SetOut(v1, l.values[0]), SetOut(v2, l.values[1]), SetOut(v3, l.values[2]);
    if (text) {
      std::string name = l.has_long && l.long_name[0] ? std::string(l.long_name) : std::string(l.name, l.name_len);
      std::snprintf(text, 280, "%s,%d", name.c_str(), static_cast<int>(layer));
    }
    SetOut<int16_t>(status, 0);
    return 0;
  }
  return 0;
}

// Returns the highest defined layer number, or -1 when no layer is defined.
int OMAX_LAYER(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  if (!s) return -1;
  int best = -1;
  for (uint32_t i = 0; i < s->img.Count(kSecLayers); ++i) {
    auto l = s->img.Item<DrawDbLayer>(kSecLayers, i);
    if (l.state == kLayerDefined) best = std::max<int>(best, l.number);
  }
  return best;
}

// 1 when at least one print condition is stored, else 0, which also covers a missing open.
int OPRTJKN_CHKREP(DBCB* dbcb) {
  ReaderState* s = Find(dbcb);
  return s && s->img.Count(kSecPrintConds) > 0 ? 1 : 0;
}

// Copies at most 2048 bytes of condition n's data into a buffer that has been zeroed to the same
// length. Returns -1 when n is not stored.
int OPRTJKN_INFREP(DBCB* dbcb, int16_t n, int, void* buffer, int32_t size) {
  ReaderState* s = Find(dbcb);
  if (!s || !buffer || size < 0) return -1;
  const size_t copy = std::min<size_t>(static_cast<size_t>(size), kDrawDbBlock);
  std::memset(buffer, 0, copy);
  for (uint32_t i = 0; i < s->img.Count(kSecPrintConds); ++i) {
    const uint8_t* p = s->img.SectionData(kSecPrintConds) + static_cast<size_t>(i) * sizeof(DrawDbPrintCond);
    int16_t k;
    std::memcpy(&k, p, 2);
    if (k != n) continue;
    std::memcpy(buffer, p + 2, copy);
    return 0;
  }
  return -1;
}

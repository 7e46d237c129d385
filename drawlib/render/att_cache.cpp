/*
 * Caches attribute readings by number in blocks that are made on demand. A number's block is the
 * number divided by the block size, and its entry is the remainder. AttCache_Get turns a request's
 * class into one or two single reads. Each read returns the kept values on a hit; otherwise it
 * asks the reader and stores the result only in an empty entry. AttCache_Init and AttCache_Free
 * both drop every block.
 */
#include "drawlib/render/att_cache.h"

#include <array>
#include <memory>
#include <vector>

#include "maker/drawdb/reader.h"

namespace {

// Reader classes of single attributes (the request's 3 and 6 are a line
// attribute and a second one of these).
constexpr int kReadPoint = 1, kReadLine = 2, kReadFace = 3, kReadSymbol = 4, kReadMark = 5,
              kReadArrow = 6;

struct Entry {
  // A number always maps to the same entry, so an entry holds either -1 or that number.
  int16_t number = -1;  // -1 empty
  int16_t read_class = 0;
  AttValues values;
};
using Block = std::array<Entry, kAttCacheBlockEntries>;

std::vector<std::unique_ptr<Block>>& Blocks() {
  static std::vector<std::unique_ptr<Block>> blocks;
  return blocks;
}

AttValues ReadDirect(DBCB* dbcb, int read_class, int16_t number) {
  AttValues v;
  int rc = -1;
  // An unknown read class leaves rc at -1, so the value comes back not found.
  switch (read_class) {
    case kReadPoint: rc = OGET_ATT_PNT(dbcb, number, &v.a); break;
    case kReadLine: rc = OGET_ATT_LINE(dbcb, number, &v.a, &v.b, v.d); break;
    case kReadFace: rc = OGET_ATT_FACE(dbcb, number, &v.a, &v.b); break;
    case kReadSymbol: rc = OGET_ATT_SYMB(dbcb, number, &v.a, &v.b, &v.d[0]); break;
    case kReadMark: rc = OGET_ATT_MARK(dbcb, number, &v.a, &v.b, &v.d[0]); break;
    case kReadArrow: rc = OGET_ATT_ARROW(dbcb, number, &v.a, &v.b, &v.d[0]); break;
  }
  // Failed readings are cached as well, so a number the reader does not know is not asked for
  // again.
  v.found = rc == 0;
  return v;
}

AttValues Read(DBCB* dbcb, int read_class, int16_t number) {
  int block = 0, entry = 0;
  AttCache_Slot(number, &block, &entry);
  if (block < 0) return ReadDirect(dbcb, read_class, number);
  auto& blocks = Blocks();
  while (int(blocks.size()) <= block) blocks.push_back(std::make_unique<Block>());
  Entry& e = (*blocks[block])[entry];
  // A number asked for as another class than it was read as is read again
  // (a damaged drawing may name a line attribute as a point): the entry keeps
  // the first reading.
  if (e.number == number && e.read_class == read_class) return e.values;
  AttValues v = ReadDirect(dbcb, read_class, number);
  if (e.number == -1) e = Entry{number, int16_t(read_class), v};
  return v;
}

}  // namespace

void AttCache_Init() { Blocks().clear(); }
void AttCache_Free() { Blocks().clear(); }

void AttCache_Slot(int number, int* block, int* entry) {
  // A negative number makes Read go straight to the reader.
  if (number < 0) {
    *block = -1;
    *entry = -1;
    return;
  }
  *block = number / kAttCacheBlockEntries;
  *entry = number % kAttCacheBlockEntries;
}

int AttCache_Blocks() { return int(Blocks().size()); }

int AttCache_Get(DBCB* dbcb, AttRequest* request) {
  // A request with an unknown class is left untouched and still returns 0.
  if (!dbcb || !request) return -1;
  switch (request->cls) {
    case kAttClassPoint: request->values = Read(dbcb, kReadPoint, request->number); break;
    case kAttClassLine: request->values = Read(dbcb, kReadLine, request->number); break;
    case kAttClassLineFace:
      request->values = Read(dbcb, kReadLine, request->number);
      request->values2 = Read(dbcb, kReadFace, request->number2);
      break;
    case kAttClassSymbol: request->values = Read(dbcb, kReadSymbol, request->number); break;
    case kAttClassMark: request->values = Read(dbcb, kReadMark, request->number); break;
    case kAttClassLineArrow:
      request->values = Read(dbcb, kReadLine, request->number);
      request->values2 = Read(dbcb, kReadArrow, request->number2);
      break;
  }
  return 0;
}

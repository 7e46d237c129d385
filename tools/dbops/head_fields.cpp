/*
 * Reads single words and flag bytes of the drawing header through DB_READ_HEADBLOCK. A failed read
 * gives 0, so callers cannot tell a failed read from a zero field.
 */
#include "tools/dbops/head_fields.h"

namespace {

int16_t Word(DBCB* dbcb, int offset) {
  int16_t v = 0;
  if (DB_READ_HEADBLOCK(dbcb, offset, &v, 2) != 0) return 0;
  return v;
}

int Flag(DBCB* dbcb, int offset) {
  uint8_t v = 0;
  if (DB_READ_HEADBLOCK(dbcb, offset, &v, 1) != 0) return 0;
  // Any byte other than exactly 1, including 2 or 255, reads as 0.
  return v == 1 ? 1 : 0;
}

}  // namespace

int16_t VekDb_HeadWord544(DBCB* dbcb) { return Word(dbcb, 544); }
int16_t VekDb_HeadWord512If4Zero(DBCB* dbcb) { return Word(dbcb, 4) == 0 ? Word(dbcb, 512) : 0; }
int VekDb_HeadFlag1185(DBCB* dbcb) { return Flag(dbcb, 1185); }
int VekDb_HeadFlag1184(DBCB* dbcb) { return Flag(dbcb, 1184); }

int16_t VekDb_HeadLineType(DBCB* dbcb, double pitches[3]) {
  pitches[0] = pitches[1] = pitches[2] = 0.0;
  const int16_t kind = Word(dbcb, 560);
  int at = 0, count = 0;
  switch (kind) {
    case 2: at = 576, count = 2; break;
    case 3: at = 580, count = 3; break;
    case 4: at = 586, count = 3; break;
    default: return kind;
  }
  // The words are in tenths: a word of 25 gives a pitch of 2.5. Pitches past the kind's count stay
  // at 0.
  for (int i = 0; i < count; ++i) pitches[i] = 0.1 * Word(dbcb, at + 2 * i);
  return kind;
}

// How an element's record and the 136-byte header (with the extra word)
// correspond, kind by kind.
#pragma once

#include <cstdint>

struct DbsvKindLayout {
  uint8_t cls1 = 0;     // attribute class of the number at record +6 (0: none)
  uint8_t cls2 = 0;     // class of the second number at +8 (faces, arrows)
  uint32_t goff = 6;    // where the record's own fields start in the header
  uint32_t fstart = 6;  // where they start in the record
  uint32_t fixed = 6;   // record length of the fixed part
  uint32_t hlen = 0;    // fixed bytes the header carries; the rest is data
};

DbsvKindLayout Dbsv_KindLayout(int16_t kind_word);

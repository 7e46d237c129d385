// The sheet combobox's list: one entry per sheet record.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/bounded_format.h"
#include "tools/window/vek_controls.h"

namespace {

// A text field of `size` bytes that may lack its zero, cut on a character
// boundary into out.
void fieldText(const char* field, size_t size, char* out, size_t out_size) {
  // One byte of out is kept for the zero. Callers pass an out one byte larger than the field, so a
  // full field fits with its terminator.
  const size_t length = Str_BoundedLength(field, std::min(size, out_size - 1));
  std::memcpy(out, field, length);
  out[length] = '\0';
}

}  // namespace

int SheetCombo_Fill(HWND combo, const VekSheetRecord* first, int count) {
  int position = 0;
  // Stops after count records or at the end of the chain. Each entry's item data is its 1-based
  // position, so selection goes by data, not by list index.
  for (const VekSheetRecord* record = first; record && position < count; record = VekSheet_Next(record)) {
    ++position;
    char name[36] = "";
    VekSheet_SheetName(record, name, sizeof name);
    char relation[kVekPrnPaperRelationSize] = "", paper_field[kVekPrnPaperNameSize] = "";
    VekPrn_SheetPaperName(&record->print, relation, paper_field);
    char feed_field[kVekPrnFeedNameSize] = "";
    VekPrn_FeedName(record->print.paper.feed_kind, feed_field);
    char paper[kVekPrnPaperNameSize + 1] = "", feed[kVekPrnFeedNameSize + 1] = "";
    fieldText(paper_field, sizeof paper_field, paper, sizeof paper);
    fieldText(feed_field, sizeof feed_field, feed, sizeof feed);
    char text[128];
    // The widths are minimums only: a name longer than 15 bytes is not cut, and it shifts the
    // bracketed fields right.
    std::snprintf(text, sizeof text, "%-15s (%-4s)(%-8s)", name, paper, feed);
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Either failure stops the fill and leaves the entries added so far in the list.
    if (at < 0) return kSheetComboAddRefused;
    if (SendMessageA(combo, CB_SETITEMDATA, at, position) == CB_ERR) return kSheetComboDataNotSet;
  }
  // Selects the first record. With no entries added, this returns the not-found code.
  return SheetCombo_SelectData(combo, 1);
}

int SheetCombo_SelectData(HWND combo, intptr_t data) {
  const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<intptr_t>(SendMessageA(combo, CB_GETITEMDATA, i, 0)) == data) {
      SendMessageA(combo, CB_SETCURSEL, i, 0);
      return 0;
    }
  }
  // When nothing matches, the first entry is selected rather than none.
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  return kSheetComboNoSuchData;
}

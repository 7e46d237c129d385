// The entries of a list box or a combo box: texts, pointer-sized data and
// selection marks, kept in CP932 byte order with ASCII case ignored when
// sorted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/user/user_types.h"

namespace ctl {

struct ListItem {
  std::string text;
  LPARAM data = 0;
  bool selected = false;  // multiple-selection lists
};

class ListModel {
 public:
  bool sorted = false;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ListItem& At(int index) { return items_[static_cast<size_t>(index)]; }
  const ListItem& At(int index) const { return items_[static_cast<size_t>(index)]; }

  // Adds in order (after equal entries) or at the end; the new index.
  int Add(std::string_view text);
  // At index (-1: the end); -1 when index is past the end.
  int Insert(int index, std::string_view text);
  // The count left, -1 for a bad index.
  int Remove(int index);
  void Clear() { items_.clear(); }
  // Copies an entry's text with its zero into out (LB_GETTEXT and
  // CB_GETLBTEXT give no buffer size); the length, -1 for a bad index or
  // no buffer.
  int CopyText(int index, char* out) const;
  // The first entry after start (-1: from the top), wrapping round, whose
  // text begins with (or, exact, equals) text, ASCII case ignored; -1 when none.
  int Find(int start, std::string_view text, bool exact) const;

 private:
  std::vector<ListItem> items_;
};

// An index that moved when an entry was removed at `removed` (-1 when the
// entry itself went).
int IndexAfterRemove(int index, int removed);
// An index that moved when an entry was inserted at `inserted`.
int IndexAfterInsert(int index, int inserted);

}  // namespace ctl

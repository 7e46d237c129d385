/*
 * Keeps list entries in a vector and answers the index questions that list and combo boxes ask.
 * Add places text in sorted order or appends it, and Insert and Remove shift the entries after
 * them. Find searches from a start point, wrapping round. The two free helpers move a saved index,
 * such as a selection or caret, after an insert or removal so that it stays on the same entry.
 */
#include "platform/user/ctl_list_model.h"

#include <algorithm>
#include <cstring>

#include "platform/user/ctl_common.h"

namespace ctl {

int ListModel::Add(std::string_view text) {
  if (!sorted) return Insert(-1, text);
  // upper_bound puts new text after every entry that compares equal: adding "b" to a, B, b lands
  // at index 3.
  auto at = std::upper_bound(items_.begin(), items_.end(), text, [](std::string_view t, const ListItem& item) {
    return CompareAsciiNoCase(t, item.text) < 0;
  });
  return Insert(static_cast<int>(at - items_.begin()), text);
}

int ListModel::Insert(int index, std::string_view text) {
  if (index < 0) index = Count();
  if (index > Count()) return -1;
  ListItem item;
  item.text.assign(text.data(), text.size());
  items_.insert(items_.begin() + index, std::move(item));
  return index;
}

int ListModel::Remove(int index) {
  if (!Valid(index)) return -1;
  items_.erase(items_.begin() + index);
  return Count();
}

int ListModel::CopyText(int index, char* out) const {
  if (!Valid(index) || out == nullptr) return -1;
  const std::string& t = At(index).text;
  std::memcpy(out, t.c_str(), t.size() + 1);
  return static_cast<int>(t.size());
}

int ListModel::Find(int start, std::string_view text, bool exact) const {
  int n = Count();
  if (n == 0) return -1;
  // The search begins just after start, and a start out of range begins at 0. With 5 entries and
  // start 3, the order checked is 4, 0, 1, 2, 3.
  int first = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    const std::string& t = items_[static_cast<size_t>(i)].text;
    bool match = exact ? CompareAsciiNoCase(t, text) == 0 : StartsWithAsciiNoCase(t, text);
    if (match) return i;
  }
  return -1;
}

int IndexAfterRemove(int index, int removed) {
  if (index < 0 || index < removed) return index;
  return index == removed ? -1 : index - 1;
}

int IndexAfterInsert(int index, int inserted) {
  return (index >= 0 && index >= inserted) ? index + 1 : index;
}

}  // namespace ctl

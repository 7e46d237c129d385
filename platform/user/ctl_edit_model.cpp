/*
 * Keeps an edit control's text as bytes with an anchor and a caret, whose ordered pair is the
 * selection. Positions are clamped to the text and floored with FloorToChar, and SetSel and the
 * deletion helpers also keep them off the middle of a "\r\n" pair. ReplaceSel is the one path that
 * applies the byte limit, and both delete methods send a selection through it. Line queries scan
 * the text for "\r\n" on every call, and a single-line edit reports one line.
 */
#include "platform/user/ctl_edit_model.h"

#include <algorithm>

#include "platform/user/ctl_common.h"

namespace ctl {

void EditModel::SetText(std::string_view text) {
  text_.assign(text.data(), text.size());
  anchor_ = caret_ = 0;
}

void EditModel::SetSel(long long start, long long end) {
  // A negative start collapses the selection onto the caret and ignores end.
  if (start < 0) {
    anchor_ = caret_;
    return;
  }
  size_t size = text_.size();
  // Both ends are clamped to the text size: with 10 bytes, SetSel(3, 50) gives 3..10 and
  // SetSel(12, -1) gives 10..10.
  size_t s = static_cast<size_t>(start) > size ? size : static_cast<size_t>(start);
  size_t e = end < 0 || static_cast<size_t>(end) > size ? size : static_cast<size_t>(end);
  anchor_ = FloorToChar(text_, s);
  caret_ = FloorToChar(text_, e);
  // A boundary inside "\r\n" moves before it.
  if (caret_ > 0 && caret_ < size && text_[caret_ - 1] == '\r' && text_[caret_] == '\n') --caret_;
  if (anchor_ > 0 && anchor_ < size && text_[anchor_ - 1] == '\r' && text_[anchor_] == '\n') --anchor_;
}

void EditModel::MoveCaret(size_t pos, bool extend) {
  caret_ = FloorToChar(text_, std::min(pos, text_.size()));
  // With extend the anchor stays, so the selection runs from the old anchor to the new caret.
  if (!extend) anchor_ = caret_;
}

bool EditModel::ReplaceSel(std::string_view text, bool* cut) {
  if (cut != nullptr) *cut = false;
  if (!multiline) {
    // A single-line edit keeps only what precedes the first CR or LF, so "ab\ncd" inserts "ab".
    size_t brk = text.find_first_of("\r\n");
    if (brk != std::string_view::npos) text = text.substr(0, brk);
  }
  // A lone lead byte at the end of the insertion is no character.
  text = text.substr(0, CompleteLength(text));
  size_t start = SelStart(), end = SelEnd();
  size_t kept = text_.size() - (end - start);
  // kept is the byte count that survives the replacement. With limit 10, 8 bytes and 2 selected,
  // kept is 6 and room 4, so "abcdef" becomes "abcd". Room is 0 when SetText stored more than the
  // limit.
  size_t room = kept >= limit_ ? 0 : limit_ - kept;
  if (text.size() > room) {
    size_t n = FloorToChar(text, room);
    // A cut between "\r" and "\n" also drops the "\r", so no lone CR is inserted.
    if (n > 0 && text[n - 1] == '\r' && n < text.size() && text[n] == '\n') --n;
    text = text.substr(0, n);
    if (cut != nullptr) *cut = true;
  }
  // With nothing to insert and nothing selected the text is unchanged; *cut can still be true if
  // the limit removed everything.
  if (text.empty() && start == end) return false;
  text_.replace(start, end - start, text.data(), text.size());
  anchor_ = caret_ = start + text.size();
  return true;
}

size_t EditModel::PrevChar(size_t pos) const {
  size_t p = PrevCharStart(text_, pos);
  // Backing over a line break takes the whole "\r\n", so DeleteBack removes both bytes.
  if (p > 0 && text_[p] == '\n' && text_[p - 1] == '\r') --p;
  return p;
}

size_t EditModel::NextChar(size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  if (text_[pos] == '\r' && pos + 1 < text_.size() && text_[pos + 1] == '\n') return pos + 2;
  return pos + CharLenAt(text_, pos);
}

bool EditModel::DeleteBack() {
  if (HasSelection()) return ReplaceSel({}, nullptr);
  if (caret_ == 0) return false;
  size_t from = PrevChar(caret_);
  text_.erase(from, caret_ - from);
  anchor_ = caret_ = from;
  return true;
}

bool EditModel::DeleteForward() {
  if (HasSelection()) return ReplaceSel({}, nullptr);
  if (caret_ >= text_.size()) return false;
  size_t to = NextChar(caret_);
  text_.erase(caret_, to - caret_);
  // The caret does not move on a forward delete; only the anchor is collapsed onto it.
  anchor_ = caret_;
  return true;
}

int EditModel::LineCount() const {
  if (!multiline) return 1;
  int lines = 1;
  // Each search resumes past the pair, so "a\r\n\r\n" has 3 lines, the last empty.
  for (size_t p = text_.find("\r\n"); p != std::string::npos; p = text_.find("\r\n", p + 2)) ++lines;
  return lines;
}

long long EditModel::LineIndex(int line) const {
  if (line < 0) return LineIndex(LineFromChar(caret_));
  if (!multiline) return line == 0 ? 0 : -1;
  size_t at = 0;
  for (int i = 0; i < line; ++i) {
    size_t p = text_.find("\r\n", at);
    if (p == std::string::npos) return -1;
    at = p + 2;
  }
  return static_cast<long long>(at);
}

int EditModel::LineFromChar(size_t index) const {
  if (!multiline) return 0;
  index = std::min(index, text_.size());
  int line = 0;
  for (size_t p = text_.find("\r\n"); p != std::string::npos && p + 2 <= index; p = text_.find("\r\n", p + 2)) {
    ++line;
  }
  return line;
}

std::string_view EditModel::Line(int line) const {
  long long start = LineIndex(line);
  if (start < 0) return {};
  std::string_view rest(text_);
  rest.remove_prefix(static_cast<size_t>(start));
  // A single-line edit returns the rest of the text even if SetText stored breaks in it.
  size_t end = multiline ? rest.find("\r\n") : std::string_view::npos;
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

size_t EditModel::LineLength(size_t index) const {
  return Line(LineFromChar(index)).size();
}

}  // namespace ctl

// The text, selection, limit and lines of an edit control, apart from its
// window: CP932 bytes, every boundary on a whole character. Lines of a
// multi-line edit end in "\r\n" (no soft wrapping).
#pragma once

#include <string>
#include <string_view>

#include "platform/user/controls.h"

namespace ctl {

class EditModel {
 public:
  static constexpr size_t kNoLimit = 0x7FFFFFFE;

  const std::string& Text() const { return text_; }
  size_t SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t SelEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  size_t Caret() const { return caret_; }
  bool HasSelection() const { return anchor_ != caret_; }
  size_t Limit() const { return limit_; }
  void SetLimit(size_t bytes) { limit_ = bytes == 0 ? kNoLimit : bytes; }
  bool multiline = false;

  // The whole text, caret at the start; no limit applies (WM_SETTEXT).
  void SetText(std::string_view text);
  // EM_SETSEL rules: start -1 drops the selection (caret stays), end -1 or
  // past the end means the end; both land on character boundaries.
  void SetSel(long long start, long long end);
  void SelectAll() { SetSel(0, -1); }
  void MoveCaret(size_t pos, bool extend);

  // Replaces the selection with text cut to the limit on a character
  // boundary (a single-line edit takes text up to its first line break).
  // *cut tells whether the limit cut something. Returns whether the text
  // changed.
  bool ReplaceSel(std::string_view text, bool* cut);
  // Deletes the selection, or else the character before / after the caret
  // (a line break as a whole). Returns whether the text changed.
  bool DeleteBack();
  bool DeleteForward();

  // Lines (a single-line edit has one).
  int LineCount() const;
  long long LineIndex(int line) const;  // -1 past the last line
  int LineFromChar(size_t index) const;
  size_t LineLength(size_t index) const;
  std::string_view Line(int line) const;

  // Caret movement helpers.
  size_t PrevChar(size_t pos) const;
  size_t NextChar(size_t pos) const;

 private:
  std::string text_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  size_t limit_ = kEditDefaultLimit;
};

}  // namespace ctl

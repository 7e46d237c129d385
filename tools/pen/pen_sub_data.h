// The data a sub-dialog of the pen-group tools works on, held from the
// dialog's opening to its end. A dialog opened while the data of an earlier
// opening is still held (its end never came, or a second opening reached
// it through a nested message loop) says so and works on that data, which
// stays the first opener's to free; data that cannot be had ends the
// opening with a box.
#pragma once

#include <memory>
#include <new>

#include "platform/user/msgbox.h"
#include "platform/user/user_types.h"

template <class T>
class VekPenSubData {
 public:
  // `held_text`: the box of an opening that finds the data still held.
  explicit VekPenSubData(const char* held_text) : held_text_(held_text) {}

  // The data for an opening, and in *made whether this opening made it (and
  // so frees it with Close); null when none can be had.
  T* Open(HWND owner, bool* made) {
    *made = false;
    if (held_) {
      Box(owner, held_text_);
      return held_.get();
    }
    held_.reset(new (std::nothrow) T());
    if (!held_) {
      Box(owner, "メモリが確保できません。終了します。");
      return nullptr;
    }
    *made = true;
    return held_.get();
  }
  // The end of an opening: the data goes when this opening made it.
  void Close(bool made) {
    if (made) held_.reset();
  }
  T* Held() const { return held_.get(); }

 private:
  static void Box(HWND owner, const char* text) {
    MessageBoxA(owner, text, "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", MB_OK | MB_ICONSTOP);
  }

  const char* held_text_;
  std::unique_ptr<T> held_;
};

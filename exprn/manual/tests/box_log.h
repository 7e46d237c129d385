// Records every message box the code under test shows and answers it, so a
// test can check which boxes appeared, in which order, under which title.
#pragma once

#include <string>
#include <vector>

#include "platform/user/msgbox.h"

struct ShownBox {
  std::string text, caption;
};

inline std::vector<ShownBox>& ShownBoxes() {
  static std::vector<ShownBox> boxes;
  return boxes;
}

inline int RecordBox(HWND, const char* text, const char* caption, UINT) {
  ShownBoxes().push_back({text ? text : "", caption ? caption : ""});
  return IDOK;
}

class BoxLog {
 public:
  BoxLog() {
    ShownBoxes().clear();
    Ui_SetMsgBoxResponder(RecordBox);
  }
  ~BoxLog() { Ui_SetMsgBoxResponder(nullptr); }
  const std::vector<ShownBox>& boxes() const { return ShownBoxes(); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& b : ShownBoxes()) out.push_back(b.text);
    return out;
  }
};
